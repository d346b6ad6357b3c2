// The calls the game world and the network make into owners that are now in the tree, as the
// program links them: map names from the map list, flags through the prefab reader, the placed
// explosives and the round reset, the landing ray on the scene tree, the game-state handlers' view
// of the local soldier; the window manager behind the window procedure, the interface pass and the
// client update.
#include "engine/camera/Camera.h"
#include "engine/services/GameData.h"
#include "engine/services/GameGlobals.h"
#include "game/app/AppOwners.h"
#include "game/app/GameApp.h"
#include "game/app/GameKeys.h"
#include "game/client/PostMan.h"
#include "game/leveldata/FrameFlags.h"
#include "game/leveldata/LevelFlags.h"
#include "game/loading/LoadingOwners.h"
#include "game/update/ClientUpdate.h"
#include "render/passes/RenderPasses.h"
#include "screens/ingame/HudWnd.h"
#include "screens/ingame/ScoreBoardWnd.h"
#include "soldier/services/LocalControlValues.h"
#include "engine/script/Script.h"
#include "screens/lobby/ChangeNickDlg.h"
#include "screens/lobby/GameExitDlg.h"
#include "screens/lobby/OptionDlg.h"
#include "screens/lobby/QuitDlg.h"
#include "ui/toolkit/GUIWindow.h"
#include "ui/toolkit/WindowManager.h"
#include "game/tables/ItemTable.h"
#include "game/world/ExplosiveWorld.h"
#include "game/world/GameManagers.h"
#include "game/world/MineManager.h"
#include "game/world/PlacedExplosive.h"
#include "models/prefab/PrefabMesh.h"
#include "engine/services/LevelPanel.h"
#include "net/services/CommandServices.h"
#include "net/services/GameStateServices.h"
#include "net/services/LobbyScreens.h"
#include "net/services/RoomDialogs.h"
#include "net/services/RoomServices.h"
#include "net/services/SessionScreens.h"
#include "net/session/ClientSession.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/SoldierList.h"
#include "ui/panels/GameTimerPanel.h"
#include "ui/panels/LevelPanel.h"
#include "ui/panels/QuickSelectPanel.h"
#include "tools/kvcontent/SharedContentTree.h"

#include <kv/crt/Stdio.h>
#include <kv/d3d8/CallLog.h>
#include <kv/d3d8/D3D8.h>
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>
#include <kv/testing/MessageBoxRecorder.h>
#include <kv/testing/TempInstallTree.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

TEST(ClientLinks, ARoomsMapNumberNamesItsMapAndAnyOtherNumberNone) {
    g_MapList.clear();
    BuildMapNameList();
    struct CRow {
        int nMap;
        const char* szName;  // null: none
    };
    for (const CRow& row : {CRow{0, "Montana"}, CRow{3, "Ravello"}, CRow{5, "Velruf"}, CRow{6, nullptr},
                            CRow{-1, nullptr}, CRow{INT_MAX, nullptr}, CRow{INT_MIN, nullptr}}) {
        const char* szName = RoomServices::GetMapName(row.nMap);
        if (row.szName == nullptr)
            EXPECT_EQ(szName, nullptr) << row.nMap;
        else
            EXPECT_STREQ(szName, row.szName) << row.nMap;
    }
    g_MapList.clear();
    EXPECT_EQ(RoomServices::GetMapName(0), nullptr) << "an empty list names nothing";
}

TEST(ClientLinks, AFlagLoadsThroughThePrefabReaderAndADamagedOneGivesNone) {
    platform::testing::TempInstallTree tree;
    std::string strError;
    ASSERT_TRUE(kvcontent::PlaceContentTree(tree.WindowsRoot(), strError)) << strError;
    FILE* pFile = kv_fopen((tree.WindowsRoot() + "\\StaticMesh\\Flag\\Flag_0.prf").c_str(), "rb");
    ASSERT_NE(pFile, nullptr);
    CPrefabMesh* pFlag = Owners::LoadPrefab(pFile, nullptr, nullptr);
    std::fclose(pFile);
    ASSERT_NE(pFlag, nullptr);
    EXPECT_FALSE(pFlag->m_Nodes.empty());
    Owners::ReleaseBuffers(pFlag);  // a device loss and reset without a device change nothing
    Owners::CreateBuffers(pFlag, nullptr);
    Owners::Delete(pFlag);

    ASSERT_TRUE(tree.WriteFile("StaticMesh/Flag/Flag_1.prf", "V.e.r.0.0.0.1.\x01\x02"));
    pFile = kv_fopen((tree.WindowsRoot() + "\\StaticMesh\\Flag\\Flag_1.prf").c_str(), "rb");
    ASSERT_NE(pFile, nullptr);
    platform::testing::MessageBoxRecorder boxes;
    EXPECT_EQ(Owners::LoadPrefab(pFile, nullptr, nullptr), nullptr);
    std::fclose(pFile);
}

