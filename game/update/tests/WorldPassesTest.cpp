// The world passes on recording owners: occluders chosen and ordered, the soldiers' updates in slot
// order and the view transition, the crosshair spread and the lock-on of guided weapons.
#include "game/update/tests/UpdateTestSupport.h"

#include <kv/testing/SdlEventInjector.h>
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>
#include <kv/win32/Window.h>

#include <gtest/gtest.h>

#include "engine/services/GameGlobals.h"
#include "game/app/GameAppGlobals.h"
#include "game/app/UpdatePasses.h"
#include "game/leveldata/LevelFlags.h"
#include "game/update/WorldPasses.h"
#include "game/world/LevelContainers.h"
#include "models/char/tests/CharTestSupport.h"
#include "soldier/chars/models/CharModel.h"
#include "soldier/chars/fakes/CharCallsFake.h"
#include "soldier/chars/SoldierList.h"

namespace {

using Calls = std::vector<std::string>;

// A quad in the plane z = fZ around (fX, 0), facing the camera at the origin (normal -z) or away.
Occlusion Quad(float fX, float fZ, float fHalf, bool bFacingCamera) {
    Occlusion o;
    o.corners[0] = CVector3(fX - fHalf, fHalf, fZ);
    o.corners[1] = CVector3(fX - fHalf, -fHalf, fZ);
    o.corners[2] = CVector3(fX + fHalf, -fHalf, fZ);
    o.corners[3] = CVector3(fX + fHalf, fHalf, fZ);
    o.normal = CVector3(0.0f, 0.0f, bFacingCamera ? -1.0f : 1.0f);
    o.distance = -o.normal.Dot(o.corners[0]);
    o.backDistance = -o.distance;
    return o;
}

class WorldPassesTest : public UpdateTest {
protected:
    void SetUp() override {
        UpdateTest::SetUp();
        // The camera at the origin looking along +z, 90 degrees each way, far plane at 1000.
        m_camera.m_vEye = CVector3(0.0f, 0.0f, 0.0f);
        m_camera.m_vTarget = CVector3(0.0f, 0.0f, 1.0f);
        m_app.m_matView.SetLookAt(m_camera.m_vEye, m_camera.m_vTarget, CVector3(0.0f, 1.0f, 0.0f));
        m_app.m_matProj.SetPerspectiveFov(1.5707964f, 1.0f, 1.0f, 1000.0f);
        m_app.m_d3dsdBackBuffer.Width = 800;
        m_app.m_d3dsdBackBuffer.Height = 800;
        g_Frustum.Build(m_app.m_matView, m_app.m_matProj);
    }
    void TearDown() override {
        g_Occlusions.clear();
        g_VisibleOccluders.clear();
        UpdateTest::TearDown();
    }
};

TEST_F(WorldPassesTest, OccludersAreCulledSortedNestedOnesDroppedAndTurnedToTheirFarSide) {
    SetLevelLoaded(true);
    app_fake::Get().bSceneTree = true;
    Occlusion front = Quad(0.0f, 10.0f, 5.0f, true);    // faces the camera: its plane is turned
    Occlusion nested = Quad(0.0f, 20.0f, 2.0f, true);   // hidden behind front
    Occlusion behind = Quad(0.0f, -10.0f, 5.0f, true);  // behind the camera
    Occlusion aside = Quad(25.0f, 30.0f, 2.0f, true);   // beside front's shadow
    Occlusion near = Quad(-3.0f, 5.0f, 1.0f, false);    // faces away: its plane as stored
    g_Occlusions = {&front, &nested, &behind, &aside, &near};
    Update::UpdateOcclusion();
    EXPECT_EQ(g_VisibleOccluders, (std::vector<Occlusion*>{&near, &front, &aside}));
    EXPECT_EQ(app_fake::CallsStartingWith("AddSceneOccluder"),
              (Calls{"AddSceneOccluder 0.00 0.00 1.00 -5.00", "AddSceneOccluder 0.00 0.00 1.00 -10.00",
                     "AddSceneOccluder 0.00 0.00 1.00 -30.00"}));
    // The occluder frustums hold what lies behind their quads, and nothing in front or beside.
    ASSERT_EQ(g_OccluderFrustums.size(), 3u);
    EXPECT_TRUE(g_OccluderFrustums[1].ContainsPoint(CVector3(0.0f, 0.0f, 50.0f)));
    EXPECT_FALSE(g_OccluderFrustums[1].ContainsPoint(CVector3(0.0f, 0.0f, 8.0f)));
    EXPECT_FALSE(g_OccluderFrustums[1].ContainsPoint(CVector3(40.0f, 0.0f, 50.0f)));
    EXPECT_EQ(app_fake::Calls().front(), "ClearSceneOccluders");

    // Without a level or a scene tree the pass leaves the lists alone.
    SetLevelLoaded(false);
    app_fake::ClearCalls();
    Update::UpdateOcclusion();
    EXPECT_TRUE(app_fake::Calls().empty());
    EXPECT_EQ(g_VisibleOccluders.size(), 3u);
}

TEST_F(WorldPassesTest, TheViewTransitionWidensTo40Or50AndNarrowsTo3ThenFirstPerson) {
    CChar* pChar = app_fake::NewChar(0);
    CChar* p = pChar;
    g_pLocalChar = pChar;
    g_fFrameTime = 0.01f;
    m_camera.m_fDistance = 3.0f;
    m_app.m_nViewTransition = 0;
    int nFrames = 0;
    while (m_app.m_nViewTransition != -1 && nFrames < 1000) {
        Update::UpdateChar();
        ++nFrames;
    }
    EXPECT_EQ(nFrames, 18);  // 3 + 210 x 0.18 passes 40
    EXPECT_EQ(m_camera.m_fDistance, 40.0f);

    p->m_nView = 1;
    m_app.m_nViewTransition = 1;
    nFrames = 0;
    while (m_app.m_nViewTransition != -1 && nFrames < 1000) {
        Update::UpdateChar();
        ++nFrames;
    }
    EXPECT_EQ(nFrames, 10);  // under a tenth of a second
    EXPECT_EQ(m_camera.m_fDistance, 3.0f);
    EXPECT_EQ(p->m_nView, 0);

    p->m_nMove = 3;  // dead: widening ends at 50, narrowing does not run
    m_app.m_nViewTransition = 0;
    for (int i = 0; i < 100; ++i) Update::UpdateChar();
    EXPECT_EQ(m_camera.m_fDistance, 50.0f);
    m_app.m_nViewTransition = 1;
    Update::UpdateChar();
    EXPECT_EQ(m_camera.m_fDistance, 50.0f);
    EXPECT_EQ(m_app.m_nViewTransition, 1);

    // A rider is zoomed in but keeps its outside view.
    p->m_nMove = 0;
    p->m_nStance = 3;
    p->m_nView = 1;
    for (int i = 0; i < 100 && m_app.m_nViewTransition != -1; ++i) Update::UpdateChar();
    EXPECT_EQ(m_app.m_nViewTransition, -1);
    EXPECT_EQ(m_camera.m_fDistance, 3.0f);
    EXPECT_EQ(p->m_nView, 1);
}

TEST_F(WorldPassesTest, EverySoldierIsUpdatedInSlotOrder) {
    // Soldiers made out of slot order, each firing: the fire event of its motion shows its update.
    const std::unique_ptr<CCharMesh> pMesh = char_test::MeshOf(formats::MakeThirdPersonSoldier());
    char_calls_fake::Reset();
    g_fFrameTime = 0.1f;
    for (int nSlot : {7, 2, 30}) {
        CChar* pSoldier = app_fake::NewChar(nSlot);
        ASSERT_EQ(pSoldier->CreateModel(nullptr, nullptr, pMesh.get()), 1);
        pSoldier->m_nSlot = nSlot;
        pSoldier->m_nAction = CChar::kActionFire;
        const int nFire = pSoldier->m_pModel->FindMotion("fire");
        ASSERT_GE(nFire, 0);
        ASSERT_EQ(pSoldier->PlayAnimation(nFire + 1, 0.0f, CChar::kChannelUpper, 1), 1);
    }
    Update::UpdateChar();  // 0.1 s passes each motion's event at 0.05 s
    EXPECT_EQ(char_calls_fake::Get().calls,
              (Calls{"FireWeapon 2 -1 1 0", "FireWeapon 7 -1 1 0", "FireWeapon 30 -1 1 0"}));
    for (int nSlot : {2, 7, 30}) {
        const CChar* pSoldier = Owners::GetCharInSlot(nSlot);
        ASSERT_NE(pSoldier, nullptr);
        EXPECT_EQ(pSoldier->m_bVisible, 1) << nSlot;  // beside the camera, within its frustum
    }
    char_calls_fake::Reset();
}

TEST_F(WorldPassesTest, SpreadRecoversToItsStanceFloorAndGrowsToItsStanceCap) {
    CChar* pChar = app_fake::NewChar(0);
    CChar* p = pChar;
    app_fake::SetOwnChar(pChar);
    p->m_nWeaponInHand = 12345;  // not in the item table: the defaults (minimum 2.5, recovery and growth 8)
    g_fFrameTime = 0.1f;
    const struct {
        int nStance;
        float fFloor, fCap;
    } stances[] = {{0, 3.5f, 28.0f}, {1, 3.0f, 24.0f}, {2, 2.5f, 20.0f}};
    for (const auto& s : stances) {
        SCOPED_TRACE(s.nStance);
        p->m_nStance = s.nStance;
        p->m_nMove = 0;
        g_fCrosshairSpread = 15.0f;
        for (int i = 0; i < 100; ++i) Update::UpdateCrossHair(pChar);
        EXPECT_FLOAT_EQ(g_fCrosshairSpread, s.fFloor);
        p->m_nMove = 1;
        for (int i = 0; i < 100; ++i) Update::UpdateCrossHair(pChar);
        EXPECT_FLOAT_EQ(g_fCrosshairSpread, s.fCap);
    }
    // Jumping grows twice as fast as moving.
    p->m_nStance = 0;
    p->m_nMove = 1;
    g_fCrosshairSpread = 4.0f;
    Update::UpdateCrossHair(pChar);
    EXPECT_FLOAT_EQ(g_fCrosshairSpread, 4.8f);
    p->m_nMove = 2;
    Update::UpdateCrossHair(pChar);
    EXPECT_FLOAT_EQ(g_fCrosshairSpread, 6.4f);

    // The mouse adds 0.05 per unit of movement in each axis, except riding, in stance 5 or under
    // water.
    const struct {
        const char* name;
        int nStance;
        bool bUnderWater;
        float fExpected;
    } mouse[] = {{"standing", 0, false, 6.4f + 5.0f + 1.5f},
                 {"riding", 3, false, 6.4f},
                 {"stance 5", 5, false, 6.4f},
                 {"under water", 0, true, 6.4f}};
    for (const auto& m : mouse) {
        SCOPED_TRACE(m.name);
        p->m_nStance = m.nStance;
        p->m_nMove = 1;
        g_bUnderWater = m.bUnderWater ? 1 : 0;
        g_fCrosshairSpread = 6.4f;
        g_fFrameTime = 0.0f;
        m_camera.m_fRawDx = -100.0f;
        m_camera.m_fRawDy = 30.0f;
        Update::UpdateCrossHair(pChar);
        EXPECT_FLOAT_EQ(g_fCrosshairSpread, m.fExpected);
    }
    g_bUnderWater = 0;

    // Another player's soldier in view changes nothing of the own spread.
    CChar* pOther = app_fake::NewChar(1);
    g_fCrosshairSpread = 9.0f;
    g_fFrameTime = 1.0f;
    Update::UpdateCrossHair(pOther);
    EXPECT_EQ(g_fCrosshairSpread, 9.0f);
    Update::UpdateCrossHair(nullptr);
    EXPECT_EQ(g_fCrosshairSpread, 9.0f);
}

class LockOnTest : public WorldPassesTest {
protected:
    void SetUp() override {
        WorldPassesTest::SetUp();
        WNDCLASSA wc{};
        wc.lpfnWndProc = &DefWindowProcA;
        wc.lpszClassName = "KorvaneLockOnTest";
        m_bRegistered = RegisterClassA(&wc) != 0;
        m_hWnd = CreateWindowExA(0, "KorvaneLockOnTest", "t", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr,
                                 nullptr, nullptr);
        ASSERT_NE(m_hWnd, nullptr);
        m_pChar = app_fake::NewChar(0);
        m_p = m_pChar;
        app_fake::SetOwnChar(m_pChar);
        g_pLocalChar = m_pChar;
        // Riding a unit whose seat weapon is a guided one (second letter I).
        app_fake::Settings::Unit own;
        own.seatWeapon = "FI01";
        app_fake::Settings::Unit enemy;
        enemy.kind = 4;  // HELICOPTER
        enemy.vMin = CVector3(-2.0f, -2.0f, 98.0f);
        enemy.vMax = CVector3(2.0f, 2.0f, 102.0f);
        enemy.driverTeam = 1;
        enemy.riders = {7, 9};
        app_fake::Get().units = {own, enemy};
        m_p->m_nStance = 3;
        Owners::SetRiddenUnit(m_p, 0, 0);
        app_fake::Get().teams[m_p->m_nSlot] = 0;
        g_fFrameTime = 0.1f;
    }
    void TearDown() override {
        SetShift(false);
        if (m_hWnd) DestroyWindow(m_hWnd);
        if (m_bRegistered) UnregisterClassA("KorvaneLockOnTest", nullptr);
        WorldPassesTest::TearDown();
    }
    void SetShift(bool bDown) {
        if (!m_hWnd) return;
        platform::testing::SdlEventInjector keys(m_hWnd);
        if (bDown)
            keys.KeyDown(VK_LSHIFT);
        else
            keys.KeyUp(VK_LSHIFT);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Update::UpdateCrossHair(m_pChar);
    }

