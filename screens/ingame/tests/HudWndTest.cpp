// The display window: its creation and texture table, the chat kind on showing, the chat line's
// keys with the text input object, the weapon bar's steps and the announcement's 3-second rule.
#include <gtest/gtest.h>
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>

#include <memory>
#include <vector>

#include "engine/services/GameGlobals.h"
#include "game/leveldata/LevelFlags.h"
#include "game/services/IMEInput.h"
#include "game/tables/ItemTable.h"
#include "game/tables/tests/ItemTableText.h"
#include "net/commands/tests/fakes/CommandWorldFake.h"
#include "net/session/ClientSession.h"
#include "net/session/RoomRecords.h"
#include "screens/ingame/HudFrameValues.h"
#include "screens/ingame/HudWnd.h"
#include "screens/ingame/tests/HudTestSupport.h"
#include "screens/lobby/GameExitDlg.h"
#include "soldier/services/SpectatedTeam.h"
#include "tools/kvcontent/formats/ItemTableWriter.h"
#include "ui/toolkit/IconTextures.h"
#include "ui/toolkit/tests/ToolkitTestSupport.h"

namespace {

class HudWndTest : public toolkit_test::ManagerResetTest {
protected:
    void SetUp() override {
        toolkit_test::ManagerResetTest::SetUp();
        m_pSession = std::make_unique<CClientSession>();
        g_pClientSession = m_pSession.get();
        GUI::g_pIMEInput = &m_ime;
        ASSERT_EQ(m_hud.Create(nullptr), 1);
        (void)m_hud.SetState(CGUIWindow::kStateHidden);
    }
    void TearDown() override {
        g_ItemTable.Clear();
        g_bLevelLoaded = 0;
        ResetAllSlots(nullptr);
        command_fakes::Get().localIndex = -1;
        hud_test::SoldierCalls() = hud_test::CSoldierCalls{};
        g_pClientSession = nullptr;
        g_pGameExitDlg = nullptr;
        toolkit_test::ManagerResetTest::TearDown();
    }
    int Key(int vk) { return m_hud.MsgProc(WM_KEYDOWN, static_cast<WPARAM>(vk), 0); }