TEST(ClientLinks, TheHandlersClearThePlacedExplosivesAndResetTheRound) {
    // Without the manager (before the engine data) the calls do nothing.
    g_pMineManager = nullptr;
    GameServices::ClearMines();
    GameServices::RemoveMinesOfOwner(3);

    CMineManager mines(&g_ItemTable);
    g_pMineManager = &mines;
    for (int nOwner : {3, 3, 7}) {
        PlacedExplosive explosive;
        explosive.owner = nOwner;
        ASSERT_EQ(mines.Add(explosive), 1);
    }
    GameServices::RemoveMinesOfOwner(3);
    EXPECT_EQ(mines.Count(), 1);
    GameServices::ClearMines();
    EXPECT_EQ(mines.Count(), 0);
    PlacedExplosive last;
    last.owner = 1;
    ASSERT_EQ(mines.Add(last), 1);
    GameServices::ResetGameRound();
    EXPECT_EQ(mines.Count(), 0) << "a new round has no placed explosives";
    g_pMineManager = nullptr;
}

// The bomb-event handler's explosives are kept in the list as the server gave them: kind, owner,
// serial, position, velocity, weapon, contact radius and fuse; one without an owner is refused.
TEST(ClientLinks, TheHandlersKeepTheExplosivesTheServerPlaced) {
    const float p[3] = {10.0f, 20.0f, 30.0f}, d[3] = {0.5f, 0.0f, -1.0f};
    g_pMineManager = nullptr;
    GameServices::AddMine(3, 2, 31, p, d, 13, 30.0f, 180.0f);  // no manager yet: nothing
    CMineManager mines(&g_ItemTable);
    g_pMineManager = &mines;
    GameServices::AddMine(3, 2, 31, p, d, 13, 30.0f, 180.0f);
    GameServices::AddMine(0, 5, 0, p, d, 13, 30.0f, 180.0f);
    GameServices::AddMine(3, -1, 32, p, d, 13, 30.0f, 180.0f);
    ASSERT_EQ(mines.Count(), 2);
    const PlacedExplosive& e = *mines.At(0);
    EXPECT_EQ(e.kind, 3);
    EXPECT_EQ(e.owner, 2);
    EXPECT_EQ(e.serial, 31);
    EXPECT_EQ(e.landed, 0);
    EXPECT_EQ(e.position.z, 30.0f);
    EXPECT_EQ(e.velocity.x, 0.5f);
    EXPECT_EQ(e.velocity.z, -1.0f);
    EXPECT_EQ(e.weaponIndex, 13);
    EXPECT_EQ(e.contactRadius, 30.0f);
    EXPECT_EQ(e.fuse, 180.0f);
    EXPECT_EQ(e.world.m[3][1], 20.0f);
    EXPECT_EQ(mines.At(1)->kind, 0) << "the bomb planted at a site";
    GameServices::RemoveMine(31);
    EXPECT_EQ(mines.Count(), 1);
    g_pMineManager = nullptr;
}

TEST(ClientLinks, WithoutALevelAThrownExplosiveHitsNothing) {
    CVector3 hit(1.0f, 2.0f, 3.0f), normal(4.0f, 5.0f, 6.0f);
    EXPECT_FALSE(
        ExplosiveWorld::RayTrace(CVector3(0.0f, 100.0f, 0.0f), CVector3(0.0f, -100.0f, 0.0f), &hit, &normal));
    EXPECT_EQ(hit.x, 1.0f);
    EXPECT_EQ(normal.y, 5.0f);
    EXPECT_EQ(Owners::GetGeneralTextureManager(), nullptr) << "no application object";
}

