// The screen damage feedback on the recording device: each kind's state machine under a fake
// clock of frame times, what it draws, the death timer's and the round intro's calls upward, and
// the values a respawn or a round without a soldier clears.
#include <kv/crt/Rand.h>
#include <kv/d3d8/D3D8.h>
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>
#include <kv/win32/Window.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/renderer/Resources.h"
#include "engine/services/GameGlobals.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "game/leveldata/LevelFlags.h"
#include "game/options/GameOption.h"
#include "render/effects/DamageEffect.h"
#include "render/effects/tests/damage/DamageEffectFakes.h"
#include "render/effects/tests/EffectTestSupport.h"

namespace {

using Strings = std::vector<std::string>;

// Runs one CDamageEffect against a recording renderer. A test triggers a kind, feeds it frame
// times in place of a clock, then reads the kind's state and value, the number of draws, the
// device states at a draw and the calls recorded in damage_fakes. The effect also reads and writes
// process-wide globals (camera, level flag, pending intro, crosshair, options), so SetUp puts
// known values in those the tests depend on. The table test covers kinds 0 to 5 one at a time; the
// later tests cover restarts, links between kinds and the calls upward.
class DamageEffectFixture : public texture_test::RecordRendererTest {
protected:
    void SetUp() override {
        texture_test::RecordRendererTest::SetUp();
        damage_fakes::Reset();
        // Must follow Reset, which replaces the whole World and so nulls pMapName. Tests that call
        // Reset again for each row run without the picture, and so check calls and states there,
        // not banner draws.
        damage_fakes::Get().pMapName = &m_mapName;  // a level is loaded: its name picture is there
        effects_test::SetGameRenderer(&m_renderer);
        effects_test::LookDownZ(m_renderer);
        m_renderer.m_d3dsdBackBuffer.Width = 1024;
        m_renderer.m_d3dsdBackBuffer.Height = 768;
        g_bRoundIntroPending = false;
        g_bShowCrosshair = true;
        g_bLevelLoaded.store(1);
        g_Option.m_nEnableGore = 1;
    }
    // The renderer pointer is cleared before the base class takes its renderer down. g_pCamera may
    // still hold the address of a CCamera local to the test body, which has already been destroyed
    // here, so it must not survive into the next test.
    void TearDown() override {
        effects_test::SetGameRenderer(nullptr);
        effects_test::ClearView();
        g_pCamera = nullptr;
        g_bLevelLoaded.store(0);
        texture_test::RecordRendererTest::TearDown();
    }
    // Renders one frame; returns the draws it made.
    size_t Frame(float fFrameTime) {
        const size_t nBefore = m_pLog->DrawCount();
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and
        // cannot stand in a function that returns size_t.
        EXPECT_EQ(m_renderer.BeginScene(), D3D_OK);
        EXPECT_EQ(m_effect.Render(&m_renderer, fFrameTime), 1);
        EXPECT_EQ(m_renderer.EndScene(), D3D_OK);
        return m_pLog->DrawCount() - nBefore;
    }
    // Runs the frames in order and returns the draws of the last one only, not the sum; an empty
    // list gives 0.
    size_t Frames(const std::vector<float>& times) {
        size_t n = 0;
        for (float t : times) n = Frame(t);
        return n;
    }

