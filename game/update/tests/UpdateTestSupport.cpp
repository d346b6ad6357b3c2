/*
 * Puts the globals that the update passes read and write into a known state before each test and
 * detaches them afterwards. SetUp points the camera and application globals at the fixture's own
 * members, so a test changes what a pass sees by setting those members. Derived fixtures call this
 * SetUp before their own changes and this TearDown after their own cleanup.
 */
#include "game/update/tests/UpdateTestSupport.h"

#include "engine/services/GameGlobals.h"
#include "game/app/GameAppGlobals.h"
#include "game/leveldata/LevelFlags.h"
#include "game/loading/EngineData.h"
#include "game/options/GameOption.h"
#include "game/update/ClientUpdate.h"
#include "game/update/GameKeyActions.h"
#include "game/update/LightPasses.h"
#include "game/update/SupplyState.h"
#include "soldier/chars/CharSupply.h"
#include "game/update/WorldPasses.h"
#include "game/world/tests/fakes/InGameWindowsFake.h"
#include "screens/ingame/ScoreBoardWnd.h"
#include "soldier/chars/SoldierList.h"

float g_fIdleTime = 0.0f;

void UpdateTest::SetUp() {
    app_fake::Reset();
    (void)g_ScoreBoardWnd.SetState(CGUIWindow::kStateHidden);
    window_fakes::Reset();
    g_bLevelLoaded.store(0);
    g_bLevelLoading.store(0);
    g_bEngineDataLoaded.store(1);
    g_fFrameTime = 0.0f;
    g_fIdleTime = 0.0f;
    g_Option = GameOption{};
    g_pCamera = &m_camera;
    g_pGameApp = &m_app;
    g_pLocalChar = nullptr;
    g_fFieldOfView = 60.0f;
    g_bZoomed = false;
    g_fZoomFieldOfView = 20.0f;
    g_fStamina = 100.0f;
    g_bShowStatus = 1;
    g_nCursorDisplayCount = 0;
    g_DeadZone = DeadZoneState{};
    g_SupplyState = SupplyState{};
    SoldierSupply::g_bAmmoSupplying = SoldierSupply::g_bHealing = 0;
    SoldierSupply::g_fAmmoSupplyTime = SoldierSupply::g_fHealTime = 0.0f;
    SoldierSupply::g_fAmmoSupplyCooldown = SoldierSupply::g_fHealCooldown = 0.0f;
    SoldierSupply::g_fAmmoSupplyDuration = SoldierSupply::g_fHealDuration = 5.0f;
    for (MovementKeyState& key : g_MovementKeys) key = MovementKeyState{};
    g_fCrosshairSpread = 0.0f;
    g_fLockOnMeter = 0.0f;
    g_bLockedOn = false;
    // -1 stands for no target, because 0 is already a valid unit index.
    g_nLockOnTarget = g_nLockOnReported = g_nLockOnMode = -1;
    g_nSpectatedTeam = 0;
    g_nVehicleViewMode = 0;
    g_nLightGlowTriangles = g_nLightBeamTriangles = 0;
}

void UpdateTest::TearDown() {
    // The fixture and its members are destroyed after each test, so a pointer left here would
    // dangle into the next one.
    g_pCamera = nullptr;
    g_pGameApp = nullptr;
    g_pLocalChar = nullptr;
    g_bLevelLoaded.store(0);
    g_bEngineDataLoaded.store(0);
    app_fake::Reset();
}

std::vector<std::string> UpdateTest::WindowCalls(const char* szPrefix) {
    std::vector<std::string> out;
    // With position 0, rfind can match only at the start, so "Open" takes "OpenMap" but not
    // "ReOpen"; an empty prefix takes every call.
    for (const std::string& call : window_fakes::Calls())
        if (call.rfind(szPrefix, 0) == 0) out.push_back(call);
    return out;
}

void UpdateTest::SetLevelLoaded(bool bLoaded) {
    g_bLevelLoaded.store(bLoaded ? 1 : 0);
}