    bool m_bRegistered = false;
    HWND m_hWnd = nullptr;
    CChar* m_pChar = nullptr;
    CChar* m_p = nullptr;
};

TEST_F(LockOnTest, AnEnemyAircraftLocksAfterSixTenthsOfASecondWithOneWarningAndOneSound) {
    SetShift(true);
    ASSERT_NE(GetAsyncKeyState(VK_SHIFT) & 0x8000, 0);
    Frames(6);  // 0.6 s: the meter reaches 0.9
    EXPECT_FALSE(g_bLockedOn);
    EXPECT_EQ(g_nLockOnTarget, 1);
    Frames(1);
    EXPECT_TRUE(g_bLockedOn);
    Frames(20);
    EXPECT_EQ(app_fake::CallsStartingWith("SendLockOnEvent"),
              (Calls{"SendLockOnEvent 7 0 5 -1", "SendLockOnEvent 9 0 5 -1"}));
    EXPECT_EQ(app_fake::CallsStartingWith("PlaySound2D"), (Calls{"PlaySound2D 121"}));

    // The target leaving the view resets the lock.
    app_fake::Get().units[1].vMin = CVector3(-2.0f, -2.0f, -102.0f);
    app_fake::Get().units[1].vMax = CVector3(2.0f, 2.0f, -98.0f);
    SetShift(false);
    Frames(1);
    EXPECT_EQ(g_nLockOnTarget, -1);
    EXPECT_FALSE(g_bLockedOn);
    EXPECT_EQ(g_fLockOnMeter, 0.0f);
}

TEST_F(LockOnTest, FriendsGroundUnitsAndUnguidedWeaponsNeverLock) {
    SetShift(true);
    app_fake::Get().units[1].driverTeam = 0;  // a friend
    Frames(20);
    EXPECT_EQ(g_nLockOnTarget, -1);
    app_fake::Get().units[1].driverTeam = 1;
    app_fake::Get().units[1].kind = 2;  // TANK
    Frames(20);
    EXPECT_EQ(g_nLockOnTarget, -1);
    app_fake::Get().units[1].kind = 3;             // AIRPLANE
    app_fake::Get().units[0].seatWeapon = "FM01";  // not guided
    Frames(20);
    EXPECT_EQ(g_nLockOnTarget, -1);
    EXPECT_TRUE(app_fake::CallsStartingWith("SendLockOnEvent").empty());
    // Without Shift nothing starts.
    app_fake::Get().units[0].seatWeapon = "FI01";
    SetShift(false);
    Frames(20);
    EXPECT_EQ(g_nLockOnTarget, -1);
}

}  // namespace