    // Stays an empty texture: the intro draws its banner as soon as the pointer is not null, and
    // draws none when it is.
    CTexture m_mapName;
    // LoadTextures is not called on it in these tests, so the draws are counted and inspected
    // without any sprite bound.
    CDamageEffect m_effect;
};

// One run from rest: Trigger(nKind, nStrong), then the frames, then the expected state and value.
// For bands and fade, nStrong picks the direction: 0 counts up from 0, while 1 starts in state 4
// at the full value (0.6 for bands, 1.0 for the fade) and counts down. Bands out after 0.2 s
// therefore stand at 0.6 - 0.2 = 0.4. The death timer and the intro count a tenth per second, so 3
// s give 0.3.
struct DamageRow {
    const char* szName;
    int nKind;
    int nStrong;
    std::vector<float> frames;
    int nState;
    float fValue;
    size_t nLastDraws;  // draws of the last frame
};

// Kinds 3 and 5 run without a session here, so they call nothing upward.
const DamageRow kDamageRows[] = {
    {"flash still bright", 0, 0, {1.7f}, 1, 0.25f - 1.7f * 0.0028571428f, 1},
    {"flash faded after 1.8 and 2.5 s", 0, 0, {1.8f, 2.5f}, 2, 0.0f, 1},
    {"flash with a long frame", 0, 0, {30.0f}, 1, 0.25f - 30.0f * 0.0028571428f, 1},
    {"blood vignette and splashes", 1, 0, {0.1f}, 1, 0.1f, 5},
    {"blood holds", 1, 0, {0.25f}, 3, 0.0f, 4},
    {"blood fades", 1, 0, {0.25f, 0.25f, 0.35f}, 4, 0.35f, 4},
    {"blood ends", 1, 0, {0.25f, 0.25f, 0.35f, 0.4f}, 0, 0.0f, 0},
    {"blood long frames end one phase each", 1, 0, {10.0f, 10.0f}, 4, 0.0f, 4},
    {"bands in", 2, 0, {0.3f}, 1, 0.3f, 2},
    {"bands full", 2, 0, {0.3f, 5.0f}, 2, 0.6f, 2},
    {"bands out", 2, 1, {0.2f}, 4, 0.4f, 2},
    {"bands out with a long frame", 2, 1, {9.0f}, 2, 0.0f, 2},
    {"death timer", 3, 0, {3.0f}, 1, 0.3f, 0},
    {"death timer ends at six seconds", 3, 0, {3.0f, 3.5f}, 2, 0.6f, 0},
    {"fade to black", 4, 0, {0.5f}, 1, 0.5f, 1},
    {"fade from black", 4, 1, {0.5f}, 4, 0.5f, 1},
    // The bands that the end brings in draw from the next frame: they come before the fade.
    {"fade from black ends", 4, 1, {0.5f, 9.0f}, 2, 0.0f, 1},
    {"intro runs", 5, 0, {1.0f}, 1, 0.1f, 1},
    {"intro ends", 5, 0, {1.0f, 40.0f}, 0, 1.0f, 0},
};

TEST_F(DamageEffectFixture, EachKindFollowsItsStatesUnderTheFrameClock) {
    for (const DamageRow& row : kDamageRows) {
        SCOPED_TRACE(row.szName);
        // Every kind is stopped, not just the row's own, because one kind can start another. The
        // row "fade from black ends" leaves the bands coming in, and their two draws would be
        // added to the single banner draw expected of "intro runs".
        for (int k = 0; k < DAMAGEEFFECT_KINDS; ++k) m_effect.Stop(k);
        m_effect.Trigger(row.nKind, row.nStrong);
        EXPECT_EQ(Frames(row.frames), row.nLastDraws);
        EXPECT_EQ(m_effect.GetState(row.nKind), row.nState);
        EXPECT_NEAR(m_effect.GetValue(row.nKind), row.fValue, 1e-4f);
        // A long frame must not carry a value out of its range: 9 s on bands going out would give
        // 0.6 - 9 = -8.4 without a clamp, and 0 is expected.
        EXPECT_GE(m_effect.GetValue(row.nKind), 0.0f);
        EXPECT_LE(m_effect.GetValue(row.nKind), 1.0f);
    }
    // The pass leaves blending off and depth testing on.
    EXPECT_EQ(DeviceRenderState(D3DRS_ALPHABLENDENABLE), 0u);
    EXPECT_EQ(DeviceRenderState(D3DRS_ZENABLE), 1u);
}

// Snapshots every kind after one real frame, then compares exactly, with no tolerance: a zero or
// NaN frame time must not move a value even slightly. A NaN once added to a value would stay
// there, since every later sum would be NaN too. Kinds outside 0 to DAMAGEEFFECT_KINDS - 1 must be
// ignored by both Trigger and Stop.
TEST_F(DamageEffectFixture, AFrameTimeOfZeroOrBadKindsChangeNothing) {
    m_effect.Trigger(DAMAGEEFFECT_FLASH, 0);
    m_effect.Trigger(DAMAGEEFFECT_BANDS, 1);
    m_effect.Trigger(DAMAGEEFFECT_FADE, 0);
    m_effect.Trigger(DAMAGEEFFECT_DEATHTIMER, 0);
    m_effect.ShowHitDirection(1.0f, 0.0f, 0.0f);
    (void)Frame(0.1f);
    std::vector<std::pair<int, float>> before;
    for (int k = 0; k < DAMAGEEFFECT_KINDS; ++k) before.emplace_back(m_effect.GetState(k), m_effect.GetValue(k));
    (void)Frame(0.0f);
    (void)Frame(std::numeric_limits<float>::quiet_NaN());
    m_effect.Trigger(7, 0);
    m_effect.Trigger(-1, 1);
    m_effect.Trigger(DAMAGEEFFECT_HITDIRECTION, 0);  // the arrow starts only through ShowHitDirection
    m_effect.Stop(7);
    m_effect.Stop(-1);
    for (int k = 0; k < DAMAGEEFFECT_KINDS; ++k) {
        EXPECT_EQ(m_effect.GetState(k), before[static_cast<size_t>(k)].first) << k;
        EXPECT_EQ(m_effect.GetValue(k), before[static_cast<size_t>(k)].second) << k;
    }
}

TEST_F(DamageEffectFixture, ASecondFlashRestartsAtItsStartValueAndTheFlashAdds) {
    m_effect.Trigger(DAMAGEEFFECT_FLASH, 0);
    (void)Frames({1.8f, 1.0f});
    // At the slow rate alone, 2.8 s would leave 0.25 - 2.8 x 0.0028571428 = 0.242. A value under
    // 0.2 shows that the quicker fade has begun, so the return to 0.25 below can only come from
    // the second Trigger.
    ASSERT_LT(m_effect.GetValue(DAMAGEEFFECT_FLASH), 0.2f);
    m_effect.Trigger(DAMAGEEFFECT_FLASH, 0);
    EXPECT_EQ(m_effect.GetState(DAMAGEEFFECT_FLASH), 1);
    EXPECT_EQ(m_effect.GetValue(DAMAGEEFFECT_FLASH), 0.25f);
    ASSERT_EQ(Frame(0.01f), 1u);
    // The state is read as it was at the last draw, because the pass restores blending and depth
    // testing afterwards. Source alpha with destination one adds the flash to the scene, so it can
    // only brighten it.
    const platform::d3d::CDeviceState& s = m_pLog->StateAtDraw(m_pLog->DrawCount() - 1).state;
    EXPECT_EQ(s.rs[D3DRS_DESTBLEND], static_cast<DWORD>(D3DBLEND_ONE));
    EXPECT_EQ(s.rs[D3DRS_SRCBLEND], static_cast<DWORD>(D3DBLEND_SRCALPHA));
    EXPECT_EQ(s.rs[D3DRS_ZENABLE], 0u);
}

// Seeds the shared sequence, notes its first two numbers, seeds it again and checks that they
// still come out in order with a Trigger and frames in between. If the splash places came from
// kv_rand, other users of that sequence would get different numbers whenever blood ran.
TEST_F(DamageEffectFixture, BloodDrawsItsSplashesFromItsOwnGeneratorAndRestartsInItsFade) {
    m_renderer.m_d3dsdBackBuffer.Width = 1024;
    m_renderer.m_d3dsdBackBuffer.Height = 768;
    // Another user of the thread's sequence sees the same numbers with blood running or not.
    kv_srand(77);
    const int nFirst = kv_rand();
    const int nSecond = kv_rand();
    kv_srand(77);
    m_effect.Trigger(DAMAGEEFFECT_BLOOD, 0);
    (void)Frame(0.05f);
    EXPECT_EQ(kv_rand(), nFirst);
    (void)Frame(0.05f);
    EXPECT_EQ(kv_rand(), nSecond);

    std::vector<int> first;
    for (int n = 0; n < 4; ++n) {
        // Each centre keeps 128 pixels from every edge: x lies in 128 to 896 and y in 128 to 640
        // on this 1024 x 768 buffer.
        EXPECT_GE(m_effect.GetSplashX(n), 128);
        EXPECT_LE(m_effect.GetSplashX(n), 1024 - 128);
        EXPECT_GE(m_effect.GetSplashY(n), 128);
        EXPECT_LE(m_effect.GetSplashY(n), 768 - 128);
        first.push_back(m_effect.GetSplashX(n));
        first.push_back(m_effect.GetSplashY(n));
    }
    (void)Frames({0.25f, 0.25f, 0.3f});
    // The two 0.25 s frames end the first phase and the hold, one phase per frame, and 0.3 s then
    // lies inside the fade. The restart is thus tried in the last phase, before the blood would
    // end by itself.
    ASSERT_EQ(m_effect.GetState(DAMAGEEFFECT_BLOOD), 4);
    m_effect.Trigger(DAMAGEEFFECT_BLOOD, 0);
    EXPECT_EQ(Frame(0.05f), 5u);  // the vignette is back
    EXPECT_EQ(m_effect.GetState(DAMAGEEFFECT_BLOOD), 1);
    std::vector<int> second;
    for (int n = 0; n < 4; ++n) {
        second.push_back(m_effect.GetSplashX(n));
        second.push_back(m_effect.GetSplashY(n));
    }
    // Compares all eight coordinates at once: a restart has to choose new places, not show the old
    // splashes again.
    EXPECT_NE(first, second);
    // The splashes are textured when the texture is there, else untextured: none here.
    EXPECT_EQ(m_pLog->TexturesAtDraw(m_pLog->DrawCount() - 1)[0], nullptr);
}

TEST_F(DamageEffectFixture, BandHeightsFollowTheScreenHeight) {
    int nTop = 0, nBottom = 0;
    CDamageEffect::GetBandEdges(768, 0.3f, &nTop, &nBottom);
    EXPECT_EQ(nTop, 22);      // 76 x 0.3
    EXPECT_EQ(nBottom, 746);  // 768 - 22
    CDamageEffect::GetBandEdges(768, 0.6f, &nTop, &nBottom);
    EXPECT_EQ(nTop, 45);      // 76 x 0.6
    EXPECT_EQ(nBottom, 724);  // 768 - 76 x 0.59
    CDamageEffect::GetBandEdges(768, 0.0f, &nTop, &nBottom);
    EXPECT_EQ(nTop, 0);
    EXPECT_EQ(nBottom, 768);
}

// Bands already out rest in state 2 at value 0. A further trigger outwards must not be taken as
// done: it starts again from the full 0.6 in state 4.
TEST_F(DamageEffectFixture, BandsTriggeredOutWhileOutSlideOutAgain) {
    m_effect.Trigger(DAMAGEEFFECT_BANDS, 1);
    (void)Frame(1.0f);
    ASSERT_EQ(m_effect.GetState(DAMAGEEFFECT_BANDS), 2);
    ASSERT_EQ(m_effect.GetValue(DAMAGEEFFECT_BANDS), 0.0f);
    m_effect.Trigger(DAMAGEEFFECT_BANDS, 1);
    EXPECT_EQ(m_effect.GetState(DAMAGEEFFECT_BANDS), 4);
    EXPECT_EQ(m_effect.GetValue(DAMAGEEFFECT_BANDS), 0.6f);
}

TEST_F(DamageEffectFixture, TheFadeGoesToBlackAndBackAndNeverTouchesTheLevelFlag) {
    // Runs with the flag at 0 and at 1, since a single value could not tell "left alone" from "set
    // to that same value".
    for (std::int16_t nLoaded : {std::int16_t{0}, std::int16_t{1}}) {
        SCOPED_TRACE(nLoaded);
        g_bLevelLoaded.store(nLoaded);
        (void)m_renderer.SetRenderState(D3DRS_FOGENABLE, FALSE);
        m_effect.Trigger(DAMAGEEFFECT_FADE, 0);
        (void)Frames({0.6f, 0.6f});
        EXPECT_EQ(m_effect.GetState(DAMAGEEFFECT_FADE), 4);  // black, and fading back
        EXPECT_EQ(m_effect.GetValue(DAMAGEEFFECT_FADE), 1.0f);
        EXPECT_EQ(g_bLevelLoaded.load(), nLoaded);
        // Fog was switched off before the trigger, so finding it on shows that the fade itself set
        // it on reaching black.
        EXPECT_EQ(DeviceRenderState(D3DRS_FOGENABLE), 1u);
        EXPECT_EQ(DeviceRenderState(D3DRS_FOGVERTEXMODE), static_cast<DWORD>(D3DFOG_LINEAR));
        EXPECT_EQ(DeviceRenderState(D3DRS_FOGTABLEMODE), static_cast<DWORD>(D3DFOG_NONE));
        EXPECT_EQ(DeviceRenderState(D3DRS_RANGEFOGENABLE), 0u);
        (void)Frames({0.6f, 0.6f});
        EXPECT_EQ(m_effect.GetState(DAMAGEEFFECT_FADE), 2);
        EXPECT_EQ(m_effect.GetState(DAMAGEEFFECT_BANDS), 1);  // the back fade brings the bands in
        EXPECT_EQ(g_bLevelLoaded.load(), nLoaded);
        // Without this the bands would still be running in the second pass, and the check that the
        // back fade starts them would hold even if it did not.
        m_effect.Stop(DAMAGEEFFECT_BANDS);
    }
}

// Nine half-second frames reach 4.5 of the intro's five seconds, and the 0.7 s frame passes the
// end at 5.2 s. The yaw turns ten degrees a second but only for the five seconds, so 30 + 50 = 80
// and not 82. The calls upward come in the ending frame alone, in a fixed order, and the two
// frames after it must add none.
TEST_F(DamageEffectFixture, TheRoundIntroTurnsTheCameraAndTellsTheRoomOnce) {
    CCamera camera;
    camera.m_fYaw = 30.0f;
    g_pCamera = &camera;
    m_renderer.m_d3dsdBackBuffer.Width = 800;
    m_renderer.m_d3dsdBackBuffer.Height = 600;
    damage_fakes::World& w = damage_fakes::Get();
    w.bSession = true;
    w.bLocalChar = true;
    m_effect.Trigger(DAMAGEEFFECT_INTRO, 0);
    size_t nBanners = 0;
    for (int i = 0; i < 9; ++i) {
        nBanners += Frame(0.5f);
        EXPECT_FALSE(g_bShowCrosshair);
        EXPECT_TRUE(w.calls.empty());
    }
    EXPECT_EQ(nBanners, 9u);
    EXPECT_EQ(Frame(0.7f), 0u);  // the end: no banner
    EXPECT_NEAR(camera.m_fYaw, 80.0f, 1e-3f);  // 50 degrees in five seconds, not more
    EXPECT_EQ(camera.m_fPitch, 10.0f);
    EXPECT_EQ(m_effect.GetState(DAMAGEEFFECT_INTRO), 0);
    EXPECT_EQ(w.calls, (Strings{"HideDebugConsole", "SetRoundState 2", "Command 402"}));
    (void)Frames({1.0f, 1.0f});
    EXPECT_EQ(w.calls.size(), 3u);

    float rect[4];
    // The banner is centred and scales with the screen from 400 x 100 at 1024 x 768. At 800 x 600
    // the width is 800 x 400 / 1024 = 312.5 and the left edge (800 - 312.5) / 2 = 243.75; the
    // height is 600 x 100 / 768 = 78.125.
    CDamageEffect::GetBannerRect(800.0f, 600.0f, rect);
    EXPECT_FLOAT_EQ(rect[0], 243.75f);
    EXPECT_FLOAT_EQ(rect[1], 260.9375f);
    EXPECT_FLOAT_EQ(rect[2], 312.5f);
    EXPECT_FLOAT_EQ(rect[3], 78.125f);
}

// After a game the level's data is gone, its name picture with it: an intro still running turns
// the camera and ends as before, but its banner draws nothing rather than a bare white sprite.
TEST_F(DamageEffectFixture, WithoutTheMapPictureTheIntroRunsButDrawsNoBanner) {
    CCamera camera;
    camera.m_fYaw = 0.0f;
    g_pCamera = &camera;
    damage_fakes::World& w = damage_fakes::Get();
    w.pMapName = nullptr;
    w.bSession = true;
    w.bLocalChar = true;
    m_effect.Trigger(DAMAGEEFFECT_INTRO, 0);
    // The state is checked along with the draws, so that an intro which stopped early for want of
    // a picture does not pass as one that merely draws nothing.
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(Frame(0.5f), 0u) << i;
        EXPECT_EQ(m_effect.GetState(DAMAGEEFFECT_INTRO), 1) << i;
    }
    EXPECT_EQ(Frame(0.7f), 0u);
    EXPECT_NEAR(camera.m_fYaw, 50.0f, 1e-3f);
    EXPECT_EQ(m_effect.GetState(DAMAGEEFFECT_INTRO), 0);
    EXPECT_EQ(w.calls, (Strings{"HideDebugConsole", "SetRoundState 2", "Command 402"}));
}

