// The camera on the local and the watched soldier with a real camera (its mouse read through a
// window the test moves the mouse over): the eye's height and spring, the lean, the head bob and
// the under-water sway, the aim ray and the eye behind it, the view kick's return, and views that
// would not be finite. The wall clip runs on the regression scene (SoldierRayTraceTest).
#include <cmath>
#include <limits>

#include "engine/camera/Camera.h"
#include "engine/services/GameGlobals.h"
#include "game/leveldata/LevelFlags.h"
#include "soldier/chars/LocalSoldier.h"
#include "soldier/chars/tests/SoldierKeyWindow.h"
#include "soldier/chars/tests/control/SoldierMoveStandIn.h"
#include "soldier/chars/tests/SoldierTestSupport.h"
#include "soldier/services/LocalControlValues.h"
#include "soldier/services/fakes/SoldierServicesFake.h"

namespace {

constexpr float kPi = 3.14159265f;

void ExpectNear(const CVector3& a, const CVector3& b, float fTolerance, const char* szWhat) {
    EXPECT_NEAR(a.x, b.x, fTolerance) << szWhat;
    EXPECT_NEAR(a.y, b.y, fTolerance) << szWhat;
    EXPECT_NEAR(a.z, b.z, fTolerance) << szWhat;
}

class SoldierCamera : public soldier_test::SoldierFixture {
protected:
    void SetUp() override {
        SoldierFixture::SetUp();
        soldier_fake::Reset();
        soldier_move_test::Reset();
        m_pSavedCamera = g_pCamera;
        g_pCamera = &m_camera;
        g_fHeadBobPhase = 0.0f;
        g_fWaterSwayPhase = 0.0f;
        g_fKickPitch = g_fKickLeft = g_fKickRecovery = 0.0f;
        g_bUnderWater = 0;
        ASSERT_TRUE(m_keys.Open("KvSoldierCameraTest"));
    }
    void TearDown() override {
        m_camera.ReleaseInput();
        m_keys.Close();
        g_pCamera = m_pSavedCamera;
        g_fHeadBobPhase = 0.0f;
        g_fWaterSwayPhase = 0.0f;
        g_fKickPitch = g_fKickLeft = g_fKickRecovery = 0.0f;
        g_bUnderWater = 0;
        soldier_move_test::Reset();
        soldier_fake::Reset();
        SoldierFixture::TearDown();
    }
    // A soldier standing still at (100, 0, 200) in first-person view, its eye settled at 32; the
    // camera level, looking along +z.
    CChar& Standing() {
        CChar& s = Build();
        s.m_nView = CChar::kViewFirstPerson;
        s.m_vPos = s.m_vPrevPos = CVector3(100.0f, 0.0f, 200.0f);
        s.m_fEyeHeight = 32.0f;
        m_camera.m_fPitch = 0.0f;
        m_camera.m_fYaw = 0.0f;
        m_camera.Orbit(0.0f, 0.0f, nullptr);
        return s;
    }
    // The camera reads the mouse of the test window, each reading at once (no smoothing).
    void MouseOnWindow() {
        ASSERT_EQ(m_camera.Create(nullptr, m_keys.Handle()), S_OK);
        m_camera.m_fSmoothing = 0.0f;
    }
    // The camera's look: eye, look-at point, up and direction.
    struct Look {
        CVector3 vEye, vTarget, vUp, vDirection;
    };
    Look Seen() const { return {m_camera.m_vEye, m_camera.m_vTarget, m_camera.m_vUp, m_camera.m_vDirection}; }
    void ExpectSeen(const Look& look, const char* szWhat) const {
        ExpectNear(m_camera.m_vEye, look.vEye, 1e-5f, szWhat);
        ExpectNear(m_camera.m_vTarget, look.vTarget, 1e-5f, szWhat);
        ExpectNear(m_camera.m_vUp, look.vUp, 1e-5f, szWhat);
        ExpectNear(m_camera.m_vDirection, look.vDirection, 1e-5f, szWhat);
    }

