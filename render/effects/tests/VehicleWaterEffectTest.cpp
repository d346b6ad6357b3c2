// The vehicles' and the water's effects on a seeded random source, written into a sprite pack of the
// test's own or drawn on the recording device: the wake's fade, restart, long frames, bends and bad
// widths; the bow spray's rate and its cap; the rotor dust over ground and over water; the splash by
// its scale; the afterburner's one strip; and the physics glue's calls over them.
#include <kv/crt/Rand.h>
#include <kv/d3d8/D3D8.h>

#include <cmath>
#include <memory>

#include "engine/texture/tests/RecordRenderer.h"
#include "physics/services/GlueEffects.h"
#include "render/effects/AfterBurnerEffect.h"
#include "render/effects/DustWindEffect.h"
#include "render/effects/ShipShallowWaterEffect.h"
#include "render/effects/ShipSplashWaterEffect.h"
#include "render/effects/SpritePack.h"
#include "render/effects/WaterSplashEffect.h"
#include "render/effects/tests/EffectPackFixture.h"
#include "render/effects/tests/EffectTestSupport.h"

namespace {

// Steps the vehicle and water effects with chosen frame times and checks waves, particles, rings
// and vertices against values worked out by hand. A typical case sets the look, calls Start, moves
// the emitter and then calls Update, in that order, since Update interpolates between the last
// emitter and the new one. Stop ends the emission only; Update keeps the effect active until what
// it has emitted is dead. Wake, spray, dust and splash render into m_pack, while the afterburner
// draws on the recording device by itself. Some cases go through EffectGlue, which passes the
// calls on and ignores null effects.
class VehicleWaterTest : public effects_test::PackViewTest {
protected:
    void SetUp() override {
        PackViewTest::SetUp();
        // The same seed for each case keeps random lives and speeds independent of the order in
        // which the tests run.
        kv_srand(123);
    }
};

bool IsFiniteVector(const CVector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

int LiveWaves(const CShipShallowWaterEffect& wake) {
    int n = 0;
    // A life of zero or less marks a free slot, so the count needs no separate number of waves.
    for (float fLife : wake.m_fLives)
        if (fLife > 0.0f) ++n;
    return n;
}

// Taking the array by reference lets the compiler deduce its length, so one helper serves effects
// with different particle counts.
template <int N>
int LiveParticles(const CParticle (&particles)[N]) {
    int n = 0;
    for (const CParticle& p : particles)
        if (p.m_fLife > 0.0f) ++n;
    return n;
}

// A wake on the water at z 200 heading along +x, 35 wide.
std::unique_ptr<CShipShallowWaterEffect> StartWake(const CVector3& vAt, const CVector3& vHeading) {
    auto pWake = std::make_unique<CShipShallowWaterEffect>();
    // Set before Start, which lays the first wave at once; without a width no wave would be laid.
    pWake->m_fWidth = 35.0f;
    pWake->Start(vAt, vHeading);
    return pWake;
}

// --- Wake ----------------------------------------------------------------------------------------

TEST_F(VehicleWaterTest, StoppedWakeLastsItsNewestWavesLifeAndARestartContinuesIt) {
    auto pWake = StartWake(CVector3(0.0f, 0.0f, 200.0f), CVector3(1.0f, 0.0f, 0.0f));
    ASSERT_EQ(pWake->m_bActive, 1);
    ASSERT_EQ(LiveWaves(*pWake), 1) << "the first wave at the start";
    float x = 0.0f;
    for (int n = 0; n < 20; ++n) {  // 1 s at 100 units a second
        x += 5.0f;
        // The emitter moves before the step, so waves that fall inside the frame are placed on the
        // path just travelled.
        pWake->SetEmitter(CVector3(x, 0.0f, 200.0f), CVector3(1.0f, 0.0f, 0.0f));
        pWake->Update(0.05f);
    }
    // One second holds six intervals of 0.16 s, which with the start wave makes seven. No wave has
    // reached its life of 1.6 s yet, and the bounds leave one for rounding on either side.
    EXPECT_GE(LiveWaves(*pWake), 6) << "the start wave and one every 0.16 s";
    EXPECT_LE(LiveWaves(*pWake), 8);
    pWake->Stop();
    // Restarted half a second into the fade: the same waves go on.
    for (int n = 0; n < 10; ++n) pWake->Update(0.05f);
    // Wave 0 is the newest. Its centre and the texture distance are saved to show that the restart
    // neither clears the waves nor makes the texture jump.
    const CVector3 vNewest = pWake->m_vCentres[0];
    const float fDistance = pWake->m_fTextureDistance;
    // Far away and with another heading, so that a start which took over its arguments would be
    // noticed.
    pWake->Start(CVector3(500.0f, 0.0f, 200.0f), CVector3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(pWake->m_bEmitting, 1);
    EXPECT_EQ(pWake->m_vCentres[0].x, vNewest.x);
    EXPECT_EQ(pWake->m_fTextureDistance, fDistance);
    EXPECT_EQ(pWake->m_vPosition.x, x) << "a running wake's start does not move the emitter";
    EXPECT_GT(LiveWaves(*pWake), 0);

    // Stopped again: alive until the newest wave's 1.6 s have passed, idle right after.
    pWake->Update(0.2f);
    // The step just before is longer than 0.16 s, so at least one wave has been laid since the
    // restart, and the fade is timed from that one.
    pWake->Stop();
    // A wave laid within the 0.2 s step has lost less than 0.2 s of its 1.6 s. The waves from
    // before the restart are older than that, so the bound shows that wave 0 is new.
    const float fNewest = pWake->m_fLives[0];
    ASSERT_GT(fNewest, 1.4f);
    float fFaded = 0.0f;
    // The limit of 3 s only ends the loop if the wake never goes idle; the upper bound below then
    // fails.
    while (pWake->m_bActive == 1 && fFaded < 3.0f) {
        pWake->Update(0.01f);
        fFaded += 0.01f;
    }
    // The step that takes the newest wave below 0 still counts it; the next finds none.
    EXPECT_GE(fFaded, fNewest);
    // Two steps of 0.01 s, one that ends the wave and one that finds none, with 0.001 for
    // rounding.
    EXPECT_LE(fFaded, fNewest + 0.021f);
    EXPECT_EQ(LiveWaves(*pWake), 0);
}

TEST_F(VehicleWaterTest, LongFrameEmitsSeveralWavesAlongThePathByTheirFractions) {
    auto pWake = StartWake(CVector3(0.0f, 0.0f, 200.0f), CVector3(1.0f, 0.0f, 0.0f));
    pWake->SetEmitter(CVector3(100.0f, 0.0f, 200.0f), CVector3(1.0f, 0.0f, 0.0f));
    // 100 units in half a second is a speed of 200, so each interval of 0.16 s covers 32 units.
    pWake->Update(0.5f);
    ASSERT_EQ(LiveWaves(*pWake), 4);
    // Waves at 0.16, 0.32 and 0.48 s of the frame: 32, 64 and 96 units on; the start wave at 0.
    const float xs[4] = {96.0f, 64.0f, 32.0f, 0.0f};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(pWake->m_vCentres[i].x, xs[i], 1e-3f) << i;
    // Each aged by what was left of the frame after it.
    EXPECT_NEAR(pWake->m_fLives[0], 1.6f - 0.02f, 1e-5f);
    // The wave laid at 0.32 s has the remaining 0.18 s of the frame taken from its life, just as
    // if the frame had been cut into short ones.
    EXPECT_NEAR(pWake->m_fLives[1], 1.6f - 0.18f, 1e-5f);
    EXPECT_NEAR(pWake->m_fLives[2], 1.6f - 0.34f, 1e-5f);
    // The 0.02 s after the last wave is carried over, so the next wave comes 0.14 s into the
    // following frame.
    EXPECT_NEAR(pWake->m_fEmitTimer, 0.02f, 1e-5f);
    // The texture runs along the path at one unit per twice the width.
    EXPECT_NEAR(pWake->m_fTexV[0], 96.0f / 70.0f, 1e-4f);

    pWake->Render(&m_renderer);
    ASSERT_EQ(m_pack.GetBatches().size(), 1u);
    const SpriteBatch& strip = m_pack.GetBatches()[0];
    EXPECT_EQ(strip.nType, kSpriteStrip);
    // Two vertices for each of the four waves and two more for the emitter, which joins the ribbon
    // to the ship.
    EXPECT_EQ(strip.nVertexCount, 2u * 4u + 2u);
    const SpriteVertex* v = m_pack.GetVertices();
    EXPECT_NEAR(v[0].x, 100.0f, 1e-4f) << "the first pair at the emitter";
    // The width of 35 is laid off on both sides of the path, so the ribbon is 70 across, with
    // vertex 0 on the side of the smaller z.
    EXPECT_NEAR(v[0].z - v[1].z, -70.0f, 1e-3f) << "across the heading, the width each side";
    EXPECT_NEAR(v[2].x, 96.0f, 1e-3f);
}

TEST_F(VehicleWaterTest, WideTurnsBendByTheFractionAndNarrowOnesTakeTheNewHeading) {
    struct Case {
        float fDegrees;
        float fExpected;  // the new wave's heading, degrees from +x toward +z
    };
    // A frame of 0.2 s emits one wave at fraction 0.8.
    const Case cases[] = {{90.0f, 72.0f}, {40.0f, 32.0f}, {15.0f, 15.0f}, {5.0f, 5.0f}};
    for (const Case& c : cases) {
        auto pWake = StartWake(CVector3(0.0f, 0.0f, 200.0f), CVector3(1.0f, 0.0f, 0.0f));
        const float a = c.fDegrees * 0.017453292f;
        // Only the heading changes while the position stays, so the result depends on the turn
        // alone.
        pWake->SetEmitter(CVector3(0.0f, 0.0f, 200.0f), CVector3(std::cos(a), 0.0f, std::sin(a)));
        // The wave falls due at 0.16 of 0.2 s, which gives the fraction 0.8: 90 degrees bend to 72
        // and 40 to 32. The turns of 15 and 5 degrees are taken over whole.
        pWake->Update(0.2f);
        const CVector3 d = pWake->m_vLastDirection;
        EXPECT_NEAR(std::atan2(d.z, d.x) / 0.017453292f, c.fExpected, 0.05f) << c.fDegrees;
        // The bend turns about the vertical, so the heading must not leave the water plane.
        EXPECT_NEAR(d.y, 0.0f, 1e-5f);
        // The wave lies across its heading.
        EXPECT_NEAR(pWake->m_vSides[0].Dot(d), 0.0f, 1e-5f) << c.fDegrees;
    }
}

TEST_F(VehicleWaterTest, WakeWithoutWidthOrWithOddDirectionsStaysFinite) {
    auto pWake = std::make_unique<CShipShallowWaterEffect>();
    pWake->m_fWidth = 0.0f;
    pWake->Start(CVector3(0.0f, 0.0f, 200.0f), CVector3(1.0f, 0.0f, 0.0f));
    for (int n = 0; n < 10; ++n) {
        pWake->SetEmitter(CVector3(10.0f * static_cast<float>(n), 0.0f, 200.0f), CVector3(1.0f, 0.0f, 0.0f));
        // Each step is longer than the 0.16 s interval, so a wave is owed every time and its
        // absence is due to the width.
        pWake->Update(0.2f);
    }
    EXPECT_EQ(LiveWaves(*pWake), 0) << "no width, no waves";
    // The texture runs along the path in units of twice the width. With a width of 0 that is a
    // division by zero, whose result would stay in the running distance.
    EXPECT_TRUE(std::isfinite(pWake->m_fTextureDistance));
    pWake->Render(&m_renderer);
    EXPECT_TRUE(m_pack.GetBatches().empty());

    // Directions of length 3 whose dot product is 9: the cosine is cut to 1, no turn, no NaN.
    pWake->m_fWidth = 35.0f;
    // The wake is still active, so it starts laying waves as soon as it has a width, without
    // another Start.
    pWake->SetEmitter(CVector3(0.0f, 0.0f, 200.0f), CVector3(3.0f, 0.0f, 0.0f));
    pWake->Update(0.2f);
    // An arc cosine of 9 would be NaN, and through the heading it would spread into the centres
    // and sides of later waves.
    pWake->SetEmitter(CVector3(0.0f, 0.0f, 200.0f), CVector3(3.0f, 0.0f, 0.5f));
    pWake->Update(0.2f);
    // The first call has a bad position, the second a good position with a bad heading. Each is
    // refused as a whole; had the second been taken in part, z would now be 0.
    pWake->SetEmitter(CVector3(NAN, 0.0f, 0.0f), CVector3(1.0f, 0.0f, 0.0f));
    pWake->SetEmitter(CVector3(0.0f, 0.0f, 0.0f), CVector3(1.0f, INFINITY, 0.0f));
    EXPECT_EQ(pWake->m_vPosition.z, 200.0f) << "a non-finite emitter is not taken";
    pWake->Update(0.2f);
    // Makes sure that real waves were laid after the odd directions, since empty slots alone would
    // pass the loop below without proving anything.
    ASSERT_GT(LiveWaves(*pWake), 0);
    for (int i = 0; i < CShipShallowWaterEffect::kWaveCount; ++i) {
        EXPECT_TRUE(IsFiniteVector(pWake->m_vCentres[i])) << i;
        EXPECT_TRUE(IsFiniteVector(pWake->m_vSides[i])) << i;
    }
    EXPECT_TRUE(IsFiniteVector(pWake->m_vLastDirection));
}

// --- Bow spray -----------------------------------------------------------------------------------

TEST_F(VehicleWaterTest, SprayEmitsEveryFortiethAndSkipsWhileAllThirteenLive) {
    auto pSpray = std::make_unique<CShipSplashWaterEffect>();
    pSpray->Start();
    pSpray->SetEmitter(CVector3(0.0f, 0.0f, 200.0f), CVector3(1.0f, 0.0f, 0.0f));
    pSpray->m_fIntensity = 0.5f;
    // Stays below the emission interval of 0.04 s. The next step brings the total to 0.05 s, which
    // owes one droplet, and the one after that to 0.25 s, which owes six.
    pSpray->Update(0.03f);
    EXPECT_EQ(LiveParticles(pSpray->m_Particles), 0);
    pSpray->Update(0.02f);
    EXPECT_EQ(LiveParticles(pSpray->m_Particles), 1);
    pSpray->Update(0.2f);
    EXPECT_EQ(LiveParticles(pSpray->m_Particles), 6);
    // One more second of emission, about twice a droplet's life, so slots are freed and used again
    // while the limit is checked at each step.
    for (int n = 0; n < 100; ++n) {
        pSpray->Update(0.01f);
        ASSERT_LE(LiveParticles(pSpray->m_Particles), CShipSplashWaterEffect::kParticleCount);
    }
    // Thrown back against the heading and up.
    const CParticle& p = pSpray->m_Particles[0];
    // 0.52 s is thirteen intervals of 0.04 s, so steady emission can just about fill the thirteen
    // slots.
    EXPECT_FLOAT_EQ(p.m_fLifeSpan, 0.52f);
    EXPECT_FLOAT_EQ(p.m_fGravity, 10.0f);

    // All thirteen alive: the emissions owed are skipped, nobody is thrown again.
    for (CParticle& q : pSpray->m_Particles) q.m_fLife = q.m_fLifeSpan = 0.5f;
    // At least two droplets fall due in 0.1 s. A slot that was thrown again would have a life near
    // 0.52 instead of 0.4.
    pSpray->Update(0.1f);
    for (const CParticle& q : pSpray->m_Particles) EXPECT_NEAR(q.m_fLife, 0.4f, 1e-6f);

    pSpray->Render(&m_renderer);
    ASSERT_EQ(m_pack.GetBatches().size(), 1u);
    // Four vertices for each droplet, all in a single batch.
    EXPECT_EQ(m_pack.GetBatches()[0].nVertexCount, 4u * 13u);
    EXPECT_NEAR(pSpray->m_Particles[0].m_fAlpha, 0.75f, 1e-6f) << "intensity 0.5 + 0.25, life above 0.35";

    pSpray->Stop();
    // The droplets have 0.4 s left at this point, so 0.6 s is ample if the emission has really
    // stopped.
    for (int n = 0; n < 60 && pSpray->m_bActive == 1; ++n) pSpray->Update(0.01f);
    EXPECT_EQ(pSpray->m_bActive, 0) << "stopped spray dies out within a life";
}

// --- Rotor dust ----------------------------------------------------------------------------------

TEST_F(VehicleWaterTest, DustOverGroundIsSandyWithoutRingsAndOverWaterWhiteWithRings) {
    struct Case {
        bool bWater;
        int nSlot;
        float fColour[3];
    };
    // The two surfaces differ in the texture slot and the colour as well as in the rings. White
    // leaves the texture's own colours as they are.
    const Case cases[] = {{false, 0, {0.82f, 0.76f, 0.58f}}, {true, 1, {1.0f, 1.0f, 1.0f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bWater ? "water" : "ground");
        // The pack gathers batches across both rounds, and the batch counts below are for one
        // round only.
        m_pack.Reset();
        auto pDust = std::make_unique<CDustWindEffect>();
        // The look is set before the start, so the first particles already have the surface's
        // colour and slot.
        EffectGlue::SetDustLook(pDust.get(), 1.0f, 0.8f, c.bWater);
        EffectGlue::StartDust(pDust.get());
        EffectGlue::SetDustPosition(pDust.get(), CVector3(0.0f, 0.0f, 400.0f));
        ASSERT_TRUE(EffectGlue::IsDustStarted(pDust.get()));
        int nRingStarts = 0;
        int nLastRingStep = -1;
        // A power of two is exact in floating point, so 192 steps add up to 3 s without rounding
        // error.
        const float dt = 1.0f / 64.0f;
        for (int n = 0; n < 192; ++n) {  // 3 s
            float before[CDustWindEffect::kRingCount];
            // Lives are copied before the step because a running ring's life only falls. A value
            // that has risen marks a ring started in this step.
            for (int r = 0; r < CDustWindEffect::kRingCount; ++r) before[r] = pDust->m_fRingLives[r];
            pDust->Update(dt);
            for (int r = 0; r < CDustWindEffect::kRingCount; ++r) {
                if (pDust->m_fRingLives[r] <= before[r]) continue;
                ++nRingStarts;
                if (nLastRingStep >= 0) {
                    // 0.3 s is 19.2 steps of 1/64 s, so two starts lie 19 or 20 steps apart,
                    // depending on the carried remainder.
                    EXPECT_GE(n - nLastRingStep, 19) << "a ring every 0.3 s";
                    EXPECT_LE(n - nLastRingStep, 20) << "a ring every 0.3 s";
                }
                nLastRingStep = n;
            }
            ASSERT_LE(LiveParticles(pDust->m_Particles), CDustWindEffect::kParticleCount);
        }
        if (c.bWater) {
            // 3 s hold ten intervals of 0.3 s; the tenth falls on the very last step, where
            // rounding decides whether it is seen.
            EXPECT_GE(nRingStarts, 9);
            EXPECT_LE(nRingStarts, 10);
        } else {
            EXPECT_EQ(nRingStarts, 0);
        }
        // One every 0.01 s, each living 0.30 to 0.31 s.
        const int nLive = LiveParticles(pDust->m_Particles);
        // At one particle per 0.01 s and a life of about 0.30 s, some 30 are alive at once. The
        // bound allows for those near either end of their life.
        EXPECT_GE(nLive, 28);
        for (const CParticle& p : pDust->m_Particles) {
            EXPECT_EQ(p.m_nTexture, c.nSlot);
            for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(p.m_fColor[i], c.fColour[i]);
        }
        pDust->Render(&m_renderer);
        const std::vector<SpriteBatch>& batches = m_pack.GetBatches();
        // Rings and dust use different textures and so need a batch each. The rings come first,
        // which makes the last batch the dust in both cases.
        ASSERT_EQ(batches.size(), c.bWater ? 2u : 1u);
        if (c.bWater) {
            EXPECT_EQ(batches[0].pTexture, pDust->m_pWakeTexture);
            EXPECT_EQ(batches[0].nVertexCount % 4u, 0u);
            EXPECT_GT(batches[0].nVertexCount, 0u);
            // Flat on the water, half a unit up.
            for (std::uint32_t k = 0; k < batches[0].nVertexCount; ++k)
                EXPECT_NEAR(m_pack.GetVertices()[k].y, 0.5f, 1e-4f);
        }
        EXPECT_EQ(batches.back().nVertexCount, 4u * static_cast<std::uint32_t>(nLive));

        // Stopped: no longer started, so the glue's next start resumes the emission in place.
        EffectGlue::StopDust(pDust.get());
        // Started means emitting, not active: dust that was stopped is still drawn and updated
        // until its last particle is gone.
        EXPECT_FALSE(EffectGlue::IsDustStarted(pDust.get()));
        EXPECT_EQ(pDust->m_bActive, 1);
        const float fTimer = pDust->m_fDustTimer;
        EffectGlue::StartDust(pDust.get());
        // An unchanged timer shows that the start did not reset an effect that was still running.
        EXPECT_EQ(pDust->m_fDustTimer, fTimer);
        EffectGlue::StopDust(pDust.get());
        for (int n = 0; n < 100 && pDust->m_bActive == 1; ++n) pDust->Update(0.02f);
        EXPECT_EQ(pDust->m_bActive, 0);
    }
}

// --- Water splash --------------------------------------------------------------------------------

TEST_F(VehicleWaterTest, SplashOfScaleFiveIsFiveTimesTheSizeAndSpeedWithTheSameLives) {
    CWaterSplashEffect small;
    CWaterSplashEffect large;
    kv_srand(5);
    small.Start(CVector3(10.0f, 0.0f, 300.0f), 1.0f);
    // Seeding again gives the second splash the same random numbers as the first, so whatever
    // differs between them comes from the scale.
    kv_srand(5);
    large.Start(CVector3(10.0f, 0.0f, 300.0f), 5.0f);
    ASSERT_EQ(small.m_bActive, 1);
    ASSERT_EQ(large.m_bActive, 1);
    // The splash is lifted half a unit off the water whatever its scale; a scaled lift would be
    // 2.5 here.
    EXPECT_FLOAT_EQ(large.m_vPosition.y, 0.5f);
    EXPECT_NEAR(large.m_fRingSize, 5.0f * small.m_fRingSize, 1e-4f);
    EXPECT_NEAR(large.m_fRingSpeed, 5.0f * small.m_fRingSpeed, 1e-3f);
    // Compared exactly, since the scale takes no part in a life and both come from the same random
    // number.
    EXPECT_EQ(large.m_fRingLife, small.m_fRingLife);
    for (int k = 0; k < CWaterSplashEffect::kColumnCount; ++k) {
        EXPECT_NEAR(large.m_Columns[k].fWidth, 5.0f * small.m_Columns[k].fWidth, 1e-4f);
        EXPECT_NEAR(large.m_Columns[k].fHeightSpeed, 5.0f * small.m_Columns[k].fHeightSpeed, 1e-3f);
        EXPECT_EQ(large.m_Columns[k].fLife, small.m_Columns[k].fLife);
    }
    for (int i = 0; i < CWaterSplashEffect::kDropletCount; ++i) {
        const CParticle& a = small.m_Droplets[i];
        const CParticle& b = large.m_Droplets[i];
        EXPECT_NEAR(b.m_fSize, 5.0f * a.m_fSize, 1e-5f);
        // The squared length of the difference covers the three axes in one check.
        EXPECT_NEAR(b.m_vVelocity.Subtract(a.m_vVelocity.Scale(5.0f)).LengthSq(), 0.0f, 1e-3f);
        EXPECT_EQ(b.m_fLife, a.m_fLife);
        EXPECT_GE(a.m_vVelocity.y, 0.0f) << "upward";
    }
    // Both die together; the box spans the ring and the first column only.
    int nSteps = 0;
    while ((small.m_bActive == 1 || large.m_bActive == 1) && nSteps < 400) {
        small.Update(0.01f);
        large.Update(0.01f);
        EXPECT_EQ(small.m_bActive, large.m_bActive) << nSteps;
        // Taken early, while the ring and the first column are both alive. Droplets may fly
        // outside this box, as it does not follow them.
        if (nSteps == 10) {
            EXPECT_NEAR(large.m_Box.max.x - large.m_Box.min.x, large.m_fRingSize, 1e-3f);
            EXPECT_NEAR(large.m_Box.max.y - large.m_Box.min.y, large.m_Columns[0].fHeight, 1e-3f);
        }
        ++nSteps;
    }
    EXPECT_EQ(large.m_bActive, 0);
    // 2.35 s are 235 steps; three more allow for rounding in the repeated subtraction.
    EXPECT_LE(nSteps, 238) << "the ring lives 2.35 s at most";

    CWaterSplashEffect none;
    // NaN compares false with any number, so a plain check for a scale of 0 or less would let it
    // through.
    for (float fScale : {0.0f, -1.0f, NAN}) {
        none.Start(CVector3(0.0f, 0.0f, 0.0f), fScale);
        EXPECT_EQ(none.m_bActive, 0) << fScale;
    }
    none.Start(CVector3(INFINITY, 0.0f, 0.0f), 1.0f);
    EXPECT_EQ(none.m_bActive, 0);
}

TEST_F(VehicleWaterTest, SplashDrawsRingColumnsAndDroplets) {
    CWaterSplashEffect splash;
    // Below the eye and ahead of it, so that the ring lying on the water comes into view.
    splash.Start(CVector3(0.0f, -20.0f, 300.0f), 1.0f);
    splash.Update(0.05f);
    ASSERT_EQ(splash.m_bVisible, 1);
    splash.Render(&m_renderer);
    const std::vector<SpriteBatch>& batches = m_pack.GetBatches();
    // The ring, the two columns and one batch with all droplets, in this order.
    ASSERT_EQ(batches.size(), 4u);
    EXPECT_EQ(batches[0].nType, kSpriteStrip);
    EXPECT_EQ(batches[0].pTexture, splash.m_pRingTexture);
    for (int k = 1; k <= 2; ++k) {
        EXPECT_EQ(batches[k].nType, kSpriteStrip);
        EXPECT_EQ(batches[k].nVertexCount, 4u);
        // Upright, turned across the view (+z): the two tops stand the column's height above.
        const SpriteVertex* v = m_pack.GetVertices() + batches[k].nFirstVertex / kSpriteVertexStride;
        // Vertices 0 and 1 are the top and foot of one edge, and vertex 2 is the top of the other.
        // Equal z on both tops means that the column squarely faces the view.
        EXPECT_NEAR(v[0].y - v[1].y, splash.m_Columns[k - 1].fHeight, 1e-3f);
        EXPECT_NEAR(v[0].z, v[2].z, 1e-4f);
        EXPECT_NEAR(std::fabs(v[2].x - v[0].x), splash.m_Columns[k - 1].fWidth, 1e-3f);
    }
    EXPECT_EQ(batches[3].nVertexCount, 4u * CWaterSplashEffect::kDropletCount);
}

// --- Afterburner ---------------------------------------------------------------------------------

class AfterBurnerDraw : public texture_test::RecordRendererTest {
protected:
    void SetUp() override {
        texture_test::RecordRendererTest::SetUp();
        effects_test::LookDownZ(m_renderer);
    }
    void TearDown() override {
        effects_test::ClearView();
        texture_test::RecordRendererTest::TearDown();
    }
};

TEST_F(AfterBurnerDraw, RingIsTheNozzleTubeOfTwentyVertices) {
    // Vertices come in pairs: the even one on the nozzle circle of radius 1 at x = 0, the odd one
    // on the narrower end at x = 2.4.
    const std::array<SpriteVertex, 20>& ring = CAfterBurnerEffect::Ring();
    for (int i = 0; i < 10; ++i) {
        // Ten pairs span nine segments, so the divisor is 9 and the last pair returns to the full
        // circle.
        const float a = 6.2831855f * static_cast<float>(i) / 9.0f;
        const SpriteVertex& n = ring[static_cast<std::size_t>(2 * i)];
        const SpriteVertex& t = ring[static_cast<std::size_t>(2 * i + 1)];
        EXPECT_EQ(n.x, 0.0f);
        EXPECT_NEAR(n.y, std::sin(a), 1e-6f);
        EXPECT_NEAR(n.z, std::cos(a), 1e-6f);
        EXPECT_FLOAT_EQ(t.x, 2.4f);
        EXPECT_NEAR(t.y, 0.65f * std::sin(a), 1e-6f);
        EXPECT_NEAR(t.z, 0.65f * std::cos(a), 1e-6f);
        // The first and last pair share a place but not a coordinate, u = 0 against u = 1. That is
        // why the seam needs its own pair instead of reusing the first.
        EXPECT_FLOAT_EQ(n.u, static_cast<float>(i) / 9.0f);
        EXPECT_EQ(n.v, 0.0f);
        EXPECT_EQ(t.v, 1.0f);
        EXPECT_EQ(n.color, 0xFFFFFFFFu);
    }
    // The tenth pair closes the tube on the first.
    EXPECT_NEAR(ring[18].y, ring[0].y, 1e-6f);
    EXPECT_NEAR(ring[18].z, ring[0].z, 1e-6f);
}

TEST_F(AfterBurnerDraw, OneAdditiveStripWithTheFlickerScaledFrame) {
    CAfterBurnerEffect burner;
    CMatrix4 frame;
    // Row 3 of the matrix holds the translation, so the nozzle is at (10, 0, 200).
    frame.m[3][0] = 10.0f;
    frame.m[3][2] = 200.0f;
    EffectGlue::ShowAfterBurner(&burner, 5.5f, 0.6f, frame);
    burner.Update(0.1f);
    burner.Update(0.1f);  // 0.2 s: a third of the way into the second 0.15 s period
    EXPECT_NEAR(burner.m_fFlicker, 1.0f / 3.0f, 1e-4f);
    // The box reaches the size of 5.5 to either side of the nozzle: 10 - 5.5 = 4.5 in x and 200 +
    // 5.5 = 205.5 in z.
    EXPECT_NEAR(burner.m_Box.min.x, 4.5f, 1e-5f);
    EXPECT_NEAR(burner.m_Box.max.z, 205.5f, 1e-4f);
    ASSERT_EQ(burner.m_bVisible, 1);

    ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    burner.Render(&m_renderer);
    ASSERT_EQ(m_renderer.EndScene(), D3D_OK);
    ASSERT_EQ(m_pLog->DrawCount(), 1u);
    const platform::d3d::CDrawRecord& draw = m_pLog->Draw(0);
    EXPECT_STREQ(draw.szMethod, "DrawPrimitiveUP");
    EXPECT_EQ(draw.type, D3DPT_TRIANGLESTRIP);
    // A strip of 20 vertices makes 18 triangles, so the whole tube goes out in one call.
    EXPECT_EQ(draw.nPrimitives, 18u);
    // Three floats of position, a 4-byte colour and two floats of texture coordinates: 12 + 4 + 8.
    // The vertex format 0x142 checked below names the same three parts.
    EXPECT_EQ(draw.nStride, 24u);
    ASSERT_EQ(draw.upVertices.size(), 20u * sizeof(SpriteVertex));
    const auto* v = reinterpret_cast<const SpriteVertex*>(draw.upVertices.data());
    const std::uint32_t k = 153;  // trunc(0.6 x 255)
    for (int i = 0; i < 20; ++i) {
        // The strength goes into the alpha and the three colour channels alike. With source-colour
        // blending it is the colour that dims the flame on the frame.
        EXPECT_EQ(v[i].color, k << 24 | k << 16 | k << 8 | k) << i;
        // The ring keeps its unit size in the vertices; size and flicker are applied through the
        // world matrix.
        EXPECT_EQ(v[i].y, CAfterBurnerEffect::Ring()[static_cast<std::size_t>(i)].y) << i;
    }
    const platform::d3d::CDeviceState& s = m_pLog->StateAtDraw(0).state;
    EXPECT_EQ(s.rs[D3DRS_SRCBLEND], static_cast<DWORD>(D3DBLEND_SRCCOLOR));
    EXPECT_EQ(s.rs[D3DRS_DESTBLEND], static_cast<DWORD>(D3DBLEND_ONE));
    EXPECT_EQ(s.fvf, 0x142u);
    const float f = 1.0f / 3.0f;
    // At a flicker of 1/3 the length grows by 6.7 percent to about 5.87 and the radius by 1.7
    // percent to about 5.59, so the flame pulses mostly along its axis.
    EXPECT_NEAR(s.world.m[0][0], 5.5f * (1.0f + 0.2f * f), 1e-4f);
    EXPECT_NEAR(s.world.m[1][1], 5.5f * (1.0f + 0.05f * f), 1e-4f);
    // The scale acts before the frame, so the nozzle's position is not multiplied by it.
    EXPECT_NEAR(s.world.m[3][0], 10.0f, 1e-5f);
    EXPECT_NEAR(s.world.m[3][2], 200.0f, 1e-4f);
    // Render puts the usual alpha blending back, so that whatever is drawn next does not come out
    // additive.
    EXPECT_EQ(DeviceRenderState(D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_SRCALPHA));
    EXPECT_EQ(DeviceRenderState(D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
    D3DMATRIX world{};
    ASSERT_EQ(Dev()->GetTransform(D3DTS_WORLD, &world), D3D_OK);
    EXPECT_EQ(world.m[3][2], 0.0f) << "the world goes back to the identity";

    EffectGlue::HideAfterBurner(&burner);
    // Updates once more after hiding, to show that a step does not bring the flame back.
    burner.Update(0.1f);
    ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    burner.Render(&m_renderer);
    ASSERT_EQ(m_renderer.EndScene(), D3D_OK);
    // The log was not cleared, so the count of 1 is the earlier draw.
    EXPECT_EQ(m_pLog->DrawCount(), 1u) << "hidden: nothing more drawn";
}

TEST(VehicleEffectGlue, NullEffectsAreIgnored) {
    // The one call here with a result; for a null effect it answers that no dust is started.
    EXPECT_FALSE(EffectGlue::IsDustStarted(nullptr));
    EffectGlue::StartDust(nullptr);
    EffectGlue::StopDust(nullptr);
    EffectGlue::SetDustPosition(nullptr, CVector3());
    EffectGlue::SetDustLook(nullptr, 1.0f, 1.0f, true);
    EffectGlue::StartShallowWater(nullptr, CVector3(), CVector3());
    EffectGlue::SetShallowWaterEmitter(nullptr, CVector3(), CVector3());
    EffectGlue::StopShallowWater(nullptr);
    EffectGlue::SetShallowWater(nullptr, 35.0f, 1.0f);
    EffectGlue::StartSplashWater(nullptr);
    EffectGlue::SetSplashWaterEmitter(nullptr, CVector3(), CVector3());
    EffectGlue::StopSplashWater(nullptr);
    EffectGlue::SetSplashWaterStrength(nullptr, 1.0f);
    EffectGlue::ShowAfterBurner(nullptr, 1.0f, 1.0f, CMatrix4());
    EffectGlue::HideAfterBurner(nullptr);
    // And on a real wake, the glue writes the owner's width and strength.
    CShipShallowWaterEffect wake;
    EffectGlue::SetShallowWater(&wake, 35.0f, 0.4f);
    // Exact comparison holds because the glue stores the numbers without any arithmetic.
    EXPECT_EQ(wake.m_fWidth, 35.0f);
    EXPECT_EQ(wake.m_fIntensity, 0.4f);
    CShipSplashWaterEffect spray;
    EffectGlue::StartSplashWater(&spray);
    EffectGlue::SetSplashWaterStrength(&spray, 0.3f);
    EXPECT_EQ(spray.m_bEmitting, 1);
    EXPECT_EQ(spray.m_fIntensity, 0.3f);
}

}  // namespace