TEST(ClientLinks, TheGameStateHandlersReachTheLocalSoldierThroughTheList) {
    // Without a session the local soldier is the one the list holds as such.
    ASSERT_EQ(CharData::GetLocalChar(), nullptr);
    EXPECT_EQ(GameServices::LocalSoldierLife(), -1) << "no soldier";
    CChar soldier;
    g_pLocalChar = &soldier;
    EXPECT_EQ(GameServices::LocalSoldierLife(), 1);
    soldier.m_nMove = CChar::kMoveDead;
    EXPECT_EQ(GameServices::LocalSoldierLife(), 0);

    // A looping sound that plays is kept; stopping forgets it; without an audio device none starts.
    soldier.m_nLoopSound = 7;
    GameServices::StartLocalLoopSound(99);
    EXPECT_EQ(soldier.m_nLoopSound, 7);
    GameServices::StopLocalLoopSound();
    EXPECT_EQ(soldier.m_nLoopSound, -1);
    GameServices::StartLocalLoopSound(99);
    EXPECT_EQ(soldier.m_nLoopSound, -1);
    g_pLocalChar = nullptr;

    // Slots without a soldier take no sound and no deletion.
    for (int nSlot : {-1, 0, 31, 32}) {
        GameServices::PlaySoundAtSoldier(nSlot, 129);
        GameServices::DeleteSoldier(nSlot);
    }
    EXPECT_EQ(g_pLocalChar, nullptr);
}

// The ping's remaining time reaches the round clock and the session's reset switches it off; the
// kill handler and the game start show and hide the quick select, which the game keys then see;
// the console's "/map" and the offline room hide the level bar.
TEST(ClientLinks, ThePingTheKillAndTheMapReachTheInfoPanels) {
    CGameTimerPanel::DestroyInstance();
    LobbyScreens::SetGameTimer(7384, 7384 / 60 % 60, 7384 / 3600);
    const CGameTimerPanel* pClock = CGameTimerPanel::GetInstance();
    EXPECT_TRUE(pClock->IsActive());
    EXPECT_FLOAT_EQ(pClock->GetHours(), 2.0f);
    EXPECT_FLOAT_EQ(pClock->GetMinutes(), 3.0f);
    LobbyScreens::ClearGameTimer();
    EXPECT_TRUE(pClock->IsActive()) << "a time of 0 ends the round on a running clock";
    EXPECT_EQ(pClock->GetRemaining(), 0u);
    SessionScreens::ClearRoundClock();
    EXPECT_FALSE(pClock->IsActive());
    CGameTimerPanel::DestroyInstance();

    ASSERT_EQ(g_pQuickSelectPanel, nullptr);
    CommandScreens::ShowQuickSelect(true);
    EXPECT_FALSE(Owners::IsQuickSelectShown()) << "nothing to show before the UI manager made it";
    CQuickSelectPanel panel;
    g_pQuickSelectPanel = &panel;
    CommandScreens::ShowQuickSelect(false);
    EXPECT_FALSE(Owners::IsQuickSelectShown());
    CommandScreens::ShowQuickSelect(true);
    EXPECT_TRUE(Owners::IsQuickSelectShown());
    g_pQuickSelectPanel = nullptr;

    const int nState = g_LevelPanel.GetState();
    (void)g_LevelPanel.SetState(CGUIWindow::kStateShown);
    EXPECT_EQ(Owners::IsLevelPanelShown(), g_LevelPanel.IsCreated()) << "shown once the UI manager made it";
    HideLevelPanel();
    EXPECT_FALSE(Owners::IsLevelPanelShown());
    (void)g_LevelPanel.SetState(CGUIWindow::kStateShown);
    RoomServices::HideLevelPanel();
    EXPECT_EQ(g_LevelPanel.GetState(), CGUIWindow::kStateHidden);
    (void)g_LevelPanel.SetState(nState);
}

TEST(ClientLinks, TheRoundStartOpensTheOptionsScreensShaderChoiceAndTheGameClearLocksIt) {
    ASSERT_EQ(RoomDialogs::GetOptionDlg(), nullptr);
    CommandScreens::HideGameReadyForRound();  // nothing to open before the UI manager made it
    Owners::DisableOptionControls();
    COptionDlg screen;
    ASSERT_EQ(screen.Create(nullptr), 1);
    g_pOptionDlg = &screen;
    EXPECT_EQ(RoomDialogs::GetOptionDlg(), &screen);
    SessionScreens::SetGoreSelection(0);
    EXPECT_EQ(screen.GetCombo(kOptGore)->GetCurSel(), 0);
    CommandScreens::HideGameReadyForRound();
    EXPECT_EQ(screen.GetControl(kOptShader).IsEnabled(), 1);
    (void)screen.GetCombo(kOptShader)->SetCurSel(1);
    ClearGameData();
    EXPECT_EQ(screen.GetControl(kOptShader).IsEnabled(), 0);
    EXPECT_EQ(screen.GetCombo(kOptShader)->GetCurSel(), 0);
    g_pOptionDlg = nullptr;
}