    soldier_test::SoldierKeyWindow m_keys;
    CCamera m_camera;
    CCamera* m_pSavedCamera = nullptr;
};

TEST_F(SoldierCamera, TheEyeEasesTowardsItsStanceAtRateEight) {
    struct Case {
        std::int16_t nStance;
        float fTarget;
        bool bEases;
    };
    const Case cases[] = {{CChar::kStanceStand, 32.0f, true},  {CChar::kStanceCrouch, 22.4f, true},
                          {CChar::kStanceProne, 8.8f, true},   {CChar::kStanceSwim, 32.0f, true},
                          {CChar::kStanceLadder, 0.0f, false}, {CChar::kStanceRiding, 0.0f, false}};
    g_fFrameTime = 0.01f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nStance);
        CChar& s = Standing();
        s.m_nStance = c.nStance;
        s.m_fEyeHeight = 20.0f;
        CVector3 vAnchor;
        float fTarget = -1.0f;
        ComputeEyeAnchor(&vAnchor, &s, &fTarget);
        EXPECT_NEAR(fTarget, c.fTarget, 1e-5f);
        const float fExpected = c.bEases ? 20.0f + 0.08f * (c.fTarget - 20.0f) : 20.0f;
        EXPECT_NEAR(s.m_fEyeHeight, fExpected, 1e-4f);
        ExpectNear(vAnchor, CVector3(100.0f, fExpected, 200.0f), 1e-4f, "the anchor over the feet");
    }
    // Standing up from prone: every frame closes 8 x dt of the gap, so a second leaves e^-8 of it.
    CChar& s = Standing();
    s.m_fEyeHeight = 8.8f;
    float fGap = 32.0f - 8.8f;
    for (int i = 0; i < 100; ++i) {
        CVector3 vAnchor;
        ComputeEyeAnchor(&vAnchor, &s, nullptr);
        const float fNewGap = 32.0f - s.m_fEyeHeight;
        ASSERT_NEAR(fNewGap, fGap * 0.92f, 1e-4f) << i;
        fGap = fNewGap;
    }
    EXPECT_LT(fGap, 23.2f * std::exp(-8.0f));
    EXPECT_GT(fGap, 0.0f);

    // Frames of an eighth of a second or longer (a loaded machine, a hitch) land the eye on its
    // height and never carry it past.
    for (const float fFrameTime : {0.125f, 0.2f, 0.5f}) {
        SCOPED_TRACE(fFrameTime);
        g_fFrameTime = fFrameTime;
        CChar& slow = Standing();
        slow.m_fEyeHeight = 8.8f;
        float fLast = slow.m_fEyeHeight;
        for (int i = 0; i < 4; ++i) {
            CVector3 vAnchor;
            ComputeEyeAnchor(&vAnchor, &slow, nullptr);
            EXPECT_GE(slow.m_fEyeHeight, fLast) << i;
            EXPECT_LE(slow.m_fEyeHeight, 32.0f) << i;
            fLast = slow.m_fEyeHeight;
        }
        EXPECT_NEAR(fLast, 32.0f, 1e-4f);
    }
}