    std::unique_ptr<CClientSession> m_pSession;
    CIMEInput m_ime;
    CHudWnd m_hud;
};

TEST_F(HudWndTest, CreatingMakesTheIdleWindowWithFiveEmptyKills) {
    CRectangle rc;
    (void)m_hud.GetRect(&rc);
    EXPECT_EQ(rc.right - rc.left, 1);
    EXPECT_EQ(rc.bottom - rc.top, 1);
    EXPECT_EQ(m_hud.GetID(), CHudWnd::kId);
    EXPECT_EQ(m_hud.GetStyle(), CGUIWindow::kStyleMouseTransparent | CGUIWindow::kStyleNoBackground);
    EXPECT_EQ(m_hud.m_KillVictims.size(), 5u);
    EXPECT_EQ(m_hud.m_KillOwnTeam.size(), 5u);
    EXPECT_EQ(m_hud.m_nAnnounceIndex, -1);
    EXPECT_EQ(m_hud.IsVisible(), 0);
    EXPECT_EQ(CHudWnd::GetInstance(), nullptr) << "only the one display answers, once it is created";
    // A hidden window takes no keys.
    EXPECT_EQ(Key(VK_RETURN), 1);
    EXPECT_FALSE(m_hud.m_bChatActive);
}

// The display is one lasting object: when the interface is made again in the same process, its
// creation loads the page textures anew, and the handles of the first creation (which belonged to a
// texture manager that is gone) must not stay in front of them.
TEST_F(HudWndTest, CreatingAgainHoldsOnlyTheNewPages) {
    ASSERT_EQ(tables_test::LoadItemTableText(formats::DemoItemTable()), 1);
    ASSERT_EQ(m_hud.Create(nullptr), 1);
    const std::size_t nWeaponPages = m_hud.m_WeaponNamePages.size();
    const std::size_t nIconPages = m_hud.m_EquipIconPages.size();
    const std::size_t nNamePages = m_hud.m_EquipNamePages.size();
    EXPECT_EQ(nWeaponPages, 1u) << "the demo table's weapons fit on one page of names";
    EXPECT_GE(nIconPages, 1u);
    EXPECT_GE(nNamePages, 1u);
    ASSERT_EQ(m_hud.Create(nullptr), 1);
    EXPECT_EQ(m_hud.m_WeaponNamePages.size(), nWeaponPages);
    EXPECT_EQ(m_hud.m_EquipIconPages.size(), nIconPages);
    EXPECT_EQ(m_hud.m_EquipNamePages.size(), nNamePages);
    m_hud.LoadTextures(nullptr);
    EXPECT_EQ(m_hud.m_WeaponNamePages.size(), nWeaponPages);
}

TEST_F(HudWndTest, ShowingTakesTheChatKindFromTheRoomAndF1OnlyOutsideTeamRooms) {
    struct Case {
        int nRoomKind;
        short nShown, nAfterF1;
    };
    for (const Case c :
         {Case{1, CHudWnd::kChatTeam, CHudWnd::kChatTeam}, Case{0, CHudWnd::kChatAll, CHudWnd::kChatAll},
          Case{4, CHudWnd::kChatAll, CHudWnd::kChatAll}}) {
        m_pSession->room.roomKind = c.nRoomKind;
        m_hud.m_nChatKind = CHudWnd::kChatThird;
        (void)m_hud.SetState(CGUIWindow::kStateShown);
        EXPECT_EQ(m_hud.m_nChatKind, c.nShown) << c.nRoomKind;
        (void)Key(VK_F3);
        EXPECT_EQ(m_hud.m_nChatKind, CHudWnd::kChatThird);
        (void)Key(VK_F1);
        EXPECT_EQ(m_hud.m_nChatKind, c.nRoomKind == 1 ? CHudWnd::kChatThird : CHudWnd::kChatAll)
            << c.nRoomKind;
        (void)Key(VK_F2);
        EXPECT_EQ(m_hud.m_nChatKind, CHudWnd::kChatTeam);
    }
}

TEST_F(HudWndTest, EnterOpensTheChatEscCancelsAndHidingCloses) {
    (void)m_hud.SetState(CGUIWindow::kStateShown);
    std::snprintf(m_hud.m_szChatLine, sizeof m_hud.m_szChatLine, "%s", "kept");
    EXPECT_EQ(Key(VK_RETURN), 2);
    EXPECT_TRUE(m_hud.m_bChatActive);
    EXPECT_EQ(m_ime.m_pFocusEdit, &m_hud);
    EXPECT_EQ(m_ime.m_nMaxLength, CHudWnd::kChatMaxChars);
    EXPECT_STREQ(m_ime.GetText(), "kept") << "the last line is offered again";
    EXPECT_EQ(Key(VK_ESCAPE), 2);
    EXPECT_FALSE(m_hud.m_bChatActive);
    EXPECT_EQ(m_ime.m_pFocusEdit, nullptr);
    EXPECT_STREQ(m_ime.GetText(), "");
    EXPECT_STREQ(m_hud.m_szChatLine, "");
    EXPECT_NE(Key(VK_ESCAPE), 2) << "a closed chat leaves Esc to the others";
    // An empty line closes the chat without sending.
    EXPECT_EQ(Key(VK_RETURN), 2);
    EXPECT_NE(Key(VK_RETURN), 2);
    EXPECT_FALSE(m_hud.m_bChatActive);
    // Hiding the window closes an open chat and gives the text input back.
    EXPECT_EQ(Key(VK_RETURN), 2);
    (void)m_hud.SetState(CGUIWindow::kStateHidden);
    EXPECT_FALSE(m_hud.m_bChatActive);
    EXPECT_EQ(m_ime.m_pFocusEdit, nullptr);
    // Without a text input object the chat cannot open.
    (void)m_hud.SetState(CGUIWindow::kStateShown);
    GUI::g_pIMEInput = nullptr;
    EXPECT_EQ(m_hud.SetChatFocus(true), -1);
    EXPECT_NE(Key(VK_RETURN), 2);
    EXPECT_FALSE(m_hud.m_bChatActive);
}

TEST_F(HudWndTest, EnterDoesNothingWhileTheExitBoxIsShown) {
    CGameExitDlg exitBox;
    ASSERT_EQ(exitBox.Create(nullptr), 1);
    g_pGameExitDlg = &exitBox;
    (void)m_hud.SetState(CGUIWindow::kStateShown);
    exitBox.SetStateImmediate(CGUIWindow::kStateShown);
    EXPECT_EQ(Key(VK_RETURN), 2);
    EXPECT_FALSE(m_hud.m_bChatActive);
    exitBox.SetStateImmediate(CGUIWindow::kStateHidden);
    EXPECT_EQ(Key(VK_RETURN), 2);
    EXPECT_TRUE(m_hud.m_bChatActive);
}

// An observer in a running game: Space walks every player slot that can be viewed, then none, then
// starts again; the left button walks the second team's half. Outside a game nothing is viewed.
TEST_F(HudWndTest, AnObserversSpaceAndLeftButtonWalkTheSoldiersTheyMayView) {
    m_pSession->observer = 1;
    m_pSession->ownSlot.slotIndex = 33;
    m_pSession->room.playerLimit = 16;
    for (const int nSlot : {1, 4, 9, 12}) g_RoomSlots[nSlot].slotIndex = nSlot;
    hud_test::SoldierCalls().viewable = {1, 4, 9, 12, 13};  // 13 has no player: never asked
    (void)m_hud.SetState(CGUIWindow::kStateShown);
    (void)Key(VK_SPACE);
    EXPECT_TRUE(hud_test::SoldierCalls().views.empty()) << "no game runs";
    g_bLevelLoaded = 1;
    std::vector<int> viewed;
    for (int i = 0; i < 6; ++i) {
        (void)Key(VK_SPACE);
        viewed.push_back(hud_test::SoldierCalls().nViewed);
    }
    EXPECT_EQ(viewed, (std::vector<int>{1, 4, 9, 12, -1, 1}));
    EXPECT_EQ(g_nSpectatedTeam, 0);
    viewed.clear();
    for (int i = 0; i < 3; ++i) {
        (void)m_hud.MsgProc(WM_LBUTTONDOWN, 0, 0);
        viewed.push_back(hud_test::SoldierCalls().nViewed);
    }
    EXPECT_EQ(viewed, (std::vector<int>{9, 12, -1}));
    EXPECT_EQ(g_nSpectatedTeam, 1);
    EXPECT_TRUE(hud_test::SoldierCalls().selected.empty()) << "the weapon bar is hidden";
}

// An observer who moved into a player slot while the game runs watches until the next round
// starts, and then walks his new team's soldiers: Space goes through that team's half of the room,
// the second team's for a slot in the second half, the first team's for one in the first.
TEST_F(HudWndTest, AnObserverWhoTookAPlayerSlotWalksTheSoldiersOfThatSlotsTeam) {
    m_pSession->observer = 1;
    m_pSession->room.playerLimit = 16;
    for (const int nSlot : {1, 4, 9, 12}) g_RoomSlots[nSlot].slotIndex = nSlot;
    hud_test::SoldierCalls().viewable = {1, 4, 9, 12};
    g_bLevelLoaded = 1;
    (void)m_hud.SetState(CGUIWindow::kStateShown);
    const struct {
        int nOwnSlot, nTeam;
        std::vector<int> walked;
    } cases[] = {{10, 1, {9, 12, -1}}, {2, 0, {1, 4, -1}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nOwnSlot);
        // The slot as the move writes it: the room's record holds the team.
        m_pSession->ownSlot.slotIndex = c.nOwnSlot;
        g_RoomSlots[c.nOwnSlot].slotIndex = c.nOwnSlot;
        g_RoomSlots[c.nOwnSlot].team = c.nTeam;
        hud_test::SoldierCalls().nViewed = -1;
        command_fakes::Get().localIndex = -1;
        std::vector<int> walked;
        for (std::size_t i = 0; i < c.walked.size(); ++i) {
            (void)Key(VK_SPACE);
            walked.push_back(hud_test::SoldierCalls().nViewed);
        }
        EXPECT_EQ(walked, c.walked);
        EXPECT_EQ(g_nSpectatedTeam, c.nTeam);
    }
}

TEST_F(HudWndTest, TheWeaponBarOpensForSixSecondsOnTheCurrentWeaponAndTwoOnAPickedSlot) {
    struct Step {
        const char* szWhat;
        int nSlot, nCurrent;
        float fTimeBefore;  // the bar's time left before the call
        float fTime;
        int nSelected;
        int nOpenSlot;  // the slot whose picture is open, -1 none
    };
    const Step steps[] = {
        {"hidden, current weapon in no slot: stays hidden", -1, -1, 0.0f, 0.0f, 0, -1},
        {"hidden, slot 3 picked", 3, -1, 0.0f, 2.0f, 3, 3},
        {"showing, slot 5 picked: only the selection moves", 5, -1, 1.5f, 2.0f, 5, 3},
        {"showing, the wheel: the time grows to six", -1, 6, 1.0f, 6.0f, 5, 3},
        {"hidden again, the current weapon's slot 6", -1, 6, 0.0f, 6.0f, 6, 6},
        {"a slot past the bar while hidden: nothing opens", 9, -1, 0.0f, 0.0f, 6, -1},
    };
    for (const Step& s : steps) {
        m_hud.m_fWeaponBarTime = s.fTimeBefore;
        m_hud.OpenWeaponBar(s.nSlot, s.nCurrent);
        EXPECT_FLOAT_EQ(m_hud.m_fWeaponBarTime, s.fTime) << s.szWhat;
        EXPECT_EQ(m_hud.m_nWeaponBarSel, s.nSelected) << s.szWhat;
        for (int i = 0; i < CHudWnd::kWeaponSlots; ++i)
            EXPECT_EQ(m_hud.m_fWeaponBarOpen[i], i == s.nOpenSlot ? 1.0f : 0.0f) << s.szWhat << " slot " << i;
    }
    // Without a local soldier the bar hides at once.
    m_hud.m_fWeaponBarTime = 4.0f;
    m_hud.ShowWeaponBar(2);
    EXPECT_EQ(m_hud.m_fWeaponBarTime, 0.0f);
    EXPECT_EQ(m_hud.FindWeaponSlot(0), -1);
}

TEST_F(HudWndTest, ANewAnnouncementRestartsItsThreeSecondsTheSameOneKeepsRunning) {
    m_hud.SetAnnouncement(2);
    EXPECT_EQ(m_hud.m_nAnnounceIndex, 2);
    EXPECT_FLOAT_EQ(m_hud.m_fAnnounceTime, 3.0f);
    m_hud.m_fAnnounceTime = 1.25f;  // the drawing counted it down
    m_hud.SetAnnouncement(2);
    EXPECT_FLOAT_EQ(m_hud.m_fAnnounceTime, 1.25f);
    m_hud.SetAnnouncement(0);
    EXPECT_FLOAT_EQ(m_hud.m_fAnnounceTime, 3.0f);
    // Events keep the caller's kind and point for three seconds.
    const float point[3] = {1.0f, -2.0f, 3.5f};
    m_hud.AddGameEvent(2, point);
    m_hud.AddGameEvent(0, nullptr);
    ASSERT_EQ(m_hud.m_Events.size(), 1u);
    EXPECT_EQ(m_hud.m_Events[0].m_nKind, 2);
    EXPECT_EQ(m_hud.m_Events[0].m_vPos[1], -2.0f);
    EXPECT_FLOAT_EQ(m_hud.m_Events[0].m_fTime, 3.0f);
}

}  // namespace

