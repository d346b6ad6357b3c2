// The game keys on recording owners: double taps, slots, spectating, vehicles, self-kill and the
// cursor key.
#include "game/update/tests/UpdateTestSupport.h"

#include <kv/testing/LoopbackPeers.h>
#include <kv/testing/SdlEventInjector.h>
#include <kv/testing/TempInstallTree.h>
#include <kv/win32/Cursor.h>
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>
#include <kv/win32/Window.h>

#include <memory>

#include <gtest/gtest.h>

#include "Collision/scene/tests/SceneTestLevel.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "engine/texture/tests/RecordDevice.h"
#include "game/app/GameAppGlobals.h"
#include "game/app/GameKeys.h"
#include "game/app/UpdatePasses.h"
#include "game/datakey/DataTableKey.h"
#include "game/tables/DataScriptFile.h"
#include "game/tables/ItemTable.h"
#include "game/update/ClientUpdate.h"
#include "game/update/GameKeyActions.h"
#include "game/world/AmmoInventory.h"
#include "game/world/tests/fakes/InGameWindowsFake.h"
#include "net/keys/SessionKeys.h"
#include "net/services/EquipGrid.h"
#include "net/services/SpawnMapWnd.h"
#include "net/session/ClientSession.h"
#include "net/session/tests/fakes/SessionScreensFake.h"
#include "render/effects/DecalManager.h"
#include "screens/ingame/ScoreBoardWnd.h"
#include "soldier/chars/SoldierList.h"
#include "tools/kvcontent/formats/ItemTableWriter.h"
#include "tools/kvcontent/formats/KeyedLineWriter.h"