TEST_F(SoldierCamera, AHeightChangeSpringsTheEyeWithAFlipEveryFrame) {
    struct Case {
        const char* szName;
        float fDrop;  // how far the feet went down in the first frame (negative: up)
        float fFrameTime;
        float fDips[3];  // the eye's offset in the first three frames
    };
    const Case cases[] = {
        {"a drop of 10", 10.0f, 0.0f, {0.8f, -0.16f, 0.032f}},
        {"a drop of 10 with the frame's decay", 10.0f, 0.02f, {0.72f, -0.1296f, 0.023328f}},
        {"a drop of 20 is held at -5", 20.0f, 0.0f, {1.0f, -0.2f, 0.04f}},
        {"a rise of 5", -5.0f, 0.0f, {-0.2f, 0.04f, -0.008f}},
        {"a rise of 20 is held at 2", -20.0f, 0.0f, {-0.4f, 0.08f, -0.016f}},
        {"a decay past zero stops it", 10.0f, 0.25f, {0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        CChar& s = Standing();
        g_fFrameTime = c.fFrameTime;
        s.m_vPrevPos.y = s.m_vPos.y + c.fDrop;
        for (int i = 0; i < 3; ++i) {
            CVector3 vAnchor;
            ComputeEyeAnchor(&vAnchor, &s, nullptr);
            EXPECT_NEAR(vAnchor.y - s.m_fEyeHeight, c.fDips[i], 1e-5f) << "frame " << i;
            s.m_vPrevPos = s.m_vPos;
        }
    }
}

TEST_F(SoldierCamera, TheLeanTiltsTheFirstPersonViewAboutAPivotBelowTheHead) {
    struct Case {
        const char* szName;
        std::int16_t nView;
        float fLean;
        bool bTilts;
    };
    const Case cases[] = {
        {"a quarter turn", CChar::kViewFirstPerson, 90.0f, true},
        {"third person", CChar::kViewThirdPerson, 90.0f, false},
        {"a lean of 0.001", CChar::kViewFirstPerson, -0.001f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        CChar& s = Standing();
        s.m_nView = c.nView;
        s.m_fLean = c.fLean;
        m_camera.m_vEye = CVector3(0.0f, 32.0f, 0.0f);
        m_camera.m_vTarget = CVector3(0.0f, 32.0f, 10.0f);
        m_camera.m_vUp = CVector3(0.0f, 1.0f, 0.0f);
        const Look before = Seen();
        ApplyLeanToCamera(&s, 32.0f);
        if (!c.bTilts) {
            ExpectSeen(before, "untouched");
            continue;
        }
        // The pivot lies 16 below the look-at point; a quarter turn about the view axis (+z).
        ExpectNear(m_camera.m_vEye, CVector3(16.0f, 16.0f, 0.0f), 1e-4f, "eye");
        ExpectNear(m_camera.m_vTarget, CVector3(16.0f, 16.0f, 10.0f), 1e-4f, "look-at");
        ExpectNear(m_camera.m_vUp, CVector3(1.0f, 0.0f, 0.0f), 1e-5f, "up");
    }
}

TEST_F(SoldierCamera, TheBobRunsOutAtItsMiddleOrItsEndAndSwaysTheLookAtOnly) {
    struct Case {
        const char* szName;
        float fPhase;
        std::int16_t nMove, bSprint;
        int nFrames;
        float fEndPhase;
        float fSide;  // the look-at point's offset to the right after the last frame
    };
    // Frames of 1/8 s; the offset to the right at a quarter is the side amplitude.
    const Case cases[] = {
        {"walking", 0.125f, CChar::kMoveMoving, 0, 1, 0.25f, 0.01f},
        {"sprinting", 0.0625f, CChar::kMoveMoving, 1, 1, 0.25f, 0.028f},
        {"walking wraps", 0.875f, CChar::kMoveMoving, 0, 1, 0.0f, 0.0f},
        {"stopping early in the stride", 0.25f, CChar::kMoveStill, 0, 3, 0.5f, 0.0f},
        {"stopping late in the stride", 0.75f, CChar::kMoveStill, 0, 3, 0.0f, 0.0f},
        {"standing", 0.0f, CChar::kMoveStill, 0, 2, 0.0f, 0.0f},
        {"standing at the middle", 0.5f, CChar::kMoveStill, 0, 2, 0.5f, 0.0f},
    };
    g_fFrameTime = 0.125f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        CChar& s = Standing();
        s.m_nMove = c.nMove;
        s.m_bSprint = c.bSprint;
        g_fHeadBobPhase = c.fPhase;
        m_camera.m_vEye = CVector3(0.0f, 32.0f, 0.0f);
        m_camera.m_vUp = CVector3(0.0f, 1.0f, 0.0f);
        for (int i = 0; i < c.nFrames; ++i) {
            m_camera.m_vTarget = CVector3(0.0f, 32.0f, 10.0f);
            ApplyHeadBob(&s);
        }
        EXPECT_FLOAT_EQ(g_fHeadBobPhase, c.fEndPhase);
        // Looking along +z with y up, the right is -x.
        EXPECT_NEAR(m_camera.m_vTarget.x, -c.fSide, 1e-6f);
        EXPECT_NEAR(m_camera.m_vTarget.y, 32.0f, 1e-6f);
        ExpectNear(m_camera.m_vEye, CVector3(0.0f, 32.0f, 0.0f), 0.0f, "the eye stays");
    }
    // Under water the up vector sways about the view instead, and the bob stands.
    CChar& s = Standing();
    s.m_nMove = CChar::kMoveMoving;
    g_bUnderWater = 1;
    g_fHeadBobPhase = 0.125f;
    g_fFrameTime = 0.625f;  // a fifth of it: an eighth of the sway
    m_camera.m_vEye = CVector3(0.0f, 32.0f, 0.0f);
    m_camera.m_vTarget = CVector3(0.0f, 32.0f, 10.0f);
    ApplyHeadBob(&s);
    EXPECT_FLOAT_EQ(g_fWaterSwayPhase, 0.125f);
    EXPECT_FLOAT_EQ(g_fHeadBobPhase, 0.125f);
    const float fDegrees = std::cos(kPi / 4.0f) * 5.0f;
    EXPECT_NEAR(std::fabs(m_camera.m_vUp.x), std::sin(fDegrees * kPi / 180.0f), 1e-5f);
    EXPECT_NEAR(m_camera.m_vUp.y, std::cos(fDegrees * kPi / 180.0f), 1e-5f);
    ExpectNear(m_camera.m_vTarget, CVector3(0.0f, 32.0f, 10.0f), 0.0f, "the look-at point stays");
}

TEST_F(SoldierCamera, TheAimRayLiesOneAndTwoUnitsAheadOfTheLookAtPointAndTheEyeBehindIt) {
    struct Case {
        const char* szName;
        std::int16_t nView;
        float fDistance;  // the orbit distance before the step
        float fSetBack;   // the eye's distance behind the aim ray's rear point
    };
    const Case cases[] = {{"first person", CChar::kViewFirstPerson, 10.0f, 2.8f},
                          {"third person", CChar::kViewThirdPerson, 50.0f, 50.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        CChar& s = Standing();
        s.m_nView = c.nView;
        m_camera.m_fDistance = c.fDistance;
        g_fFieldOfView = 45.0f;
        soldier_move_test::Reset();
        EXPECT_EQ(UpdateLocalCharCamera(&s), 1);
        EXPECT_EQ(soldier_move_test::Wishes().size(), 1u) << "the control ran";
        // The head at (100, 32, 200); the orbit centre 3 behind it along the view (+z).
        ExpectNear(s.m_vAimEnd, CVector3(100.0f, 32.0f, 198.0f), 1e-4f, "rear point");
        ExpectNear(s.m_vAimStart, CVector3(100.0f, 32.0f, 199.0f), 1e-4f, "front point");
        ExpectNear(m_camera.m_vTarget, s.m_vAimEnd, 1e-5f, "look-at");
        ExpectNear(m_camera.m_vEye, CVector3(100.0f, 32.0f, 198.0f - c.fSetBack), 1e-4f, "eye");
        ExpectNear(m_camera.m_vDirection, CVector3(0.0f, 0.0f, 1.0f), 1e-5f, "direction");
        EXPECT_FLOAT_EQ(m_camera.GetEyeBack(), c.fSetBack);
        EXPECT_NEAR(m_camera.m_fFov, 45.0f * kPi / 180.0f, 1e-5f);
        EXPECT_FLOAT_EQ(s.m_fYaw, 180.0f);
    }
    EXPECT_EQ(UpdateLocalCharCamera(nullptr), -1);
    EXPECT_EQ(UpdateWatchedCharCamera(nullptr), -1);
}

TEST_F(SoldierCamera, OnlyTheLastKickReturnsAndThePitchNeverKeepsTheOffset) {
    CChar& s = Standing();
    g_fFrameTime = 0.05f;
    // Two quick shots of kick 1 with a return of 10 degrees per second.
    g_fKickPitch = -2.0f;
    g_fKickLeft = -1.0f;
    g_fKickRecovery = 10.0f;
    const float fOffsets[] = {-2.0f, -1.5f, -1.0f, -1.0f};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(UpdateLocalCharCamera(&s), 1);
        // The frame's view looks up by the offset; the camera's own pitch is back at 0.
        EXPECT_NEAR(m_camera.m_vDirection.y, std::sin(-fOffsets[i] * kPi / 180.0f), 1e-5f);
        EXPECT_FLOAT_EQ(m_camera.m_fPitch, 0.0f);
        EXPECT_FLOAT_EQ(s.m_fPitch, fOffsets[i]) << "the soldier aims with the kick";
    }
    EXPECT_FLOAT_EQ(g_fKickPitch, -1.0f);
    EXPECT_FLOAT_EQ(g_fKickLeft, 0.0f);
    // A kick upwards returns downwards and stops at what it left.
    g_fKickPitch = 3.0f;
    g_fKickLeft = 1.0f;
    EXPECT_FLOAT_EQ(ApplyViewKick(), 3.0f);
    EXPECT_FLOAT_EQ(g_fKickPitch, 2.5f);
    EXPECT_FLOAT_EQ(m_camera.m_fPitch, 3.0f);
}

TEST_F(SoldierCamera, AWatchedSoldiersAimTurnsTheViewUnlessItIsDead) {
    MouseOnWindow();
    CChar& s = Standing();
    s.m_Smooth.m_vAim = CVector3(10.0f, 90.0f, 1.0f);  // 10 degrees up, heading 90
    m_keys.MouseMove(100, 0);
    ASSERT_EQ(UpdateWatchedCharCamera(&s), 1);
    EXPECT_FLOAT_EQ(m_camera.m_fPitch, -10.0f);
    EXPECT_FLOAT_EQ(m_camera.m_fYaw, -90.0f);
    EXPECT_NEAR(m_camera.m_vDirection.y, std::sin(10.0f * kPi / 180.0f), 1e-5f);
    ExpectNear(s.m_vAimStart.Subtract(s.m_vAimEnd), m_camera.m_vDirection, 1e-5f, "the aim follows the view");
    EXPECT_FLOAT_EQ(m_camera.GetEyeBack(), 2.8f);
    // Lying down, the watched eye sits closer.
    s.m_nStance = CChar::kStanceProne;
    ASSERT_EQ(UpdateWatchedCharCamera(&s), 1);
    EXPECT_FLOAT_EQ(m_camera.GetEyeBack(), 1.0f);

    // Dead, the mouse turns the view and the aim is left alone.
    s.m_nMove = CChar::kMoveDead;
    s.m_nStance = CChar::kStanceStand;
    const CVector3 vAimEnd = s.m_vAimEnd;
    m_keys.MouseMove(100, 0);
    ASSERT_EQ(UpdateWatchedCharCamera(&s), 1);
    EXPECT_NEAR(m_camera.m_fYaw, -90.0f - 100.0f * m_camera.m_fYawSensitivity, 1e-3f);
    EXPECT_FLOAT_EQ(m_camera.m_fPitch, -10.0f);
    ExpectNear(s.m_vAimEnd, vAimEnd, 0.0f, "aim");
}

TEST_F(SoldierCamera, AViewThatWouldNotBeFiniteKeepsTheLastOne) {
    const float fNan = std::numeric_limits<float>::quiet_NaN();
    const float fInf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* szName;
        bool bWatched;
        CVector3 vAim;  // the watched soldier's smoothed aim
        float fPosX;
    };
    const Case cases[] = {
        {"a watched aim of NaN", true, CVector3(fNan, 90.0f, 1.0f), 100.0f},
        {"a watched heading of infinity", true, CVector3(0.0f, fInf, 1.0f), 100.0f},
        {"a local soldier at NaN", false, CVector3(), fNan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        CChar& s = Standing();
        ASSERT_EQ(UpdateLocalCharCamera(&s), 1);
        const Look before = Seen();
        const CVector3 vAimStart = s.m_vAimStart;
        s.m_Smooth.m_vAim = c.vAim;
        s.m_vPos.x = c.fPosX;
        ASSERT_EQ(c.bWatched ? UpdateWatchedCharCamera(&s) : UpdateLocalCharCamera(&s), 1);
        ExpectSeen(before, "the last view");
        EXPECT_TRUE(std::isfinite(m_camera.m_fPitch) && std::isfinite(m_camera.m_fYaw));
        ExpectNear(s.m_vAimStart, vAimStart, 0.0f, "the last aim");
    }
}

}  // namespace