// The level clear starts the display's round values and the guided weapons' lock-on over, and
// empties the real display's lines; the score key leaves the real board alone without a session.
TEST(ClientLinks, TheGameClearResetsTheDisplayAndTheLockOnAndTheScoreKeyReachesTheBoard) {
    g_nLockOnTarget = 3;
    g_nLockOnReported = 3;
    g_fLockOnMeter = 1.5f;
    g_bLockedOn = true;
    g_HudWnd.m_nHudMode = 0;
    g_HudWnd.m_bFirstStart = false;
    (void)g_HudWnd.AddMessageLine("last map", 255, 0, 0);
    ClearGameData();
    EXPECT_EQ(g_nLockOnTarget, -1);
    EXPECT_EQ(g_nLockOnReported, -1);
    EXPECT_EQ(g_fLockOnMeter, 0.0f);
    EXPECT_FALSE(g_bLockedOn);
    EXPECT_EQ(g_HudWnd.m_nHudMode, 2);
    EXPECT_TRUE(g_HudWnd.m_bFirstStart);
    EXPECT_STREQ(g_HudWnd.m_szMessages[CHudWnd::kMessageLines - 1], "");

    // The score key reaches the real board only in a session: without one, Tab on a loaded level
    // leaves the board hidden.
    (void)g_ScoreBoardWnd.SetState(CGUIWindow::kStateHidden);
    ASSERT_EQ(g_pClientSession, nullptr);
    g_bLevelLoaded.store(1);
    OnKeyDown(VK_TAB, 0);
    g_bLevelLoaded.store(0);
    EXPECT_EQ(g_ScoreBoardWnd.IsVisible(), 0);
}

}  // namespace