namespace {

using Calls = std::vector<std::string>;

class GameKeysTest : public UpdateTest {
protected:
    void SetUp() override {
        UpdateTest::SetUp();
        ASSERT_TRUE(InitScript());
        (void)RunScriptString("m892 = 'Too high' m894 = 'Not while riding'");
        m_pChar = app_fake::NewChar(0);
        m_p = m_pChar;
        app_fake::SetOwnChar(m_pChar);
        g_pLocalChar = m_pChar;
    }
    // Frames of fSeconds each through the client update, which runs the double-tap timers.
    void Wait(float fSeconds, int nFrames) {
        m_app.m_fElapsedTime = fSeconds / static_cast<float>(nFrames);
        for (int i = 0; i < nFrames; ++i) Update::UpdateClient();
    }
    void Tap(WPARAM nKey) {
        OnKeyDown(nKey, 0);
        OnKeyUp(nKey);
    }
    CChar* m_pChar = nullptr;
    CChar* m_p = nullptr;
};

TEST_F(GameKeysTest, TwoTapsOfW0_3SecondsApartSprintAndSlowerOrHeldOnesDoNot) {
    const struct {
        const char* name;
        float fGap;
        bool bSprint;
    } cases[] = {{"0.3 s apart", 0.3f, true}, {"0.4 s apart", 0.4f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_p->m_bSprint = 0;
        for (MovementKeyState& key : g_MovementKeys) key = MovementKeyState{};
        Tap('W');
        Wait(c.fGap, 4);
        Tap('W');
        EXPECT_EQ(m_p->m_bSprint, c.bSprint);
    }
    // Holding W repeats key-downs without a key-up: one tap only.
    m_p->m_bSprint = 0;
    for (MovementKeyState& key : g_MovementKeys) key = MovementKeyState{};
    for (int i = 0; i < 10; ++i) OnKeyDown('W', 0);
    EXPECT_FALSE(m_p->m_bSprint);
    OnKeyUp('W');
    // Too little stamina, a zoomed scope or a crouch stop the sprint as well.
    g_fStamina = 50.0f;
    Tap('W');
    EXPECT_FALSE(m_p->m_bSprint);
}

TEST_F(GameKeysTest, TheSpectatorDigitViewsTheSlotOfItsTeamsHalf) {
    app_fake::Get().bSpectating = true;
    app_fake::SetOwnChar(nullptr);
    const struct {
        const char* name;
        int nLimit;
        std::int16_t nTeam;
        WPARAM nKey;
        Calls expected;
    } cases[] = {
        {"team 0", 16, 0, '3', {"SetLocalChar 2"}},
        {"team 1", 16, 1, '3', {"SetLocalChar 10"}},
        {"digit 0 is slot 9, past a half of 8", 16, 0, '0', {}},
        {"digit 0 in a half of 16", 32, 1, '0', {"SetLocalChar 25"}},
        {"free view of F3", 16, 2, '3', {}},
        {"a limit of 1 has no half", 1, 0, '1', {}},
        {"a limit of 0", 0, 0, '1', {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app_fake::ClearCalls();
        app_fake::Get().nPlayerLimit = c.nLimit;
        g_nSpectatedTeam = c.nTeam;
        OnKeyDown(c.nKey, 0);
        EXPECT_EQ(app_fake::CallsStartingWith("SetLocalChar"), c.expected);
    }
}

TEST_F(GameKeysTest, F1AndF2ViewTheNextOccupiedSlotOfTheirHalfOrTheFreeView) {
    SetLevelLoaded(true);
    app_fake::SetOwnChar(nullptr);
    app_fake::Get().bSession = true;
    app_fake::Get().bSpectating = true;
    app_fake::Get().nLocalSlot = 40;  // a spectator seat
    app_fake::Get().nPlayerLimit = 8;
    g_pLocalChar = nullptr;
    // No occupied slot: the free view.
    OnKeyDown(VK_F1, 0);
    EXPECT_EQ(app_fake::CallsStartingWith("SetLocalChar"), (Calls{"SetLocalChar -1"}));
    // Slots 1 and 3 of the first half, 6 of the second.
    for (int nSlot : {1, 3, 6}) {
        app_fake::Get().occupied[nSlot] = true;
        (void)app_fake::NewChar(nSlot);
    }
    app_fake::ClearCalls();
    OnKeyDown(VK_F1, 0);
    OnKeyDown(VK_F1, 0);
    OnKeyDown(VK_F1, 0);
    OnKeyDown(VK_F2, 0);
    EXPECT_EQ(app_fake::CallsStartingWith("SetLocalChar"),
              (Calls{"SetLocalChar 1", "SetLocalChar 3", "SetLocalChar -1", "SetLocalChar 6"}));
    EXPECT_EQ(g_nSpectatedTeam, 1);
    // F3 and F4 give the free views only to a user level above 4.
    OnKeyDown(VK_F3, 0);
    EXPECT_EQ(g_nSpectatedTeam, 1);
    app_fake::Get().nUserLevel = 5;
    OnKeyDown(VK_F3, 0);
    EXPECT_EQ(g_nSpectatedTeam, 2);
    OnKeyDown(VK_F4, 0);
    EXPECT_EQ(g_nSpectatedTeam, 3);
    EXPECT_TRUE(app_fake::CallsStartingWith("SendGameCommand").empty());
}

// Tab in a battle: the score board in rooms of modes 0 and 1 and for a living soldier, hiding the
// grid; for a dead soldier in the other modes the equipment grid with the spawn map. Nothing
// without a session or a level.
TEST_F(GameKeysTest, TabChoosesTheScoreBoardOrTheGridByModeAndDeath) {
    const Calls kBoardShown = {"ScoreBoardWnd::SetState 5"};
    const Calls kGridShown = {"RebuildPreview EquipGrid", "SetState EquipGrid 5", "SetState SpawnMapWnd 5"};
    const Calls kGridHidden = {"FreePreview EquipGrid", "SetState EquipGrid 0", "SetState SpawnMapWnd 0"};
    const struct {
        const char* name;
        bool bSession, bLevel;
        int nMode;
        bool bDead, bBoardShown, bGridShown;
        Calls board, grid;
        bool bBoardAfter, bGridAfter;
    } cases[] = {
        {"mode 0", true, true, 0, false, false, false, kBoardShown, {}, true, false},
        {"mode 0, shown", true, true, 0, false, true, false, {"ScoreBoardWnd::SetState 0"}, {}, false, false},
        {"mode 1, dead", true, true, 1, true, false, false, kBoardShown, {}, true, false},
        {"mode 2, alive", true, true, 2, false, false, false, kBoardShown, {}, true, false},
        {"mode 2, alive, grid shown", true, true, 2, false, false, true, kBoardShown, kGridHidden, true,
         false},
        {"mode 2, dead", true, true, 2, true, false, false, {}, kGridShown, false, true},
        {"mode 2, dead, grid shown", true, true, 2, true, false, true, {}, kGridHidden, false, false},
        {"no session", false, true, 0, false, false, false, {}, {}, false, false},
        {"no level", true, false, 0, false, false, false, {}, {}, false, false},
    };
    session_fakes::SetEquipScreensPresent(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        (void)g_ScoreBoardWnd.SetState(c.bBoardShown ? CGUIWindow::kStateShown : CGUIWindow::kStateHidden);
        const int nGridState = c.bGridShown ? CGUIWindow::kStateShown : CGUIWindow::kStateHidden;
        (void)CEquipGrid::GetInstance()->SetState(nGridState);
        (void)CSpawnMapWnd::GetInstance()->SetState(nGridState);
        window_fakes::Reset();
        session_fakes::Calls().clear();
        app_fake::ClearCalls();
        app_fake::Get().bSession = c.bSession;
        SetLevelLoaded(c.bLevel);
        app_fake::Get().nRoomMode = c.nMode;
        m_p->m_nMove = c.bDead ? CChar::kMoveDead : CChar::kMoveStill;
        OnKeyDown(VK_TAB, 0);
        EXPECT_EQ(window_fakes::Calls(), c.board);
        EXPECT_EQ(session_fakes::Calls(), c.grid);
        EXPECT_EQ(g_ScoreBoardWnd.IsVisible() != 0, c.bBoardAfter);
        EXPECT_EQ(CEquipGrid::GetInstance()->IsVisible() != 0, c.bGridAfter);
        EXPECT_EQ(CSpawnMapWnd::GetInstance()->IsVisible() != 0, c.bGridAfter);
        EXPECT_TRUE(app_fake::Calls().empty());
    }
    // Without the grid's screens the dead soldier's Tab shows nothing.
    session_fakes::SetEquipScreensPresent(false);
    app_fake::Get().bSession = true;
    SetLevelLoaded(true);
    app_fake::Get().nRoomMode = 2;
    m_p->m_nMove = CChar::kMoveDead;
    window_fakes::Reset();
    session_fakes::Calls().clear();
    OnKeyDown(VK_TAB, 0);
    EXPECT_TRUE(window_fakes::Calls().empty());
    EXPECT_TRUE(session_fakes::Calls().empty());
}

// With a session the first Tab asks the lobby server for the scores (0x7550) as the board shows;
// the second hides the board and sends nothing.
TEST_F(GameKeysTest, TabAsksTheServerForTheScoresOnceAndTheSecondTabHidesTheBoard) {
    platform::testing::CTestTcpServer server;
    ASSERT_TRUE(server.IsListening());
    CClientSession session;
    ASSERT_TRUE(session.lobby.Open("127.0.0.1", static_cast<short>(server.Port())));
    platform::testing::CTestStream lobby = server.Accept();
    ASSERT_TRUE(lobby.IsOpen());
    const auto received = [&lobby](std::size_t nWanted, int nTimeoutMs) {
        std::string bytes = lobby.ReceiveBytes(nWanted, nTimeoutMs);
        for (char& c : bytes) c = static_cast<char>(c ^ static_cast<char>(kClientKey));
        return bytes;
    };
    g_pClientSession = &session;
    app_fake::Get().bSession = true;
    app_fake::Get().nRoomMode = 0;
    SetLevelLoaded(true);

    OnKeyDown(VK_TAB, 0);
    EXPECT_EQ(g_ScoreBoardWnd.IsVisible(), 1);
    const std::string kRequest = std::to_string(0x7550) + " \n";
    EXPECT_EQ(received(kRequest.size(), 2000), kRequest);
    OnKeyDown(VK_TAB, 0);
    EXPECT_EQ(g_ScoreBoardWnd.IsVisible(), 0);
    EXPECT_EQ(received(65536, 50), "") << "the hiding Tab sends nothing";
    g_pClientSession = nullptr;
}

class VehicleKeysTest : public GameKeysTest {
protected:
    void SetUp() override {
        GameKeysTest::SetUp();
        SetLevelLoaded(true);
        app_fake::Settings::Unit heli;
        heli.kind = 4;
        heli.vMin = CVector3(-2.0f, 1000.0f - 2.0f, -2.0f);
        heli.vMax = CVector3(2.0f, 1000.0f + 2.0f, 2.0f);
        app_fake::Get().units = {heli};
        app_fake::Get().nUnitInSight = 0;
    }
};

TEST_F(VehicleKeysTest, OfflineRidingAndLeavingChangeTheSoldierAtOnce) {
    OnKeyDown('F', 0);
    EXPECT_EQ(app_fake::Calls(), (Calls{"SetLocalSeat 0 0", "SetLocalRideUnit 0", "SetUnitViewMode 0 2 0",
                                        "StartVehicleSound 0"}));
    EXPECT_EQ(m_p->m_nStance, 3);
    EXPECT_EQ(Owners::GetRiddenUnit(m_p), 0);
    EXPECT_EQ(m_p->m_nView, 1);
    EXPECT_EQ(g_nVehicleViewMode, 2);

    // At exactly 1000 units above the ground the soldier may leave.
    app_fake::ClearCalls();
    OnKeyDown('F', 0);
    EXPECT_EQ(app_fake::Calls(), (Calls{"StopVehicleSound 0", "AlightSoldier", "SetUnitViewMode 0 1 -1",
                                        "SetLocalSeat 0 -1", "SetLocalRideUnit -1"}));
    EXPECT_EQ(m_p->m_nStance, 0);
    EXPECT_EQ(Owners::GetRiddenUnit(m_p), -1);
}

TEST_F(VehicleKeysTest, InASessionTheCommandsGoOutAndAHighAircraftKeepsItsRider) {
    app_fake::Get().bSession = true;
    OnKeyDown('F', 0);
    EXPECT_EQ(app_fake::CallsStartingWith("SendGameCommand"), (Calls{"SendGameCommand 200 0 0"}));
    EXPECT_EQ(m_p->m_nStance, 0);

    m_p->m_nStance = 3;
    Owners::SetRiddenUnit(m_p, 0, 1);
    app_fake::ClearCalls();
    EnterOrLeaveVehicle();
    EXPECT_EQ(app_fake::CallsStartingWith("SendLeaveCommand"), (Calls{"SendLeaveCommand 0 0 1 0 1"}));
    app_fake::Get().bSeatBody = true;
    app_fake::Get().seatValues[0] = 12;
    app_fake::Get().seatValues[1] = 3;
    app_fake::Get().seatValues[2] = 7;
    app_fake::Get().seatValues[3] = 2;
    app_fake::ClearCalls();
    EnterOrLeaveVehicle();
    EXPECT_EQ(app_fake::CallsStartingWith("SendLeaveCommand"), (Calls{"SendLeaveCommand 0 12 3 7 2"}));

    // Half a unit higher the rider stays, with the warning in red.
    app_fake::Get().units[0].vMin.y += 0.5f;
    app_fake::Get().units[0].vMax.y += 0.5f;
    app_fake::ClearCalls();
    window_fakes::Reset();
    EnterOrLeaveVehicle();
    EXPECT_TRUE(app_fake::Calls().empty());
    EXPECT_EQ(window_fakes::Calls(), (Calls{"HudWnd::AddMessageLine Too high 255 64 64"}));

    // F4 while riding is refused as well.
    app_fake::ClearCalls();
    window_fakes::Reset();
    OnKeyDown(VK_F4, 0);
    EXPECT_TRUE(app_fake::Calls().empty());
    EXPECT_EQ(window_fakes::Calls(), (Calls{"HudWnd::AddMessageLine Not while riding 255 0 0"}));
}

TEST_F(GameKeysTest, PageDownTogglesTheCursorAndTheStatusLines) {
    int n = ShowCursor(TRUE);
    while (n > 0) n = ShowCursor(FALSE);
    while (n < 0) n = ShowCursor(TRUE);
    g_nCursorDisplayCount = 0;
    OnKeyDown(VK_NEXT, 0);
    EXPECT_EQ(g_nCursorDisplayCount, -1);
    EXPECT_EQ(g_bShowStatus, 0);
    OnKeyDown(VK_NEXT, 0);
    EXPECT_EQ(g_nCursorDisplayCount, 0);
    EXPECT_EQ(g_bShowStatus, 1);
}

class SelfKillTest : public GameKeysTest {
protected:
    void SetUp() override {
        GameKeysTest::SetUp();
        std::string bytes;
        ASSERT_TRUE(formats::WriteKeyedLines(formats::ItemTableLines(formats::DemoItemTable()), kDataTableKey,
                                             bytes));
        ASSERT_TRUE(m_tree.WriteFile("Data/items.bin", bytes));
        ASSERT_EQ(LoadDataByScriptFile((m_tree.WindowsRoot() + "\\Data\\items.bin").c_str(), kDataScriptItems,
                                       kDataTableKey),
                  1);
        ASSERT_GT(g_ItemTable.GetItemCount(3), 0);
        m_p->m_nSlot = 5;
    }
    platform::testing::TempInstallTree m_tree;
};

TEST_F(SelfKillTest, OfflineTheSoldierDiesAtOnceWithBloodOnTheGroundAndSound) {
    // Flat ground of 128 x 128 under the scene tree, and the decals on the recording device.
    CTerrain ground;
    scene_test::MakeTerrain(ground, {1, 1, 16, 16, 8.0f}, [](float, float) { return 0.0f; });
    CSceneHirerachyTree tree;
    scene_test::AddAllCells(tree, ground);
    (void)tree.Generate();
    CRenderer renderer;
    ASSERT_TRUE(texture_test::CreateRecordDevice(renderer));
    auto pDecals = std::make_unique<CDecalManager>();
    ASSERT_EQ(pDecals->LoadTextures(&renderer, nullptr), 1);
    g_pSceneTree = &tree;
    g_pDecalManager = pDecals.get();
    m_p->m_vPos = CVector3(64.0f, 5.0f, 64.0f);

    OnKeyDown(VK_F4, 0);
    const Calls calls = app_fake::Calls();
    // Without a physics world no ragdoll is lent.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0] == "PlaySound3D 90" || calls[0] == "PlaySound3D 91" || calls[0] == "PlaySound3D 92")
        << calls[0];
    EXPECT_EQ(m_p->m_nMove, 3);
    EXPECT_EQ(m_p->m_nView, 1);
    EXPECT_EQ(m_app.m_nViewTransition, 0);
    ASSERT_FALSE(pDecals->Decals().empty());
    for (const Decal& d : pDecals->Decals()) {
        EXPECT_LE(d.nKind, 2);  // one of the three blood marks
        EXPECT_EQ(d.nKind, pDecals->Decals().front().nKind);
        EXPECT_EQ(d.pSurface->kind, CSceneItem::kKindTerrainCell);
    }

    // A dead soldier dies no more; high above the ground the ray meets nothing.
    app_fake::ClearCalls();
    OnKeyDown(VK_F4, 0);
    EXPECT_TRUE(app_fake::Calls().empty());
    pDecals->RemoveAll();
    m_p->m_nMove = 0;
    m_p->m_vPos = CVector3(64.0f, 500.0f, 64.0f);
    OnKeyDown(VK_F4, 0);
    EXPECT_EQ(m_p->m_nMove, 3);
    EXPECT_TRUE(pDecals->Decals().empty());

    g_pSceneTree = nullptr;
    g_pDecalManager = nullptr;
    pDecals.reset();
    texture_test::ReleaseRecordDevice(renderer);
}

TEST_F(SelfKillTest, InASessionTheServerDecides) {
    app_fake::Get().bSession = true;
    app_fake::Get().nLocalSlot = 3;  // a player's own seat
    SetLevelLoaded(true);
    OnKeyDown(VK_F4, 0);
    EXPECT_EQ(app_fake::Calls(), (Calls{"SendGameCommand 157 0 0"}));
    EXPECT_EQ(m_p->m_nMove, 0);
    // In a session without a level F4 does nothing.
    app_fake::ClearCalls();
    SetLevelLoaded(false);
    OnKeyDown(VK_F4, 0);
    EXPECT_TRUE(app_fake::Calls().empty());
}

// A held key: its first key-down acts, the auto-repeats behind it (the key data's previous-state
// bit, as the platform marks them) do not. The board Tab showed stays shown, Page Down's cursor
// stays as the press left it, F4 kills once; W's press counter still counts every repeat, so a
// held W stays one tap.
TEST_F(SelfKillTest, AHeldKeysAutoRepeatIsNoNewPress) {
    constexpr LPARAM kRepeat = LPARAM{1} << 30;
    app_fake::Get().bSession = true;
    app_fake::Get().nRoomMode = 0;
    SetLevelLoaded(true);
    (void)g_ScoreBoardWnd.SetState(CGUIWindow::kStateHidden);
    window_fakes::Reset();
    OnKeyDown(VK_TAB, 0);
    for (int i = 0; i < 25; ++i) OnKeyDown(VK_TAB, kRepeat);
    EXPECT_EQ(g_ScoreBoardWnd.IsVisible(), 1);
    EXPECT_EQ(window_fakes::Calls(), (Calls{"ScoreBoardWnd::SetState 5"}));
    OnKeyDown(VK_TAB, 0);  // the next press hides it
    EXPECT_EQ(g_ScoreBoardWnd.IsVisible(), 0);

    int n = ShowCursor(TRUE);
    while (n > 0) n = ShowCursor(FALSE);
    while (n < 0) n = ShowCursor(TRUE);
    g_nCursorDisplayCount = 0;
    g_bShowStatus = 1;
    OnKeyDown(VK_NEXT, 0);
    OnKeyDown(VK_NEXT, kRepeat);
    OnKeyDown(VK_NEXT, kRepeat);
    EXPECT_EQ(g_bShowStatus, 0);
    EXPECT_EQ(g_nCursorDisplayCount, -1);
    OnKeyDown(VK_NEXT, 0);
    EXPECT_EQ(g_bShowStatus, 1);

    app_fake::ClearCalls();
    OnKeyDown(VK_F4, 0);
    for (int i = 0; i < 5; ++i) OnKeyDown(VK_F4, kRepeat);
    EXPECT_EQ(app_fake::CallsStartingWith("SendGameCommand"), (Calls{"SendGameCommand 157 0 0"}));

    for (MovementKeyState& key : g_MovementKeys) key = MovementKeyState{};
    OnKeyDown('W', 0);
    for (int i = 0; i < 9; ++i) OnKeyDown('W', kRepeat);
    EXPECT_EQ(g_MovementKeys[kKeyW].pressCount, 10);
    EXPECT_EQ(g_MovementKeys[kKeyW].tapCount, 1);
    OnKeyUp('W');
}

// In a bomb round (channel type 1, game mode 0) with nothing in sight, F takes up the side's bomb
// (weapon 49) or kit (64) and tells the room. The demo item table has the bomb at 49 and ends
// before 64: there a defender's F leaves the weapon in hand alone and tells nothing, where a change
// to the missing weapon would never end.
TEST_F(SelfKillTest, InABombRoundFTakesUpTheSidesBombOnlyWhereTheItemTableHasIt) {
    app_fake::Get().bSession = true;
    app_fake::Get().nChannelType = 1;
    app_fake::Get().nRoomMode = 0;
    app_fake::Get().nUnitInSight = -1;
    SetLevelLoaded(true);
    const ItemData* pCharge = g_ItemTable.FindItem("DP04");
    ASSERT_NE(pCharge, nullptr);
    const auto nCharge = static_cast<std::int16_t>(pCharge->Index);
    const auto prepare = [&](int nTeam) {
        app_fake::Get().teams[m_p->m_nSlot] = nTeam;
        m_p->m_nWeapon = m_p->m_nWeaponInHand = nCharge;
        m_p->m_nAction = CChar::kActionNone;
        app_fake::ClearCalls();
    };
    const ItemData* pBomb = g_ItemTable.FindItem("DP05");
    ASSERT_NE(pBomb, nullptr);
    ASSERT_EQ(pBomb->Index, 49);
    ASSERT_LE(g_ItemTable.GetItemCount(3), 64);
    prepare(0);
    OnKeyDown('F', 0);
    EXPECT_EQ(m_p->m_nWeapon, 49);
    EXPECT_EQ(m_p->m_nAction, CChar::kActionWeaponChange);
    EXPECT_EQ(app_fake::CallsStartingWith("SendGameCommand"), (Calls{"SendGameCommand 155 45 0"}));
    prepare(1);
    OnKeyDown('F', 0);
    EXPECT_EQ(m_p->m_nWeapon, nCharge);
    EXPECT_EQ(m_p->m_nAction, CChar::kActionNone);
    EXPECT_TRUE(app_fake::CallsStartingWith("SendGameCommand").empty());
    // A table whose weapons reach 64: the bomb at 49 and the kit at 64.
    formats::ItemTableText table = formats::DemoItemTable();
    std::vector<formats::ItemRow>& weapons = table.rows[3];
    const formats::ItemRow kit = weapons[static_cast<std::size_t>(g_ItemTable.FindItem("DW01")->Index)];
    const formats::ItemRow bomb = weapons[static_cast<std::size_t>(nCharge)];
    while (weapons.size() < 65) weapons.push_back(weapons[2]);
    weapons[49] = bomb;
    weapons[64] = kit;
    std::string bytes;
    ASSERT_TRUE(formats::WriteKeyedLines(formats::ItemTableLines(table), kDataTableKey, bytes));
    ASSERT_TRUE(m_tree.WriteFile("Data/items.bin", bytes));
    ASSERT_EQ(LoadDataByScriptFile((m_tree.WindowsRoot() + "\\Data\\items.bin").c_str(), kDataScriptItems,
                                   kDataTableKey),
              1);
    ASSERT_EQ(g_ItemTable.GetItemCount(3), 65);
    const struct {
        int nTeam;
        std::int16_t nWeapon;
        const char* szCommand;
    } cases[] = {{0, 49, "SendGameCommand 155 45 0"}, {1, 64, "SendGameCommand 155 59 0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nTeam);
        prepare(c.nTeam);
        OnKeyDown('F', 0);
        EXPECT_EQ(m_p->m_nWeapon, c.nWeapon);
        EXPECT_EQ(m_p->m_nWeaponInHand, nCharge);
        EXPECT_EQ(m_p->m_nAction, CChar::kActionWeaponChange);
        EXPECT_EQ(app_fake::CallsStartingWith("SendGameCommand"), (Calls{c.szCommand}));
    }
}

TEST_F(GameKeysTest, EscapeVAndSpaceActOnDialogsViewsAndTheCamera) {
    // Without a level: the quit dialog, unless a level is loading.
    OnKeyDown(VK_ESCAPE, 0);
    EXPECT_EQ(app_fake::Calls(), (Calls{"ShowQuitDialog"}));
    // With a level: the exit dialog's text by how the room was reached.
    SetLevelLoaded(true);
    const struct {
        bool bSession;
        int nRoom;
        bool bFromList;
        const char* szText;
    } exits[] = {{false, 0, false, "ToggleExitDialog m230_2"},
                 {true, 999, false, "ToggleExitDialog m230_1"},
                 {true, 5, true, "ToggleExitDialog m230_1"},
                 {true, 5, false, "ToggleExitDialog m230_2"}};
    for (const auto& e : exits) {
        app_fake::ClearCalls();
        app_fake::Get().bSession = e.bSession;
        app_fake::Get().nRoomNumber = e.nRoom;
        app_fake::Get().bFromServerList = e.bFromList;
        OnKeyDown(VK_ESCAPE, 0);
        EXPECT_EQ(app_fake::Calls(), (Calls{e.szText}));
    }
    // V on foot narrows the camera into first person; Space does the same and jumps.
    m_p->m_nView = 1;
    OnKeyDown('V', 0);
    EXPECT_EQ(m_p->m_nView, 0);
    EXPECT_EQ(m_app.m_nViewTransition, 1);
    app_fake::ClearCalls();
    OnKeyDown(VK_SPACE, 0);
    EXPECT_TRUE(app_fake::Calls().empty());
    EXPECT_EQ(m_p->m_nMove, CChar::kMoveJump);
    m_p->m_nMove = CChar::kMoveStill;
    // V riding cycles the view modes, 0 to 3, or 0 and 1 for a fixed unit.
    app_fake::Settings::Unit car, fixed;
    car.heading = 90.0f;
    fixed.kind = 8;
    app_fake::Get().units = {car, fixed};
    Owners::SetRiddenUnit(m_p, 0, 1);
    app_fake::ClearCalls();
    for (int i = 0; i < 4; ++i) OnKeyDown('V', 0);
    EXPECT_EQ(app_fake::CallsStartingWith("SetUnitViewMode"),
              (Calls{"SetUnitViewMode 0 1 1", "SetUnitViewMode 0 2 1", "SetUnitViewMode 0 3 1",
                     "SetUnitViewMode 0 0 1"}));
    EXPECT_EQ(app_fake::CallsStartingWith("SetUnitCameraAngles").back(), "SetUnitCameraAngles 30 270");
    Owners::SetRiddenUnit(m_p, 1, 1);  // the same seat on another unit
    app_fake::ClearCalls();
    for (int i = 0; i < 3; ++i) OnKeyDown('V', 0);
    EXPECT_EQ(app_fake::CallsStartingWith("SetUnitViewMode"),
              (Calls{"SetUnitViewMode 1 1 1", "SetUnitViewMode 1 0 1", "SetUnitViewMode 1 1 1"}));
}

// The soldier's keys pressed on a real window whose procedure hands them to the game keys, as the
// window procedure does: the actions run on the local soldier, offline (the slot is the weapon
// number), with the demo weapons' ammunition.
LRESULT GameKeysWindowProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_KEYDOWN) {
        OnKeyDown(w, l);
        return 0;
    }
    if (m == WM_KEYUP) {
        OnKeyUp(w);
        return 0;
    }
    return DefWindowProcA(h, m, w, l);
}

class SoldierKeysTest : public SelfKillTest {
protected:
    void SetUp() override {
        SelfKillTest::SetUp();
        ASSERT_EQ(m_ammo.Build(g_ItemTable), 1);
        g_pAmmoInventory = &m_ammo;
        WNDCLASSA wc{};
        wc.lpfnWndProc = &GameKeysWindowProc;
        wc.lpszClassName = "KvGameKeysTest";
        ASSERT_NE(RegisterClassA(&wc), 0);
        m_hWnd = CreateWindowExA(0, "KvGameKeysTest", "keys", WS_POPUP | WS_VISIBLE, 0, 0, 64, 64, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(m_hWnd, nullptr);
        m_pKeys = std::make_unique<platform::testing::SdlEventInjector>(m_hWnd);
        m_pKeys->Focus(true);
        Pump();
        app_fake::ClearCalls();
    }
    void TearDown() override {
        for (int vk : {int{'W'}, int{'A'}, int{'S'}, int{'D'}, int{VK_LSHIFT}, int{VK_RSHIFT}})
            if ((GetAsyncKeyState(vk) & static_cast<SHORT>(0x8000)) != 0) m_pKeys->KeyUp(vk);
        Pump();
        m_pKeys.reset();
        DestroyWindow(m_hWnd);
        UnregisterClassA("KvGameKeysTest", nullptr);
        g_pAmmoInventory = nullptr;
        SelfKillTest::TearDown();
    }
    void Pump() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
    // A key pressed and let go.
    void Press(int vk) {
        m_pKeys->KeyDown(vk);
        m_pKeys->KeyUp(vk);
        Pump();
    }
    CAmmoInventory m_ammo;
    HWND m_hWnd = nullptr;
    std::unique_ptr<platform::testing::SdlEventInjector> m_pKeys;
};

TEST_F(SoldierKeysTest, DigitsSwitchToTheirSlotsWeaponAndShowItsBar) {
    Press('3');  // slot 2: the marksman rifle
    EXPECT_EQ(m_p->m_nWeapon, 2);
    EXPECT_EQ(m_p->m_nAction, CChar::kActionWeaponChange);
    m_p->m_nWeaponInHand = m_p->m_nWeapon;
    m_p->m_nAction = CChar::kActionNone;
    Press('3');  // the weapon already requested: only the bar
    Press('9');  // slot 8 and digit 0's slot 9 are no weapon slots
    Press('0');
    EXPECT_EQ(app_fake::CallsStartingWith("ShowWeaponBar"), (Calls{"ShowWeaponBar 2", "ShowWeaponBar 2"}));
    // Dead, the soldier keeps its weapon; with the quick-select panel up the digits do nothing.
    m_p->m_nMove = CChar::kMoveDead;
    Press('2');
    EXPECT_EQ(m_p->m_nWeapon, 2);
    m_p->m_nMove = CChar::kMoveStill;
    app_fake::ClearCalls();
    app_fake::Get().bQuickSelect = true;
    Press('2');
    EXPECT_EQ(m_p->m_nWeapon, 2);
    EXPECT_TRUE(app_fake::Calls().empty());
}

TEST_F(SoldierKeysTest, CrouchAndJumpKeysChangeTheStance) {
    const std::int16_t cycle[] = {CChar::kStanceCrouch, CChar::kStanceProne, CChar::kStanceCrouch};
    for (std::int16_t nStance : cycle) {
        Press('C');
        EXPECT_EQ(m_p->m_nStance, nStance);
    }
    Press(VK_SPACE);  // crouching: up, no jump
    EXPECT_EQ(m_p->m_nStance, CChar::kStanceStand);
    EXPECT_EQ(m_p->m_nMove, CChar::kMoveStill);
    Press(VK_SPACE);  // standing: the jump, 20 stamina
    EXPECT_EQ(m_p->m_nMove, CChar::kMoveJump);
    EXPECT_FLOAT_EQ(g_fStamina, 80.0f);
}

TEST_F(SoldierKeysTest, ReloadStartsOnlyWithAMagazineToFill) {
    AmmoData* pAmmo = m_ammo.Get(m_p->m_nWeaponInHand = 2);  // the carbine
    ASSERT_NE(pAmmo, nullptr);
    Press('R');  // a full magazine: nothing to reload
    EXPECT_EQ(m_p->m_nAction, CChar::kActionNone);
    pAmmo->Rounds = 3;
    g_bZoomed = true;
    Press('R');
    EXPECT_EQ(m_p->m_nAction, CChar::kActionReload);
    EXPECT_FALSE(g_bZoomed);
    // Dodging refuses it.
    m_p->m_nAction = CChar::kActionNone;
    m_p->m_nMove = CChar::kMoveDodge;
    Press('R');
    EXPECT_EQ(m_p->m_nAction, CChar::kActionNone);
}

TEST_F(SoldierKeysTest, TheLeftShiftDodgesTowardsTheHeldKeyAndFunctionKeysGesture) {
    m_pKeys->KeyDown('A');
    Pump();
    Press(VK_RSHIFT);  // only the left one dodges
    EXPECT_EQ(m_p->m_nMove, CChar::kMoveStill);
    Press(VK_LSHIFT);
    EXPECT_EQ(m_p->m_nMove, CChar::kMoveDodge);
    EXPECT_EQ(m_p->m_nDodgeDir, 2);
    EXPECT_FLOAT_EQ(g_fStamina, 70.0f);
    m_pKeys->KeyUp('A');
    Pump();
    // F5 to F12 play gestures 0 to 5, 8 and 9 when not busy.
    m_p->m_nMove = CChar::kMoveStill;
    m_p->m_nAction = CChar::kActionNone;
    Press(VK_F11);
    EXPECT_EQ(m_p->m_nMove, CChar::kMoveGesture);
    EXPECT_EQ(m_p->m_nGesture, 8);
    m_p->m_nMove = CChar::kMoveStill;
    m_p->m_nAction = CChar::kActionNone;
    Press(VK_F5);
    EXPECT_EQ(m_p->m_nGesture, 0);
}

}  // namespace