namespace {

// The frame's early returns: events age even while hidden; a hidden window answers the base's
// hidden result, a frame without a game the base's result, a switched-off display 1.
// The weapon bar's pictures are the UI manager's weapon atlases, page for page, as far as the
// display has pages; the window's own atlases are handed on beside them.
TEST_F(HudWndTest, ThePanelsDrawTheWeaponPicturesFromTheSharedWeaponAtlases) {
    unsigned char pages[ingame::kIconPages + 2] = {};
    const std::vector<CBaseTexture*> saved = g_WeaponIconTextures;
    g_WeaponIconTextures.clear();
    for (unsigned char& page : pages) g_WeaponIconTextures.push_back(reinterpret_cast<CBaseTexture*>(&page));
    g_WeaponIconTextures[1] = nullptr;  // an atlas that did not load keeps its place
    const CHudAtlases atlases = m_hud.PanelAtlases();
    for (int i = 0; i < ingame::kIconPages; ++i)
        EXPECT_EQ(atlases.pWeaponIcons[i], g_WeaponIconTextures[i]) << i;
    EXPECT_EQ(atlases.pMain, m_hud.m_pMainAtlas);
    EXPECT_EQ(atlases.pSecond, m_hud.m_pTex18Atlas);
    g_WeaponIconTextures = saved;
    const CHudAtlases none = m_hud.PanelAtlases();
    for (int i = static_cast<int>(saved.size()); i < ingame::kIconPages; ++i)
        EXPECT_EQ(none.pWeaponIcons[i], nullptr);
}

TEST_F(HudWndTest, RenderAgesEventsAndReturnsEarlyWithoutAGameOrDisplay) {
    const float fSavedFrame = g_fFrameTime;
    const float pos[3] = {1.0f, 2.0f, 3.0f};
    m_hud.AddGameEvent(1, pos);
    g_fFrameTime = 2.0f;
    EXPECT_EQ(m_hud.Render(nullptr), 3) << "hidden";
    ASSERT_EQ(m_hud.m_Events.size(), 1u);
    EXPECT_FLOAT_EQ(m_hud.m_Events[0].m_fTime, 1.0f);
    EXPECT_EQ(m_hud.Render(nullptr), 3);
    EXPECT_TRUE(m_hud.m_Events.empty()) << "3 seconds after it was added";

    (void)m_hud.SetState(CGUIWindow::kStateShown);
    g_bLevelLoaded = 0;
    EXPECT_EQ(m_hud.Render(nullptr), 0) << "no game: the base's result";
    g_bLevelLoaded = 1;
    g_bHudDisplaySwitch = 0;
    EXPECT_EQ(m_hud.Render(nullptr), 1);
    g_bHudDisplaySwitch = 1;
    g_fFrameTime = fSavedFrame;
}

}  // namespace
