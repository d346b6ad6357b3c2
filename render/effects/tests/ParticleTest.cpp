// The particle record: dead particles stay put, a life that reaches exactly 0 takes one last step,
// the spin angle restarts past 360, gravity acts through the velocity, a force is used once, and
// the billboard's corners and colour.
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "engine/renderer/Renderer.h"
#include "game/leveldata/SpriteVertex.h"
#include "render/effects/Particle.h"

namespace {

// Runs CParticle through a table of cases, where each row has a setup that fills public fields and
// a check that steps or draws the particle and compares the result. The loop builds a fresh
// particle for each row, so nothing carries over between rows, while the steps inside one check
// depend on their order because Update changes the record. A second test looks at the packing of
// the vertex colour alone.
struct ParticleCase {
    const char* szCase;
    std::function<void(CParticle&)> setup;
    std::function<void(CParticle&)> check;
};

// A failure here is reported at these lines and not at the caller, so the row's trace is what
// tells which case failed.
void ExpectVector(const CVector3& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
}

TEST(ParticleRecord, EdgeCases) {
    const ParticleCase cases[] = {
        {"a new particle neither moves nor draws",
         [](CParticle& p) { p.m_vVelocity = CVector3(5.0f, 0.0f, 0.0f); },
         [](CParticle& p) {
             EXPECT_EQ(p.Update(0.1f), 0);
             ExpectVector(p.m_vPos, 0.0f, 0.0f, 0.0f);
             EXPECT_EQ(p.m_fLife, -1.0f);
             CRenderer renderer;
             SpriteVertex out[4];
             // A marker value: a refused build must leave the caller's vertices untouched.
             out[0].x = 42.0f;
             EXPECT_EQ(p.BuildBillboard(&renderer, out), 0);
             EXPECT_EQ(out[0].x, 42.0f);
         }},
        {"a life reaching exactly 0 moves once more, then stops",
         [](CParticle& p) {
             p.m_fLife = 0.05f;
             p.m_fGravity = 0.0f;
             p.m_vVelocity = CVector3(10.0f, 0.0f, 0.0f);
         },
         [](CParticle& p) {
             // The step equals the life, so the subtraction gives exactly 0 and the particle still
             // moves 10 x 0.05 = 0.5. Only the next call finds it dead and returns 0.
             EXPECT_EQ(p.Update(0.05f), 1);
             EXPECT_EQ(p.m_fLife, 0.0f);
             ExpectVector(p.m_vPos, 0.5f, 0.0f, 0.0f);
             EXPECT_EQ(p.Update(0.05f), 0);
             ExpectVector(p.m_vPos, 0.5f, 0.0f, 0.0f);
         }},
        {"the spin angle restarts at 0 past 360",
         [](CParticle& p) {
             p.m_fLife = 1.0f;
             p.m_bSpin = 1;
             p.m_fSpinSpeed = 100.0f;
             p.m_fSpinAngle = 350.0f;
         },
         [](CParticle& p) {
             EXPECT_EQ(p.Update(0.2f), 1);
             // 350 + 100 x 0.2 = 370, and the 10 degrees of excess are dropped, not carried over.
             EXPECT_EQ(p.m_fSpinAngle, 0.0f);
             p.m_fSpinSpeed = -100.0f;
             p.m_fSpinAngle = 10.0f;
             EXPECT_EQ(p.Update(0.2f), 1);
             // Backwards, 10 - 20 = -10 falls below 0 and becomes 360.
             EXPECT_EQ(p.m_fSpinAngle, 360.0f);
         }},
        {"gravity reaches the position one step late",
         [](CParticle& p) { p.m_fLife = 1.0f; },
         [](CParticle& p) {
             EXPECT_EQ(p.Update(0.1f), 1);
             // The position moves by the velocity held before the step, here 0, and the velocity
             // changes afterwards. Swapping the two would already show a fall here.
             ExpectVector(p.m_vPos, 0.0f, 0.0f, 0.0f);
             ExpectVector(p.m_vVelocity, 0.0f, -0.98f, 0.0f);
             ExpectVector(p.m_vPrevPos, 0.0f, 0.0f, 0.0f);
         }},
        {"a force is applied once and cleared",
         [](CParticle& p) {
             p.m_fLife = 1.0f;
             p.m_fGravity = 0.0f;
             p.m_vForce = CVector3(10.0f, 0.0f, 0.0f);
         },
         [](CParticle& p) {
             EXPECT_EQ(p.Update(0.1f), 1);
             ExpectVector(p.m_vVelocity, 1.0f, 0.0f, 0.0f);
             ExpectVector(p.m_vForce, 0.0f, 0.0f, 0.0f);
             EXPECT_EQ(p.Update(0.1f), 1);
             ExpectVector(p.m_vVelocity, 1.0f, 0.0f, 0.0f);
             // The first step moves by the old velocity of 0, the second by 1.0 x 0.1.
             ExpectVector(p.m_vPos, 0.1f, 0.0f, 0.0f);
         }},
        {"the billboard of an unspun particle under the identity view",
         [](CParticle& p) {
             p.m_fLife = 1.0f;
             p.m_fSize = 2.0f;
             p.m_fColor[0] = 1.0f;
             p.m_fColor[1] = 0.5f;
             p.m_fColor[2] = 0.0f;
             p.m_fAlpha = 0.25f;
         },
         [](CParticle& p) {
             CRenderer renderer;  // its view matrix starts as the identity
             SpriteVertex out[4];
             ASSERT_EQ(p.BuildBillboard(&renderer, out), 1);
             // The size is half a side, so size 2 spans 4 units. The corners run top left, bottom
             // left, top right, bottom right.
             const float corners[4][2] = {{-2.0f, 2.0f}, {-2.0f, -2.0f}, {2.0f, 2.0f}, {2.0f, -2.0f}};
             const float uv[4][2] = {{0.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
             for (int i = 0; i < 4; ++i) {
                 EXPECT_NEAR(out[i].x, corners[i][0], 1e-5f) << i;
                 EXPECT_NEAR(out[i].y, corners[i][1], 1e-5f) << i;
                 EXPECT_NEAR(out[i].z, 0.0f, 1e-5f) << i;
                 EXPECT_EQ(out[i].u, uv[i][0]);
                 EXPECT_EQ(out[i].v, uv[i][1]);
                 // Alpha 0.25 x 255 = 63.75 gives 3F, red FF, green 127.5 gives 7F, blue 00.
                 EXPECT_EQ(out[i].color, 0x3FFF7F00u);  // trunc(value x 255) per channel
             }
             p.m_bSpin = 1;
             p.m_fSpinAngle = 90.0f;  // a quarter turn takes the top-left corner to the top right
             ASSERT_EQ(p.BuildBillboard(&renderer, out), 1);
             EXPECT_NEAR(out[0].x, 2.0f, 1e-4f);
             EXPECT_NEAR(out[0].y, 2.0f, 1e-4f);
         }},
    };
    for (const ParticleCase& c : cases) {
        SCOPED_TRACE(c.szCase);
        CParticle particle;
        c.setup(particle);
        c.check(particle);
    }
}

TEST(ParticleRecord, ColourChannelsOutsideTheRangeAreCut) {
    CParticle p;
    p.m_fLife = 1.0f;
    p.m_fColor[0] = 2.0f;
    p.m_fColor[1] = -1.0f;
    p.m_fColor[2] = std::numeric_limits<float>::quiet_NaN();
    p.m_fAlpha = 1.0f;
    CRenderer renderer;
    SpriteVertex out[4];
    ASSERT_EQ(p.BuildBillboard(&renderer, out), 1);
    // Red 2.0 is cut to FF and green -1.0 to 00. NaN compares false with any bound, yet blue must
    // come out as 00 too.
    EXPECT_EQ(out[3].color, 0xFFFF0000u);
}

}  // namespace