// What the end of the intro does depends on the soldier. One who is neither dead (move 3) nor
// riding (stance 3) gets the three calls. With no soldier, a pending round is closed instead: the
// flag is cleared, the blood cleared and the bands sent out, and the three calls are added only if
// a session exists. A dead or riding soldier gets neither.
TEST_F(DamageEffectFixture, TheRoundIntroEndsAPendingRoundWhatTheSoldierDoes) {
    struct Row {
        const char* szName;
        bool bSession, bLocalChar;
        int nMove, nStance;
        bool bPending;
        Strings calls;
        bool bBandsOut;
    };
    const Row rows[] = {
        {"soldier alive", true, true, 0, 0, false, {"HideDebugConsole", "SetRoundState 2", "Command 402"}, false},
        {"soldier dead", true, true, 3, 0, true, {}, false},
        {"soldier riding", true, true, 0, 3, false, {}, false},
        {"no soldier, round pending", true, false, 0, 0, true,
         {"HideDebugConsole", "SetRoundState 2", "Command 402"}, true},
        {"no soldier, nothing pending", true, false, 0, 0, false, {}, false},
        {"no session, round pending", false, false, 0, 0, true, {}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        damage_fakes::Reset();
        damage_fakes::World& w = damage_fakes::Get();
        w.bSession = row.bSession;
        w.bLocalChar = row.bLocalChar;
        w.nMove = row.nMove;
        w.nStance = row.nStance;
        g_bRoundIntroPending = row.bPending;
        for (int k = 0; k < DAMAGEEFFECT_KINDS; ++k) m_effect.Stop(k);
        // The blood is there to be cleared. A frame ends at most one of its three phases, so the
        // two frames below cannot finish it, and state 0 afterwards must come from the end of the
        // round.
        m_effect.Trigger(DAMAGEEFFECT_BLOOD, 0);
        m_effect.Trigger(DAMAGEEFFECT_INTRO, 0);
        (void)Frames({4.9f, 0.2f});
        EXPECT_EQ(w.calls, row.calls);
        EXPECT_EQ(m_effect.GetState(DAMAGEEFFECT_BANDS) == 4, row.bBandsOut);
        if (row.bBandsOut) {
            EXPECT_FALSE(g_bRoundIntroPending);
            EXPECT_EQ(m_effect.GetState(DAMAGEEFFECT_BLOOD), 0);
        }
    }
}

// With a round intro pending, the frame that brings the bands to their full 0.6 also starts the
// intro; one frame of 0.7 s is enough for that.
TEST_F(DamageEffectFixture, BandsComingInOpenThePendingIntro) {
    damage_fakes::Get().bSession = true;
    g_bRoundIntroPending = true;
    m_effect.Trigger(DAMAGEEFFECT_BANDS, 0);
    (void)Frame(0.7f);
    EXPECT_EQ(m_effect.GetState(DAMAGEEFFECT_INTRO), 1);
    // Not for a dead soldier.
    m_effect.Stop(DAMAGEEFFECT_INTRO);
    damage_fakes::Get().bLocalChar = true;
    damage_fakes::Get().nMove = 3;
    m_effect.Trigger(DAMAGEEFFECT_BANDS, 0);
    (void)Frame(0.7f);
    EXPECT_EQ(m_effect.GetState(DAMAGEEFFECT_INTRO), 0);
}

// The arrow's picture points up, so a hit from the front needs half a turn (cosine -1) and one
// from behind needs none. Hits with no usable horizontal direction, such as straight above, zero
// or NaN, count as from the front. The nearly parallel row guards the arc cosine, which gives NaN
// for an argument even slightly above 1.
TEST_F(DamageEffectFixture, TheHitArrowPointsTowardsTheHitAndNeverCarriesNaN) {
    const CVector3 vForward(0.0f, 0.0f, 1.0f);
    struct Row {
        const char* szName;
        CVector3 vHit;
        float fCos, fSin;  // of the turn
    };
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    const Row rows[] = {
        {"front", CVector3(0.0f, 0.0f, 1.0f), -1.0f, 0.0f},
        {"behind", CVector3(0.0f, 0.2f, -1.0f), 1.0f, 0.0f},
        {"straight above", CVector3(0.0f, 1.0f, 0.0f), -1.0f, 0.0f},
        {"zero", CVector3(0.0f, 0.0f, 0.0f), -1.0f, 0.0f},
        {"not a number", CVector3(fNaN, 0.0f, fNaN), -1.0f, 0.0f},
        {"nearly the view, rounded past one", CVector3(1e-8f, 0.0f, 1.0f), -1.0f, 0.0f},
        {"right", CVector3(1.0f, 0.0f, 0.0f), 0.0f, 1.0f},
        {"left", CVector3(-1.0f, 0.0f, 0.0f), 0.0f, -1.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        const float fAngle = CDamageEffect::GetHitArrowAngle(vForward, row.vHit);
        ASSERT_TRUE(std::isfinite(fAngle));
        EXPECT_NEAR(std::cos(fAngle), row.fCos, 1e-3f);
        // Only the size of the sine is compared here. The product after the loop then requires
        // left and right to have opposite signs, without fixing which one is positive.
        EXPECT_NEAR(std::abs(std::sin(fAngle)), std::abs(row.fSin), 1e-3f);
    }
    // Left and right turn opposite ways.
    EXPECT_LT(std::sin(CDamageEffect::GetHitArrowAngle(vForward, CVector3(1.0f, 0.0f, 0.0f))) *
                  std::sin(CDamageEffect::GetHitArrowAngle(vForward, CVector3(-1.0f, 0.0f, 0.0f))),
              0.0f);
    EXPECT_EQ(CDamageEffect::GetHitArrowColour(1.0f, true), 0xFFFF0000u);
    EXPECT_EQ(CDamageEffect::GetHitArrowColour(1.0f, false), 0xFFFFFFFFu);
    // Alpha alone follows the remaining strength: at 0.05 it has already reached zero while the
    // red stays full. The flag chooses red or white.
    EXPECT_EQ(CDamageEffect::GetHitArrowColour(0.05f, true), 0x00FF0000u);

    m_effect.ShowHitDirection(0.0f, 1.0f, 0.0f);
    ASSERT_EQ(Frame(0.5f), 1u);
    EXPECT_EQ(m_pLog->StateAtDraw(m_pLog->DrawCount() - 1).state.rs[D3DRS_CULLMODE],
              static_cast<DWORD>(D3DCULL_NONE));
    EXPECT_EQ(Frame(0.6f), 0u);
    EXPECT_EQ(m_effect.GetState(DAMAGEEFFECT_HITDIRECTION), 0);
}

// The main window's key handler as a recorder of the key presses it is sent.
std::vector<WPARAM> g_damageKeyPresses;
// Writes 99 straight into the fake, not through SetRoundStateValue, so the change leaves no entry
// in calls. The "SetRoundStateValue 7" that the rows expect is therefore the effect putting back
// the value it had saved before the key.
LRESULT DamageKeyProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    if (nMsg == WM_KEYDOWN) {
        g_damageKeyPresses.push_back(wParam);
        damage_fakes::Get().nRoundStateValue = 99;  // the handler changes the round-state value
        return 0;
    }
    return DefWindowProcA(hWnd, nMsg, wParam, lParam);
}

// Six seconds after a death the timer either opens the respawn screens or, on channel type 1 with
// game mode 0, moves the player to watching by sending a key to the main window: F1 for team 0, F2
// for team 1. This is why a real window has to stand in g_hMainWnd. The test pumps no messages, so
// the key must reach the handler during Render itself.
TEST_F(DamageEffectFixture, TheDeathTimerOpensTheRespawnScreensOnlyForAStillDeadSoldier) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = &DamageKeyProc;
    wc.lpszClassName = "KvDamageKeyTest";
    (void)RegisterClassA(&wc);
    g_hMainWnd = CreateWindowExA(0, wc.lpszClassName, wc.lpszClassName, WS_POPUP, 0, 0, 8, 8, nullptr, nullptr,
                                 nullptr, nullptr);
    ASSERT_NE(g_hMainWnd, nullptr);

    struct Row {
        const char* szName;
        bool bLocalChar;
        int nMove;
        bool bGridVisible;
        int nRespawn;
        std::int16_t nLoaded;
        int nChannel, nMode, nTeam;
        bool bWatchBlocked;
        Strings calls;
        std::vector<WPARAM> keys;
        bool bIntroStopped;
    };
    const Row rows[] = {
        {"dead soldier", true, 3, false, 0, 1, 0, 0, 0, false,
         {"RebuildPreview", "ShowRespawnScreens 16 55"}, {}, true},
        {"alive again", true, 0, false, 0, 1, 0, 0, 0, false, {}, {}, false},
        {"no soldier", false, 3, false, 0, 1, 0, 0, 0, false, {}, {}, false},
        {"grid already open", true, 3, true, 0, 1, 0, 0, 0, false, {}, {}, false},
        {"respawn value negative", true, 3, false, -1, 1, 0, 0, 0, false, {}, {}, false},
        {"no level", true, 3, false, 0, 0, 0, 0, 0, false, {}, {}, false},
        {"watching, team 0", true, 3, false, 0, 1, 1, 0, 0, false,
         {"StopLoopSound", "StopLoopingSamples", "HideScoreBoard", "SetWatchFlag", "SetRoundStateValue 7"},
         {static_cast<WPARAM>(VK_F1)}, false},
        {"watching, team 1", true, 3, false, 0, 1, 1, 0, 1, false,
         {"StopLoopSound", "StopLoopingSamples", "HideScoreBoard", "SetWatchFlag", "SetRoundStateValue 7"},
         {static_cast<WPARAM>(VK_F2)}, false},
        {"watching blocked", true, 3, false, 0, 1, 1, 0, 0, true,
         {"StopLoopSound", "StopLoopingSamples", "HideScoreBoard"}, {}, false},
        {"game mode 1", true, 3, false, 0, 1, 1, 1, 0, false, {}, {}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        damage_fakes::Reset();
        g_damageKeyPresses.clear();
        damage_fakes::World& w = damage_fakes::Get();
        w.bLocalChar = row.bLocalChar;
        w.nMove = row.nMove;
        w.bEquipGridVisible = row.bGridVisible;
        w.nRespawnValue = row.nRespawn;
        w.nChannelType = row.nChannel;
        w.nGameMode = row.nMode;
        w.nTeam = row.nTeam;
        w.bWatchBlocked = row.bWatchBlocked;
        w.bSession = true;
        // Differs both from the fake's default 0 and from the handler's 99, so finding 7 at the
        // end proves that the value was restored.
        w.nRoundStateValue = 7;
        g_bLevelLoaded.store(row.nLoaded);
        for (int k = 0; k < DAMAGEEFFECT_KINDS; ++k) m_effect.Stop(k);
        m_effect.Trigger(DAMAGEEFFECT_DEATHTIMER, 0);
        (void)Frame(5.9f);
        // At 5.9 s nothing may have gone upward yet; the 0.2 s frame below then passes the
        // six-second mark.
        EXPECT_TRUE(w.calls.empty());
        m_effect.Trigger(DAMAGEEFFECT_INTRO, 0);
        m_effect.Stop(DAMAGEEFFECT_INTRO);
        m_effect.Trigger(DAMAGEEFFECT_INTRO, 0);
        // Run only the timer's last frame with the intro waiting: a long frame would end the intro.
        (void)Frame(0.2f);
        // The timer finishes in every row, even where it opens nothing, so it does not wait for a
        // soldier who is alive again or for a level.
        EXPECT_EQ(m_effect.GetState(DAMAGEEFFECT_DEATHTIMER), 2);
        EXPECT_EQ(w.calls, row.calls);
        EXPECT_EQ(g_damageKeyPresses, row.keys);
        EXPECT_EQ(m_effect.GetState(DAMAGEEFFECT_INTRO) == 0, row.bIntroStopped);
        if (!row.keys.empty()) {
            EXPECT_EQ(w.nRoundStateValue, 7);
        }
    }
    (void)DestroyWindow(g_hMainWnd);
    g_hMainWnd = nullptr;
}

// The count is in slots, not in kinds. The first two slots are the blood's state and value, the
// third the flash's state, the fourth the flash's value. A count of 3 therefore stops the flash
// but leaves its value standing. Zero and negative counts clear nothing, and a count beyond the
// end clears everything and stops there.
TEST_F(DamageEffectFixture, ClearValuesZeroesTheSlotsInTheirOrder) {
    struct Row {
        int nCount;
        std::vector<int> cleared;  // kinds whose state and value become 0
        std::vector<int> stateOnly;  // kinds whose state alone becomes 0
    };
    const Row rows[] = {
        {4, {DAMAGEEFFECT_BLOOD, DAMAGEEFFECT_FLASH}, {}},
        {2, {DAMAGEEFFECT_BLOOD}, {}},
        {3, {DAMAGEEFFECT_BLOOD}, {DAMAGEEFFECT_FLASH}},
        {0, {}, {}},
        {-5, {}, {}},
        {99, {0, 1, 2, 3, 4, 5, 6}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.nCount);
        for (int k = 0; k <= DAMAGEEFFECT_INTRO; ++k) m_effect.Trigger(k, 0);
        m_effect.Trigger(DAMAGEEFFECT_DEATHTIMER, 0);
        m_effect.ShowHitDirection(0.0f, 0.0f, 1.0f);
        (void)Frame(0.05f);
        // Taken after the frame and just before the call, so that slots beyond the count can be
        // compared exactly with what they held.
        std::vector<float> values;
        for (int k = 0; k < DAMAGEEFFECT_KINDS; ++k) values.push_back(m_effect.GetValue(k));
        m_effect.ClearValues(row.nCount);
        for (int k = 0; k < DAMAGEEFFECT_KINDS; ++k) {
            const bool bCleared = std::find(row.cleared.begin(), row.cleared.end(), k) != row.cleared.end();
            const bool bStateOnly = std::find(row.stateOnly.begin(), row.stateOnly.end(), k) != row.stateOnly.end();
            EXPECT_EQ(m_effect.GetState(k) == 0, bCleared || bStateOnly) << k;
            EXPECT_EQ(m_effect.GetValue(k), bCleared ? 0.0f : values[static_cast<size_t>(k)]) << k;
        }
    }
}

// The flag set here is the one that lets the bands, once fully in, open the round intro.
TEST_F(DamageEffectFixture, MarkResetMakesTheRoundIntroPending) {
    g_bRoundIntroPending = false;
    m_effect.MarkReset();
    EXPECT_TRUE(g_bRoundIntroPending);
}

}  // namespace