namespace {

LPARAM ClientLinksMouseAt(int x, int y) {
    return static_cast<LPARAM>((static_cast<unsigned>(y) << 16) | static_cast<unsigned>(x));
}

TEST(ClientLinks, AClickOnAWindowNeverReachesTheCamera) {
    CCamera camera;
    CCamera* pSavedCamera = g_pCamera;
    g_pCamera = &camera;
    {
        CGUIWindow window;
        CRectangle rc(10, 20, 110, 70);
        ASSERT_EQ(window.Create("window", 0, &rc, nullptr, 77), 1);
        EXPECT_EQ(PostMan(nullptr, WM_LBUTTONDOWN, 0, ClientLinksMouseAt(50, 50)), 1);
        EXPECT_EQ(window.IsFocused(), 1);
        EXPECT_FALSE(camera.m_bLeftButton) << "the window consumed the click";
        (void)PostMan(nullptr, WM_LBUTTONDOWN, 0, ClientLinksMouseAt(500, 500));
        EXPECT_EQ(window.IsFocused(), 0);
        EXPECT_TRUE(camera.m_bLeftButton) << "a click beside every window goes on to the camera";
    }
    g_pCamera = pSavedCamera;
}

// Esc's boxes as the game keys reach them: the quit box shown and focused; the game exit box
// shown with the keys' text and focused, and hidden by the next Esc.
TEST(ClientLinks, EscapeShowsTheQuitBoxAndTogglesTheGameExitBox) {
    CQuitDlg quit;
    CGameExitDlg exit;
    ASSERT_EQ(quit.Create(nullptr), 1);
    ASSERT_EQ(exit.Create(nullptr), 1);
    quit.SetStateImmediate(CGUIWindow::kStateHidden);
    exit.SetStateImmediate(CGUIWindow::kStateHidden);
    Owners::ShowQuitDialog();  // no box yet: nothing
    Owners::ToggleExitDialog("m230_1");
    g_pQuitDlg = &quit;
    g_pGameExitDlg = &exit;
    Owners::ShowQuitDialog();
    EXPECT_EQ(quit.IsVisible(), 1);
    EXPECT_EQ(quit.IsFocused(), 1);
    Owners::ToggleExitDialog("m230_2");
    EXPECT_EQ(exit.IsVisible(), 1);
    EXPECT_EQ(exit.IsFocused(), 1);
    char szText[CGUIWindow::kTextSize];
    (void)exit.GetTextControl().GetText(szText);
    EXPECT_EQ(std::string(szText), GetScriptString("m230_2"));
    Owners::ToggleExitDialog("m230_2");
    EXPECT_EQ(exit.GetFadeMode(), CBaseDlg::kFadeOut);
    g_pQuitDlg = nullptr;
    g_pGameExitDlg = nullptr;
}

// The login answer's refusal and the item reply open the nickname box the program links (the first
// keeping its mode, the second in item mode).
TEST(ClientLinks, TheNicknameAnswersOpenTheBox) {
    SessionScreens::ShowChangeNick("before the UI manager made the box");  // nothing to open
    ShopScreens::AnswerChangeNick(nullptr);
    CChangeNickDlg nick;
    ASSERT_EQ(nick.Create(nullptr), 1);
    nick.SetStateImmediate(CGUIWindow::kStateHidden);
    g_pChangeNickDlg = &nick;
    char szText[CGUIWindow::kTextSize];
    SessionScreens::ShowChangeNick("Choose a nickname");
    EXPECT_EQ(nick.IsVisible(), 1);
    EXPECT_EQ(nick.GetMode(), CChangeNickDlg::kModeAuthentication);
    (void)nick.GetTextControl().GetText(szText);
    EXPECT_STREQ(szText, "Choose a nickname");
    nick.SetStateImmediate(CGUIWindow::kStateHidden);
    ShopScreens::AnswerChangeNick("That nickname is taken");
    EXPECT_EQ(nick.IsVisible(), 1);
    EXPECT_EQ(nick.GetMode(), CChangeNickDlg::kModeItem);
    (void)nick.GetTextControl().GetText(szText);
    EXPECT_STREQ(szText, "That nickname is taken");
    g_pChangeNickDlg = nullptr;

}

TEST(ClientLinks, TheClientUpdateSeesTheShownWindowsOfTheWindowManager) {
    CGUIWindow hud, box;
    CRectangle rc(0, 0, 10, 10);
    ASSERT_EQ(hud.Create("hud", 0, &rc, nullptr, 5000), 1);
    ASSERT_EQ(box.Create("box", 0, &rc, nullptr, 77), 1);
    EXPECT_EQ(IsBlockingWindowOpen(), 1) << "a shown window other than the in-game panels";
    (void)box.SetState(CGUIWindow::kStateHidden);
    EXPECT_EQ(IsBlockingWindowOpen(), -1) << "only the heads-up display is shown";
    int ids[4] = {0, 0, 0, 0};
    EXPECT_EQ(Owners::ListShownWindows(ids, 4), 1);
    EXPECT_EQ(ids[0], 5000);
}

TEST(ClientLinks, TheInterfacePassDrawsTheWindowsOfTheWindowManager) {
    platform::d3d::SetBackendForTests("record");
    auto pApp = std::make_unique<CGameApp>();
    pApp->m_pD3D.reset(Direct3DCreate8(D3D_SDK_VERSION));
    ASSERT_NE(pApp->m_pD3D, nullptr);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = 8;
    pp.BackBufferHeight = 4;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.Windowed = TRUE;
    IDirect3DDevice8* pDevice = nullptr;
    ASSERT_EQ(pApp->m_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &pDevice),
              D3D_OK);
    pApp->m_pd3dDevice.reset(pDevice);
    CGameApp* pSavedApp = g_pGameApp;
    const std::int16_t nSavedLoaded = g_bEngineDataLoaded.load();
    const std::int16_t nSavedShow = g_bShowInterface;
    g_pGameApp = pApp.get();
    g_bEngineDataLoaded = 1;
    g_bShowInterface = 1;
    {
        CGUIWindow window;
        CRectangle rc(10, 20, 110, 70);
        ASSERT_EQ(window.Create("window", 0, &rc, nullptr, 1), 1);
        (void)window.SetColor(0xFF123456u);
        ASSERT_EQ(pApp->BeginScene(), D3D_OK);
        Render::RenderUI();
        ASSERT_EQ(pApp->EndScene(), D3D_OK);
        const platform::d3d::CCallLog* pLog = platform::d3d::GetCallLog(pDevice);
        ASSERT_NE(pLog, nullptr);
        ASSERT_GE(pLog->DrawCount(), 1u);
        const platform::d3d::CDrawRecord& quad = pLog->Draw(0);
        ASSERT_EQ(quad.upVertices.size(), 4u * 28u);
        std::uint32_t dwColor = 0;
        std::memcpy(&dwColor, quad.upVertices.data() + 16, sizeof dwColor);
        EXPECT_EQ(dwColor, 0xFF123456u);
        EXPECT_EQ(pLog->StateAtDraw(0).state.rs[D3DRS_ALPHABLENDENABLE], static_cast<DWORD>(TRUE))
            << "drawn under the interface pass's states";
    }
    g_pGameApp = pSavedApp;
    g_bEngineDataLoaded = nSavedLoaded;
    g_bShowInterface = nSavedShow;
    (void)pApp->ReleaseDevice();
    pApp.reset();
    platform::d3d::SetBackendForTests(nullptr);
}

}  // namespace
