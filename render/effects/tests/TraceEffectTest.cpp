// The trail ribbon: points laid by AddPoint and by the 0.05 s emission at any frame rate, the cap
// of 30, the fade and its revival, bad points, the strip it writes into the sprite pack and how the
// recording device draws it, the pool's spawn rule and the glue's calls.
#include <kv/d3d8/D3D8.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/file/tests/DataFsTestSupport.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "physics/services/GlueEffects.h"
#include "render/effects/EffectManager.h"
#include "render/effects/EffectPools.h"
#include "render/effects/Effects.h"
#include "render/effects/SpritePack.h"
#include "render/effects/TraceEffect.h"
#include "render/effects/tests/EffectInstallFixture.h"
#include "render/effects/tests/EffectPackFixture.h"
#include "render/effects/tests/EffectTestSupport.h"
#include "tools/kvcontent/formats/SpritePictureWriter.h"

namespace {

// Drives CTraceEffect through its calls and public fields and checks the points it keeps and the
// vertices it writes. The earlier cases own a trace on the stack: Start makes it active, AddPoint
// or SetPosition followed by Update lays points, and Render puts a strip into m_pack, which is
// read back vertex by vertex. SetPosition comes before Update, because the emission spreads its
// points along the way the head went during the frame. The later cases take traces from the global
// pools, draw them with RenderEffects and read the recording device's log instead of the pack.
class TracePackTest : public effects_test::PackViewTest {
protected:
    // Started in front of the camera at (0, 0, 100).
    static void StartAhead(CTraceEffect& trace, int nKind) { trace.Start(0.0f, 0.0f, 100.0f, nKind); }
};

void ExpectTracePoint(const CVector3& v, float x, float y, float z, const char* szWhat) {
    EXPECT_NEAR(v.x, x, 1e-3f) << szWhat;
    EXPECT_NEAR(v.y, y, 1e-3f) << szWhat;
    EXPECT_NEAR(v.z, z, 1e-3f) << szWhat;
}

TEST_F(TracePackTest, AddPointNeedsRootTwoFromTheNewestAndKeepsThirty) {
    CTraceEffect trace;
    trace.AddPoint(5.0f, 0.0f, 100.0f);
    EXPECT_EQ(trace.m_nPointCount, 0) << "before Start the trail is not active";
    StartAhead(trace, 0);
    struct Row {
        float fX;
        int nCount;
    };
    const Row rows[] = {{1.2f, 0}, {1.5f, 1}, {2.5f, 1}, {3.0f, 2}};  // 1.44 < 2, 2.25 >= 2, then from 1.5
    // The first row is refused although no point is stored yet, so the first distance is measured
    // from the start position. The third is refused because 2.5 is only 1 from the stored 1.5; a
    // refused point does not become the new reference, or 3.0 would fail too.
    for (const Row& row : rows) {
        trace.AddPoint(row.fX, 0.0f, 100.0f);
        EXPECT_EQ(trace.m_nPointCount, row.nCount) << row.fX;
    }
    ExpectTracePoint(trace.m_vPoints[0], 3.0f, 0.0f, 100.0f, "the newest point is point 0");
    // Steps of 2 units pass the distance rule each time, so 42 points are laid in total and the
    // oldest 12 drop out. Point 29 is 29 steps behind the newest: 88 - 58 = 30.
    for (int n = 0; n < 40; ++n) trace.AddPoint(10.0f + 2.0f * static_cast<float>(n), 0.0f, 100.0f);
    EXPECT_EQ(trace.m_nPointCount, CTraceEffect::kPointCount);
    ExpectTracePoint(trace.m_vPoints[0], 88.0f, 0.0f, 100.0f, "newest");
    ExpectTracePoint(trace.m_vPoints[29], 30.0f, 0.0f, 100.0f, "the oldest kept: the 11th of the 40");
}

TEST_F(TracePackTest, EmissionEveryTwentiethOfASecondAtAnyFrameRate) {
    const CVector3 vVelocity(100.0f, 50.0f, -20.0f);
    // One frame time shorter than the 0.05 s interval, one that owes four points at once, and one
    // that does not divide the interval evenly.
    for (float dt : {0.01f, 0.2f, 0.0333f}) {
        SCOPED_TRACE(dt);
        CTraceEffect trace;
        StartAhead(trace, 3);
        float fTime = 0.0f;
        while (fTime < 1.0f) {
            fTime += dt;
            // The head is placed where it stands at the end of the frame, so Update has the whole
            // step behind it to spread points over.
            const CVector3 vHead = CVector3(0.0f, 0.0f, 100.0f).Add(vVelocity.Scale(fTime));
            trace.SetPosition(vHead.x, vHead.y, vHead.z);
            trace.Update(dt);
        }
        ASSERT_GE(trace.m_nPointCount, 18);
        // Every point on the head's line, the k-th newest at the multiple of 0.05 s the
        // emission reached: 5 units of x apart, the same places whatever the frame time.
        for (int n = 0; n < trace.m_nPointCount; ++n) {
            const CVector3 p = trace.m_vPoints[n];
            // The emission time is recovered from x alone and then predicts y and z. A point at x
            // = 35 gives t = 0.35 and must lie at y = 17.5, z = 93.
            const float t = p.x / vVelocity.x;
            ExpectTracePoint(p, vVelocity.x * t, vVelocity.y * t, 100.0f + vVelocity.z * t, "on the line");
            // std::remainder measures to the nearest multiple, so a time a hair below 0.35 gives a
            // tiny negative number; fmod would give almost 0.05 and fail.
            EXPECT_NEAR(std::remainder(t, 0.05f), 0.0f, 1e-3f) << n;
            if (n > 0) {
                EXPECT_NEAR(trace.m_vPoints[n - 1].x - p.x, 5.0f, 1e-2f) << n;
            }
        }
    }
}

TEST_F(TracePackTest, StillHeadAddsPointsAtTheHeadAndDrawsZeroWidth) {
    CTraceEffect trace;
    StartAhead(trace, 1);
    // Five steps make 0.3 s, right at the edge of a sixth interval: 0.06f lies just below 0.06 and
    // 0.05f just above 0.05. The expected count is five, and another step size may change it.
    for (int n = 0; n < 5; ++n) trace.Update(0.06f);
    ASSERT_EQ(trace.m_nPointCount, 5);
    // Emitted points are kept although they coincide, so the minimum distance of AddPoint does not
    // hold for the emission.
    for (int n = 0; n < 5; ++n) ExpectTracePoint(trace.m_vPoints[n], 0.0f, 0.0f, 100.0f, "at the head");
    ASSERT_EQ(trace.m_bVisible, 1);
    trace.Render(&m_renderer);
    ASSERT_EQ(m_pack.GetBatches().size(), 1u);
    const SpriteVertex* pV = m_pack.GetVertices();
    for (std::uint32_t n = 0; n < m_pack.GetBatches()[0].nVertexCount; ++n) {
        // Coinciding points give the strip no direction. Normalising a zero length would put NaN
        // into the vertices, so this is checked before the width.
        EXPECT_TRUE(std::isfinite(pV[n].x) && std::isfinite(pV[n].y) && std::isfinite(pV[n].z)) << n;
        ExpectTracePoint(CVector3(pV[n].x, pV[n].y, pV[n].z), 0.0f, 0.0f, 100.0f, "zero width");
    }
}

TEST_F(TracePackTest, FadeRunsOnceAndAStartRevivesTheTrailWhereItIs) {
    CTraceEffect trace;
    StartAhead(trace, 0);
    trace.SetPosition(20.0f, 0.0f, 100.0f);
    trace.Update(0.12f);
    const int nPoints = trace.m_nPointCount;
    ASSERT_GT(nPoints, 0);
    // A copy, to show later that the head's jump to x = 80 during the fade does not stretch the
    // box.
    const CBoundBox box = trace.m_Box;
    trace.FadeOut();
    trace.Update(0.2f);
    trace.FadeOut();  // keeps the running fade
    trace.SetPosition(80.0f, 0.0f, 100.0f);
    trace.Update(0.2f);
    EXPECT_EQ(trace.m_bActive, 1) << "0.4 s of the 0.5";
    EXPECT_EQ(trace.m_nPointCount, nPoints) << "frozen while fading";
    EXPECT_EQ(trace.m_Box.max.x, box.max.x);
    // The first FadeOut was 0.51 s ago, the second only 0.31 s. Had the second call restarted the
    // fade, the trail would still be active here.
    trace.Update(0.11f);
    EXPECT_EQ(trace.m_bActive, 0) << "gone 0.5 s after the first FadeOut";
    EXPECT_EQ(trace.m_bFading, 0);

    CTraceEffect revived;
    StartAhead(revived, 0);
    revived.SetPosition(20.0f, 0.0f, 100.0f);
    revived.Update(0.12f);
    const CVector3 vNewest = revived.m_vPoints[0];
    revived.FadeOut();
    revived.Update(0.3f);
    // Position and kind differ from the first start on purpose, so that taking over either of them
    // would show in the checks below.
    revived.Start(500.0f, 500.0f, 500.0f, 2);  // running: only the fade stops
    EXPECT_EQ(revived.m_bFading, 0);
    EXPECT_EQ(revived.m_bActive, 1);
    EXPECT_FLOAT_EQ(revived.m_fColor[0], 1.0f) << "the colour of the first start stays";
    ExpectTracePoint(revived.m_vPoints[0], vNewest.x, vNewest.y, vNewest.z, "points kept");
    ExpectTracePoint(revived.m_vHead, 20.0f, 0.0f, 100.0f, "head kept");
    // The fade had 0.2 s left when Start came, so half a second would have ended the trail if the
    // fade were merely paused.
    revived.Update(0.5f);
    EXPECT_EQ(revived.m_bActive, 1) << "no fade runs any more";
}

TEST_F(TracePackTest, PointsThatAreNotFiniteAreRefused) {
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    const float fInf = std::numeric_limits<float>::infinity();
    CTraceEffect trace;
    trace.Start(fNaN, 0.0f, 0.0f, 0);
    EXPECT_EQ(trace.m_bActive, 0);
    StartAhead(trace, 0);
    trace.SetPosition(10.0f, 0.0f, 100.0f);
    // Follows a good position, so the check on the head can tell a refused call from one that was
    // never made.
    trace.SetPosition(fInf, 0.0f, 100.0f);
    trace.AddPoint(0.0f, fNaN, 100.0f);
    EXPECT_EQ(trace.m_nPointCount, 0);
    ExpectTracePoint(trace.m_vHead, 10.0f, 0.0f, 100.0f, "the last good head");
    trace.Update(0.2f);
    EXPECT_TRUE(std::isfinite(trace.m_Box.min.x) && std::isfinite(trace.m_Box.max.x));
}

TEST_F(TracePackTest, StripFadesTowardTheOldestPoint) {
    CTraceEffect trace;
    StartAhead(trace, 0);
    for (float x : {10.0f, 20.0f, 30.0f}) trace.AddPoint(x, 0.0f, 100.0f);  // newest at 30
    trace.SetPosition(40.0f, 0.0f, 100.0f);
    // Set by hand because no Update runs here. Without an Update there is no emission either, so
    // the strip holds exactly the three points laid above.
    trace.m_bVisible = 1;
    trace.Render(&m_renderer);
    ASSERT_EQ(m_pack.GetBatches().size(), 1u);
    const SpriteBatch& batch = m_pack.GetBatches()[0];
    EXPECT_EQ(batch.nType, kSpriteStrip);
    // One pair of vertices for the head and one for each point. A strip of 8 vertices makes 6
    // triangles.
    EXPECT_EQ(batch.nVertexCount, 8u) << "2 x 3 + 2";
    EXPECT_EQ(batch.nPrimitiveCount, 6u);
    EXPECT_EQ(batch.nSrcBlend, D3DBLEND_SRCCOLOR);
    EXPECT_EQ(batch.nDestBlend, D3DBLEND_ONE);
    EXPECT_EQ(m_pack.GetGroupCount(), 1);
    const SpriteVertex* pV = m_pack.GetVertices();
    // Red: 255, 0.25 x 255 = 63; then J = 2/3 and 1/3 of each channel and of the alpha.
    const std::uint32_t expect[8] = {0xFFFF3F3Fu, 0xFFFF3F3Fu, 0xFFFF3F3Fu, 0xFFFF3F3Fu,
                                     0xAAAA2A2Au, 0xAAAA2A2Au, 0x55551515u, 0x55551515u};
    // The head and the newest point share full strength, hence four equal colours. Then 2/3 gives
    // 255 to 170 (AA) and 63 to 42 (2A), and 1/3 gives 85 (55) and 21 (15).
    for (int n = 0; n < 8; ++n) EXPECT_EQ(pV[n].color, expect[n]) << n;
    // Along x, seen down z: the sides lie 5 up and 5 down, the head's end first.
    ExpectTracePoint(CVector3(pV[0].x, pV[0].y, pV[0].z), 40.0f, 5.0f, 100.0f, "head -");
    ExpectTracePoint(CVector3(pV[1].x, pV[1].y, pV[1].z), 40.0f, -5.0f, 100.0f, "head +");
    ExpectTracePoint(CVector3(pV[7].x, pV[7].y, pV[7].z), 10.0f, -5.0f, 100.0f, "oldest +");
    EXPECT_EQ(pV[0].u, 1.0f);
    EXPECT_EQ(pV[7].v, 1.0f);

    CTraceEffect empty;
    StartAhead(empty, 0);
    empty.m_bVisible = 1;
    empty.Render(&m_renderer);
    // The pack is not reset between the two draws, so the count of 1 is still the first trail's
    // batch.
    EXPECT_EQ(m_pack.GetBatches().size(), 1u) << "a trail without points draws nothing";
}

TEST_F(TracePackTest, UnknownColourKindKeepsTheColour) {
    CTraceEffect trace;
    StartAhead(trace, 1);
    trace.FadeOut();
    // Runs past the 0.5 s fade so that the trail goes idle. On a running trail Start would keep
    // the colour anyway, and the case would prove nothing about the kind.
    trace.Update(1.0f);
    ASSERT_EQ(trace.m_bActive, 0);
    StartAhead(trace, 5);
    EXPECT_EQ(trace.m_nColourKind, 5);
    EXPECT_FLOAT_EQ(trace.m_fColor[0], 0.25f);
    EXPECT_FLOAT_EQ(trace.m_fColor[1], 1.0f) << "green from the previous start";
}

TEST_F(TracePackTest, GlueCallsDriveTheTrailAndIgnoreNull) {
    EffectGlue::StartTrace(nullptr, CVector3(), 3);
    EffectGlue::SetTracePosition(nullptr, CVector3());
    EffectGlue::FadeOutTrace(nullptr);
    CTraceEffect wing;
    EffectGlue::StartTrace(&wing, CVector3(1.0f, 2.0f, 3.0f), 3);
    EXPECT_EQ(wing.m_bActive, 1);
    EXPECT_FLOAT_EQ(wing.m_fColor[2], 1.0f);
    EffectGlue::SetTracePosition(&wing, CVector3(7.0f, 2.0f, 3.0f));
    ExpectTracePoint(wing.m_vHead, 7.0f, 2.0f, 3.0f, "head");
    EffectGlue::FadeOutTrace(&wing);
    EXPECT_EQ(wing.m_bFading, 1);
}

// The manager's pools built on an installation with the trail picture, drawn by the recording
// device.
class TraceInstall : public effects_test::PoolInstallTest {
protected:
    void SetUp() override {
        PoolInstallTest::SetUp();
        BuildPools({{"Sprite\\Trace_a.dds", formats::WriteSpritePicture(formats::SpriteShape::Streak, 0xFFFFFFu)}});
    }
};

TEST_F(TraceInstall, TexturedForKindsZeroToThreeAndAddedOntoTheFrame) {
    ASSERT_EQ(g_TraceEffects.GetSize(), 60);
    ASSERT_EQ(g_TraceEffects2.GetSize(), 60);
    ASSERT_NE(GetTraceEffectTexture(), nullptr);
    EXPECT_EQ(GetTraceEffectTexture(), g_TraceEffects.Get(0)->m_pTexture);
    for (int nKind : {0, 1, 2, 3, 5}) {
        SCOPED_TRACE(nKind);
        CTraceEffect* pTrace = FindIdleEffect(g_TraceEffects);
        ASSERT_NE(pTrace, nullptr);
        pTrace->Start(0.0f, 0.0f, 100.0f, nKind);
        pTrace->AddPoint(10.0f, 0.0f, 100.0f);
        // Shorter than the emission interval, so the one added point stays alone: 2 x 1 + 2
        // vertices, two triangles.
        pTrace->Update(0.01f);
        m_pLog->Clear();
        ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
        RenderEffects();
        ASSERT_EQ(m_renderer.EndScene(), D3D_OK);
        ASSERT_EQ(m_pLog->DrawCount(), 1u);
        EXPECT_EQ(m_pLog->Draw(0).type, D3DPT_TRIANGLESTRIP);
        EXPECT_EQ(m_pLog->Draw(0).nPrimitives, 2u);
        EXPECT_EQ(m_pLog->StateAtDraw(0).state.rs[D3DRS_SRCBLEND], static_cast<DWORD>(D3DBLEND_SRCCOLOR));
        EXPECT_EQ(m_pLog->StateAtDraw(0).state.rs[D3DRS_DESTBLEND], static_cast<DWORD>(D3DBLEND_ONE));
        // A kind outside 0 to 3 is still drawn with the same blending, but with no texture bound.
        EXPECT_EQ(m_pLog->TexturesAtDraw(0)[0] != nullptr, nKind != 5);
        // Idles the trace so that the next round draws one trail again and the draw count stays 1.
        pTrace->m_bActive = 0;
    }
}

TEST_F(TraceInstall, AFullPoolGivesTheNextThrowNoTrail) {
    for (int n = 0; n < 60; ++n) {
        CTraceEffect* pTrace = FindIdleEffect(g_TraceEffects);
        ASSERT_NE(pTrace, nullptr) << n;
        // Kind and head x both depend on n, so a slot that was started twice would show in the
        // loop below.
        pTrace->Start(static_cast<float>(n), 0.0f, 100.0f, n % 4);
    }
    EXPECT_EQ(FindIdleEffect(g_TraceEffects), nullptr);
    for (int n = 0; n < 60; ++n) {
        EXPECT_EQ(g_TraceEffects.Get(n)->m_nColourKind, n % 4) << "no trail was started again";
        EXPECT_FLOAT_EQ(g_TraceEffects.Get(n)->m_vHead.x, static_cast<float>(n));
    }
    EXPECT_EQ(g_TraceEffects2.CountActive(), 0) << "the wing trails are another pool";
}

}  // namespace
