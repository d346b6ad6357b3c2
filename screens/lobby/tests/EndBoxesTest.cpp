// The exit, game exit, quit, warning and reconnect boxes on the recording renderer: their layouts,
// the keys and buttons of each, the leave action without a session, the exits back to the lists
// (the settings panel reset, the options locked), the logout without a session or connection, the
// reconnect's order and the boxes' own timers. The other screens they hide and show are plain
// windows in the UI manager's rows.
#include <kv/testing/FakeClock.h>
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>
#include <kv/win32/Time.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "engine/services/fake/ConsoleSeamsFake.h"
#include "net/services/LobbyScreens.h"
#include "net/services/RoomServices.h"
#include "net/session/AuthConnection.h"
#include "net/session/ClientSession.h"
#include "net/session/LoginRecord.h"
#include "net/session/SessionEndpoints.h"
#include "net/session/tests/fakes/GameRendererFake.h"
#include "net/session/tests/fakes/SessionScreensFake.h"
#include "render/effects/DamageEffect.h"
#include "screens/lobby/CreateRoomDlg.h"
#include "screens/lobby/ExitDlg.h"
#include "screens/lobby/GameExitDlg.h"
#include "screens/lobby/MessageBox.h"
#include "screens/lobby/OptionDlg.h"
#include "screens/lobby/QuitDlg.h"
#include "screens/lobby/ReconnectDlg.h"
#include "screens/lobby/RoomListDlg.h"
#include "screens/lobby/RoomSettingPanel.h"
#include "screens/lobby/ServerListDlg.h"
#include "screens/lobby/UserListDlg.h"
#include "screens/lobby/WarningDlg.h"
#include "screens/lobby/tests/LobbyTestSupport.h"
#include "ui/manager/UIRows.h"
#include "ui/panels/LevelPanel.h"
#include "ui/panels/QuickSelectPanel.h"

// Named, not anonymous: the module's tests are compiled in batches.
namespace end_boxes_test {

using UI::EUIRow;

std::string TextOf(CGUIWindow& window) {
    char sz[CGUIWindow::kTextSize];
    (void)window.GetText(sz);
    return sz;
}

void ExpectRect(CGUIWindow& window, int l, int t, int r, int b) {
    CRectangle rc;
    (void)window.GetRect(&rc);
    EXPECT_EQ(rc.left, l);
    EXPECT_EQ(rc.top, t);
    EXPECT_EQ(rc.right, r);
    EXPECT_EQ(rc.bottom, b);
}

// A screen of another issue in its row: a plain dialog that notes the tick count when it hides.
class CStandIn : public CBaseDlg {
public:
    int SetState(int nState) override {
        if (nState == kStateHidden) dwHiddenAt = GetTickCount();
        return CBaseDlg::SetState(nState);
    }
    DWORD dwHiddenAt = 0;
};

class EndBoxesTest : public lobby_test::LobbyBoxFixture {
protected:
    void SetUp() override {
        LobbyBoxFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_STREQ(RunScriptString("m229 = 'Leave the room?' m230 = 'Leave the game?' m231 = 'Quit?' "
                                     "m694 = 'Log out?' m719 = 'RECONNECT' m230_1 = 'To the list?'"),
                     "::PROCESS SUCCESS");
        session_fakes::Reset();
        fake::ResetConsoleSeams();
        UI::ClearRows();
        for (CBaseDlg* pBox : std::initializer_list<CBaseDlg*>{&m_gameExit, &m_exit, &m_quit, &m_reconnect}) {
            const int nCreated = pBox == &m_gameExit ? m_gameExit.Create(nullptr)
                                 : pBox == &m_exit   ? m_exit.Create(nullptr)
                                 : pBox == &m_quit   ? m_quit.Create(nullptr)
                                                     : m_reconnect.Create(nullptr);
            ASSERT_EQ(nCreated, 1);
            pBox->SetStateImmediate(CGUIWindow::kStateHidden);
        }
        ASSERT_EQ(m_warning.Create(nullptr), 1);
        ASSERT_EQ(m_message.Create(nullptr), 1);
        ASSERT_EQ(m_create.Create(nullptr), 1);
        ASSERT_EQ(m_serverList.Create(nullptr), 1);
        for (CBaseDlg* pBox : std::initializer_list<CBaseDlg*>{&m_warning, &m_message, &m_create, &m_serverList})
            pBox->SetStateImmediate(CGUIWindow::kStateHidden);
        for (CBaseDlg* pList : {static_cast<CBaseDlg*>(&m_roomList), static_cast<CBaseDlg*>(&m_userList)}) {
            CRectangle rc(0, 0, 100, 100);
            ASSERT_EQ(pList->Create("LIST", 0xd0, &rc, nullptr, 0, nullptr), 1);
        }
        for (int n = 0; n < CRoomListDlg::kChannelTabs; ++n) {
            CRectangle rc(10 + 30 * n, 10, 30 + 30 * n, 30);
            ASSERT_EQ(m_roomList.m_ChannelTabs[n].Create("", 0, &rc, &m_roomList, 255 + n, nullptr), 1);
        }
        for (auto& [key, pStandIn] : m_standIns) {
            pStandIn = std::make_unique<CStandIn>();
            CRectangle rc(0, 0, 50, 50);
            ASSERT_EQ(pStandIn->Create("STANDIN", 0xd0, &rc, nullptr, 0, nullptr), 1);
            UI::SetRowWindow(key, pStandIn.get());
        }
        CRectangle rcBuy(5, 5, 20, 20);
        ASSERT_EQ(m_shopBuy.Create("", 0, &rcBuy, StandIn(EUIRow::ShopDlg), CWarningDlg::kShopBuyButtonId), 1);
        ASSERT_EQ(m_quickSelect.Create(nullptr), 1);
        const std::pair<EUIRow, CGUIWindow*> rows[] = {
            {EUIRow::MessageBox, &m_message}, {EUIRow::CreateRoomDlg, &m_create},  {EUIRow::GameExitDlg, &m_gameExit},
            {EUIRow::RoomListDlg, &m_roomList}, {EUIRow::UserListDlg, &m_userList}};
        for (const auto& [key, pWindow] : rows) UI::SetRowWindow(key, pWindow);
        g_pMessageBox = &m_message;
        g_pWarningDlg = &m_warning;
        g_pGameExitDlg = &m_gameExit;
        g_pCreateRoomDlg = &m_create;
        g_pRoomListDlg = &m_roomList;
        g_pUserListDlg = &m_userList;
        g_pServerListDlg = &m_serverList;
        g_pQuickSelectPanel = &m_quickSelect;
        g_pClientSession = nullptr;
        g_pAuthConnection = nullptr;
        g_LoginRecord = CLoginRecord{};
        // The quick-select panel draws on the application object.
        ASSERT_EQ(room_fakes::Renderer().BeginScene(), D3D_OK);
    }
    void TearDown() override {
        (void)room_fakes::Renderer().EndScene();
        (void)room_fakes::Renderer().SetTexture(0, nullptr);
        delete g_pClientSession;
        g_pClientSession = nullptr;
        DeleteAuthConnection();
        g_pMessageBox = nullptr;
        g_pWarningDlg = nullptr;
        g_pGameExitDlg = nullptr;
        g_pCreateRoomDlg = nullptr;
        g_pRoomListDlg = nullptr;
        g_pUserListDlg = nullptr;
        g_pServerListDlg = nullptr;
        g_pQuickSelectPanel = nullptr;
        g_pRoomSettingPanel = nullptr;
        g_pOptionDlg = nullptr;
        g_ChannelType = -1;
        g_LoginRecord = CLoginRecord{};
        UI::ClearRows();
        session_fakes::Reset();
        fake::ResetConsoleSeams();
        LobbyBoxFixture::TearDown();
    }

    CStandIn* StandIn(EUIRow key) {
        for (auto& [k, p] : m_standIns)
            if (k == key) return p.get();
        return nullptr;
    }
    static bool Shown(CGUIWindow& window) { return window.IsVisible() != 0 && window.GetState() == CGUIWindow::kStateShown; }
    // Hidden now or fading out.
    static bool Hiding(CGUIWindow& window) {
        auto* pDlg = dynamic_cast<CBaseDlg*>(&window);
        if (pDlg != nullptr && pDlg->GetFadeMode() == CBaseDlg::kFadeOut) return true;
        return window.IsVisible() == 0;
    }
    void ShowAll() {
        for (auto& [key, p] : m_standIns) p->SetStateImmediate(CGUIWindow::kStateShown);
        for (CBaseDlg* p : std::initializer_list<CBaseDlg*>{&m_message, &m_create, &m_gameExit, &m_roomList, &m_userList})
            p->SetStateImmediate(CGUIWindow::kStateShown);
        (void)m_quickSelect.SetState(CGUIWindow::kStateShown);
    }

    CGameExitDlg m_gameExit;
    CExitDlg m_exit;
    CQuitDlg m_quit;
    CReconnectDlg m_reconnect;
    CWarningDlg m_warning;
    CMessageBox m_message;
    CCreateRoomDlg m_create;
    CServerListDlg m_serverList;
    CRoomListDlg m_roomList;
    CUserListDlg m_userList;
    CQuickSelectPanel m_quickSelect;
    CGUIWindow m_shopBuy;
    std::pair<EUIRow, std::unique_ptr<CStandIn>> m_standIns[9] = {
        {EUIRow::RoomLobbyDlg, nullptr},  {EUIRow::RoomSettingPanel, nullptr}, {EUIRow::GameResultWnd, nullptr},
        {EUIRow::GameReadyWnd, nullptr},  {EUIRow::RoomPasswordDlg, nullptr},  {EUIRow::CodeInputDlg, nullptr},
        {EUIRow::ShopDlg, nullptr},       {EUIRow::HelpPages, nullptr},        {EUIRow::ScoreBoardWnd, nullptr}};
};

TEST_F(EndBoxesTest, EachBoxHasItsCaptionIdSizeAndText) {
    struct CCase {
        CBaseDlg* pBox;
        CGUIStatic* pText;
        const char* szCaption;
        int nId;
        int nHeight;
        const char* szText;
        bool bCloseButton;
    };
    const CCase cases[] = {
        {&m_gameExit, &m_gameExit.GetTextControl(), "EXIT", 1000, 195, "Leave the game?", true},
        {&m_exit, &m_exit.GetTextControl(), "EXIT", 1300, 195, "Leave the room?", true},
        {&m_quit, &m_quit.GetTextControl(), "QUIT", 1100, 195, "Quit?", true},
        {&m_warning, &m_warning.GetTextControl(), "WARNING", 1200, 215, "Log out?", false},
        {&m_reconnect, &m_reconnect.GetTextControl(), "RECONNECT", 1204, 195, "", true},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.szCaption);
        EXPECT_EQ(TextOf(*c.pBox), c.szCaption);
        EXPECT_EQ(c.pBox->GetID(), c.nId);
        ExpectRect(*c.pBox, 0, 0, 430, c.nHeight);
        EXPECT_EQ(TextOf(*c.pText), c.szText);
        EXPECT_EQ(c.pBox->GetCloseButton() != nullptr, c.bCloseButton);
    }
    // The warning box's own places.
    ExpectRect(m_warning.GetTextControl(), 115, 55, 393, 139);
    ExpectRect(m_warning.GetOkButton(), 83, 178, 210, 206);
    ExpectRect(m_warning.GetCancelButton(), 220, 178, 347, 206);
    EXPECT_EQ(m_warning.GetStyle() & 0xf2, 0x82u) << "in front, not draggable, no title buttons";
    ExpectRect(m_reconnect.GetTextControl(), 120, 71, 388, 123);
    ExpectRect(m_quit.GetOkButton(), 83, 158, 210, 186);
    EXPECT_EQ(m_quit.GetTextControl().GetStyle() & 0xf00, 0xa00u);
    EXPECT_EQ(m_gameExit.GetTextControl().GetStyle() & 0xf00, 0x600u);

    // A caller's text stays on the warning box until the texts are loaded again.
    (void)m_warning.CMessageBox::SetText("The server closed");
    EXPECT_EQ(TextOf(m_warning.GetTextControl()), "The server closed");
    m_warning.LoadTextures(nullptr);
    EXPECT_EQ(TextOf(m_warning.GetTextControl()), "Log out?");
    ASSERT_STREQ(RunScriptString("m719 = 'AGAIN'"), "::PROCESS SUCCESS");
    m_reconnect.LoadTextures(nullptr);
    EXPECT_EQ(TextOf(m_reconnect), "AGAIN");
}

// The game exit box stays in the middle of whatever back buffer the application has.
TEST_F(EndBoxesTest, TheGameExitBoxStaysCentred) {
    m_gameExit.SetStateImmediate(CGUIWindow::kStateShown);
    for (const auto& [w, h, x, y] : {std::tuple{1024u, 768u, 297, 286}, std::tuple{1280u, 1024u, 425, 414},
                                     std::tuple{800u, 600u, 185, 202}, std::tuple{431u, 195u, 0, 0}}) {
        SCOPED_TRACE(w);
        room_fakes::Renderer().m_d3dsdBackBuffer.Width = w;
        room_fakes::Renderer().m_d3dsdBackBuffer.Height = h;
        Frame();
        ExpectRect(m_gameExit, x, y, x + 430, y + 195);
    }
    // Hidden, it stays where it was.
    m_gameExit.SetStateImmediate(CGUIWindow::kStateHidden);
    room_fakes::Renderer().m_d3dsdBackBuffer.Width = 1024;
    room_fakes::Renderer().m_d3dsdBackBuffer.Height = 768;
    Frame();
    ExpectRect(m_gameExit, 0, 0, 430, 195);
}

// Without a session (a game started without the lobby) the exit boxes end the game here.
TEST_F(EndBoxesTest, LeavingWithoutASessionEndsTheGame) {
    for (CExitDlg* pBox : {static_cast<CExitDlg*>(&m_gameExit), &m_exit}) {
        SCOPED_TRACE(pBox->GetID());
        session_fakes::Reset();
        fake::ResetConsoleSeams();
        for (int nKind = 0; nKind <= 5; ++nKind) g_DamageEffect.Trigger(nKind, 0);
        g_DamageEffect.ShowHitDirection(1.0f, 0.0f, 0.0f);
        (void)g_LevelPanel.SetState(CGUIWindow::kStateHidden);
        pBox->SetStateImmediate(CGUIWindow::kStateShown);
        (void)pBox->OnCommand(CGUIWindow::kCommandClicked, CBaseDlg::kOkId, 0, 0);
        EXPECT_EQ(fake::ConsoleSteps(), (std::vector<std::string>{"ClearGameData", "CharData::Clear"}));
        for (int nKind = 0; nKind <= 5; ++nKind) EXPECT_EQ(g_DamageEffect.GetState(nKind), 0) << nKind;
        EXPECT_NE(g_DamageEffect.GetState(DAMAGEEFFECT_HITDIRECTION), 0) << "the hit arrow runs out by itself";
        EXPECT_EQ(g_LevelPanel.IsVisible(), 1);
        EXPECT_EQ(session_fakes::Calls(), (std::vector<std::string>{"FreePreview EquipGrid", "SetState EquipGrid 0",
                                                                    "SetState SpawnMapWnd 0"}));
        EXPECT_EQ(pBox->GetFadeMode(), CBaseDlg::kFadeOut);
        g_DamageEffect.Stop(DAMAGEEFFECT_HITDIRECTION);
    }
    // Enter leaves only while the game exit box has the focus; Cancel and close only hide.
    fake::ResetConsoleSeams();
    m_gameExit.SetStateImmediate(CGUIWindow::kStateShown);
    (void)m_gameExit.SetFocus(false);
    (void)m_gameExit.MsgProc(WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_TRUE(fake::ConsoleSteps().empty());
    (void)m_gameExit.SetFocus(true);
    (void)m_gameExit.MsgProc(WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(fake::ConsoleSteps().size(), 2u);
    for (int nId : {CBaseDlg::kCancelId, CBaseDlg::kCloseButtonId}) {
        fake::ResetConsoleSeams();
        m_exit.SetStateImmediate(CGUIWindow::kStateShown);
        (void)m_exit.OnCommand(CGUIWindow::kCommandClicked, nId, 0, 0);
        EXPECT_EQ(m_exit.GetFadeMode(), CBaseDlg::kFadeOut);
        EXPECT_TRUE(fake::ConsoleSteps().empty());
    }
}

// Every way back from a room to the lists resets the settings panel's choices to the channel's
// defaults; only the player's exit also locks the options screen's post-processing again.
TEST_F(EndBoxesTest, LeavingARoomResetsThePanelAndLocksTheRoundsOptions) {
    CRoomSettingPanel panel;
    ASSERT_EQ(panel.Create(&m_renderer), 1);
    COptionDlg options;
    ASSERT_EQ(options.Create(&m_renderer), 1);
    options.SetStateImmediate(CGUIWindow::kStateHidden);
    UI::SetRowWindow(EUIRow::RoomSettingPanel, &panel);
    g_pRoomSettingPanel = &panel;
    g_pOptionDlg = &options;
    g_pClientSession = new CClientSession();
    g_pClientSession->room.roomKind = 1;  // the game mode whose kill limit the channel-1 reset picks
    g_pClientSession->ownSlot.roundStats.value5 = 9;

    struct CCase {
        const char* szName;
        void (*pLeave)();
        int nChannel;
        int nMode, nKill;  // the panel's defaults for the channel (and the session's game mode)
        bool bLocksOptions;
    };
    const CCase cases[] = {
        {"player, channel 2", &LobbyScreens::LeaveRoomAsPlayer, 2, 2, 4, true},
        {"player, channel 1", &LobbyScreens::LeaveRoomAsPlayer, 1, 1, 2, true},
        {"observer", &LobbyScreens::LeaveRoomAsObserver, 2, 2, 4, false},
        {"offline room", &RoomServices::RestoreLobbyScreens, 3, 2, 4, false},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.szName);
        g_ChannelType = c.nChannel;
        panel.SetStateImmediate(CGUIWindow::kStateShown);
        panel.m_nMapIndex = 3;
        panel.m_nModeIndex = 7;
        panel.m_nRoundIndex = 5;
        panel.m_nTimeIndex = 6;
        panel.m_nKillLimitIndex = 9;
        // A round's choices: the effects on, as the game-start command allows.
        options.EnableShaderControl();
        ASSERT_EQ(options.GetCombo(kOptShader)->SetCurSel(1), 1);

        c.pLeave();

        EXPECT_TRUE(Hiding(panel));
        EXPECT_TRUE(Shown(m_roomList));
        EXPECT_EQ(panel.m_nMapIndex, 0);
        EXPECT_EQ(panel.m_nModeIndex, c.nMode);
        EXPECT_EQ(panel.m_nRoundIndex, 2);
        EXPECT_EQ(panel.m_nTimeIndex, 0);
        EXPECT_EQ(panel.m_nKillLimitIndex, c.nKill);
        EXPECT_EQ(options.GetCombo(kOptShader)->GetCurSel(), c.bLocksOptions ? 0 : 1);
        EXPECT_EQ(options.GetControl(kOptShader).IsEnabled(), c.bLocksOptions ? 0 : 1);
    }
    EXPECT_EQ(g_pClientSession->ownSlot.roundStats.value5, 0) << "the channel-1 reset clears the kill count";

    // Before the UI manager made the two screens (or after it deleted them) the exits skip them.
    g_pRoomSettingPanel = nullptr;
    g_pOptionDlg = nullptr;
    UI::SetRowWindow(EUIRow::RoomSettingPanel, StandIn(EUIRow::RoomSettingPanel));
    LobbyScreens::LeaveRoomAsPlayer();
    LobbyScreens::LeaveRoomAsObserver();
    RoomServices::RestoreLobbyScreens();
    EXPECT_TRUE(Shown(m_userList));
}

TEST_F(EndBoxesTest, TheQuitBoxClosesTheMainWindowOnlyOnOk) {
    // Cancel, the close button and Enter without the focus: nothing closes.
    for (int nId : {CBaseDlg::kCancelId, CBaseDlg::kCloseButtonId}) {
        (void)m_quit.SetState(CGUIWindow::kStateShown);
        (void)m_quit.OnCommand(CGUIWindow::kCommandClicked, nId, 0, 0);
        EXPECT_EQ(m_quit.GetFadeMode(), CBaseDlg::kFadeOut);
    }
    m_quit.SetStateImmediate(CGUIWindow::kStateShown);
    (void)m_quit.SetFocus(false);
    (void)m_quit.MsgProc(WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(TakeCloses(), 0);
    // OK, without a session too; Enter with the focus does the same.
    (void)m_quit.OnCommand(CGUIWindow::kCommandClicked, CBaseDlg::kOkId, 0, 0);
    EXPECT_EQ(TakeCloses(), 1);
    EXPECT_EQ(m_quit.GetFadeMode(), CBaseDlg::kFadeOut);
    m_quit.SetStateImmediate(CGUIWindow::kStateShown);
    (void)m_quit.SetFocus(true);
    (void)m_quit.MsgProc(WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(TakeCloses(), 1);
    // Shown again, its buttons are back.
    (void)m_quit.GetOkButton().SetState(CGUIWindow::kStateHidden);
    (void)m_quit.SetState(CGUIWindow::kStateShown);
    EXPECT_EQ(m_quit.GetOkButton().IsVisible(), 1);
}

TEST_F(EndBoxesTest, TheWarningBoxLogsOutOnOkOrEnterWhileOkIsShown) {
    // Enter without the focus logs out, as long as OK is shown.
    g_ChannelType = 2;
    (void)m_warning.SetState(CGUIWindow::kStateShown);
    (void)m_warning.SetFocus(false);
    (void)m_warning.MsgProc(WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(g_ChannelType, -1);
    EXPECT_EQ(m_warning.GetFadeMode(), CBaseDlg::kFadeOut);
    EXPECT_EQ(fake::ConsoleSteps().size(), 2u);
    // With OK hidden, Enter does nothing.
    fake::ResetConsoleSeams();
    g_ChannelType = 2;
    m_warning.SetStateImmediate(CGUIWindow::kStateShown);
    (void)m_warning.GetOkButton().SetState(CGUIWindow::kStateHidden);
    (void)m_warning.MsgProc(WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(g_ChannelType, 2);
    EXPECT_TRUE(fake::ConsoleSteps().empty());
    EXPECT_EQ(m_warning.IsVisible(), 1);
    // Cancel only hides; shown again, OK and Cancel are back.
    (void)m_warning.OnCommand(CGUIWindow::kCommandClicked, CBaseDlg::kCancelId, 0, 0);
    EXPECT_EQ(m_warning.GetFadeMode(), CBaseDlg::kFadeOut);
    EXPECT_EQ(g_ChannelType, 2);
    (void)m_warning.SetState(CGUIWindow::kStateShown);
    EXPECT_EQ(m_warning.GetOkButton().IsVisible(), 1);
    EXPECT_EQ(m_warning.GetCancelButton().IsVisible(), 1);
    // OK logs out.
    (void)m_warning.OnCommand(CGUIWindow::kCommandClicked, CBaseDlg::kOkId, 0, 0);
    EXPECT_EQ(g_ChannelType, -1);
    EXPECT_EQ(fake::ConsoleSteps().size(), 2u);
}

// The logout's screens, whatever is left of a session: every listed screen hidden, the tabs back
// to the first channel, the hidden buttons back. Twice in a row changes nothing more.
TEST_F(EndBoxesTest, TheLogoutLeavesNoLobbyScreen) {
    for (int nRound = 0; nRound < 2; ++nRound) {
        SCOPED_TRACE(nRound);
        ShowAll();
        g_ChannelType = 3;
        m_roomList.m_nChannelTab = 2;
        m_roomList.m_nRequestedTab = 1;
        (void)m_message.GetOkButton().SetState(CGUIWindow::kStateHidden);
        (void)m_message.GetCancelButton().SetState(CGUIWindow::kStateHidden);
        (void)m_shopBuy.SetState(CGUIWindow::kStateHidden);
        if (nRound == 0) g_pAuthConnection = NewAuthConnection();
        fake::ResetConsoleSeams();
        session_fakes::Reset();

        CWarningDlg::Logout();

        EXPECT_EQ(fake::ConsoleSteps(), (std::vector<std::string>{"ClearGameData", "CharData::Clear"}));
        EXPECT_EQ(g_pClientSession, nullptr);
        EXPECT_EQ(g_pAuthConnection, nullptr);
        EXPECT_EQ(g_ChannelType, -1);
        EXPECT_EQ(m_message.GetOkButton().IsVisible(), 1);
        EXPECT_EQ(m_message.GetCancelButton().IsVisible(), 1);
        EXPECT_EQ(m_shopBuy.IsVisible(), 1);
        for (CBaseDlg* p : std::initializer_list<CBaseDlg*>{&m_message, &m_create, &m_gameExit, &m_roomList, &m_userList})
            EXPECT_TRUE(Hiding(*p)) << TextOf(*p);
        for (EUIRow key : {EUIRow::RoomLobbyDlg, EUIRow::RoomSettingPanel, EUIRow::GameResultWnd, EUIRow::GameReadyWnd,
                           EUIRow::RoomPasswordDlg, EUIRow::CodeInputDlg})
            EXPECT_TRUE(Hiding(*StandIn(key))) << UI::GetRowName(key);
        EXPECT_FALSE(Hiding(*StandIn(EUIRow::HelpPages))) << "not the logout's";
        EXPECT_EQ(session_fakes::Calls(), (std::vector<std::string>{"FreePreview EquipGrid", "SetState EquipGrid 0",
                                                                    "SetState SpawnMapWnd 0"}));
        EXPECT_EQ(m_roomList.m_nChannelTab, 0);
        EXPECT_EQ(m_roomList.m_nRequestedTab, 0);
        for (int n = 0; n < CRoomListDlg::kChannelTabs; ++n) {
            EXPECT_EQ(m_roomList.m_ChannelTabs[n].IsVisible(), 0);
            EXPECT_EQ(m_roomList.m_ChannelTabs[n].GetButtonState(), n == 0 ? 2 : 0);
            EXPECT_EQ(m_serverList.GetChannelButton(n).IsVisible(), 0);
            EXPECT_EQ(m_serverList.GetChannelButton(n).GetButtonState(), n == 0 ? 2 : 0);
        }
        EXPECT_EQ(m_serverList.GetChosenChannel(), 0);
        EXPECT_EQ(m_quickSelect.IsVisible(), 0);
    }
}

// The reconnect keeps the server's number, hides the screens, waits 5 s on the clock and only
// then lets the session go; it always ends with a new authentication connection.
TEST_F(EndBoxesTest, TheReconnectRunsItsStepsInOrder) {
    platform::testing::FakeClock clock(1'000'000'000ull);
    // Nothing listens there: the new connection's attempt is refused at once.
    const CSessionEndpoints saved = g_SessionEndpoints;
    g_SessionEndpoints.authPort = 1;
    for (bool bWithSession : {true, false}) {
        SCOPED_TRACE(bWithSession);
        ShowAll();
        fake::ResetConsoleSeams();
        session_fakes::Reset();
        g_LoginRecord = CLoginRecord{};
        if (bWithSession) {
            g_pClientSession = new CClientSession();
            g_pClientSession->reconnectKey = 0x0500000000000123LL;
        }
        DeleteAuthConnection();  // the previous round's reconnect left its new connection
        g_pAuthConnection = NewAuthConnection();
        g_pAuthConnection->hostChoice = 7;  // no connection picks it: marks the old one
        const DWORD dwStart = GetTickCount();
        m_reconnect.SetStateImmediate(CGUIWindow::kStateShown);

        (void)m_reconnect.OnCommand(CGUIWindow::kCommandClicked, CBaseDlg::kOkId, 0, 0);

        EXPECT_EQ(g_pClientSession, nullptr);
        ASSERT_NE(g_pAuthConnection, nullptr);
        EXPECT_LT(g_pAuthConnection->hostChoice, 2) << "a new connection";
        EXPECT_EQ(m_reconnect.GetFadeMode(), CBaseDlg::kFadeOut);
        if (!bWithSession) {
            EXPECT_EQ(GetTickCount() - dwStart, 0u) << "no wait without a session";
            EXPECT_TRUE(fake::ConsoleSteps().empty());
            EXPECT_EQ(g_LoginRecord.reconnectKey, -1);
            EXPECT_FALSE(Hiding(*StandIn(EUIRow::RoomLobbyDlg)));
            continue;
        }
        EXPECT_EQ(g_LoginRecord.reconnectKey, 0x0500000000000123LL);
        EXPECT_EQ(g_LoginRecord.reconnectServerId, 5);
        EXPECT_EQ(fake::ConsoleSteps(), (std::vector<std::string>{"ClearGameData", "CharData::Clear"}));
        // The screens went before the wait, the session after it (its reset clears the round clock).
        EXPECT_EQ(GetTickCount() - dwStart, CReconnectDlg::kReconnectWaitMs);
        for (EUIRow key : {EUIRow::HelpPages, EUIRow::RoomLobbyDlg, EUIRow::RoomSettingPanel, EUIRow::GameResultWnd,
                           EUIRow::GameReadyWnd, EUIRow::RoomPasswordDlg}) {
            EXPECT_TRUE(Hiding(*StandIn(key))) << UI::GetRowName(key);
            EXPECT_EQ(StandIn(key)->dwHiddenAt, dwStart) << UI::GetRowName(key);
        }
        EXPECT_FALSE(Hiding(*StandIn(EUIRow::CodeInputDlg))) << "not the reconnect's";
        for (CBaseDlg* p : std::initializer_list<CBaseDlg*>{&m_create, &m_gameExit, &m_roomList, &m_userList})
            EXPECT_TRUE(Hiding(*p));
        EXPECT_EQ(session_fakes::Calls(),
                  (std::vector<std::string>{"FreePreview EquipGrid", "SetState EquipGrid 0", "SetState SpawnMapWnd 0",
                                            "ClearRoundClock"}));
    }
    // A negative key gives a negative server number: the shift keeps the sign.
    g_pClientSession = new CClientSession();
    g_pClientSession->reconnectKey = -0x0100000000000000LL * 3;
    m_reconnect.Reconnect();
    EXPECT_EQ(g_LoginRecord.reconnectServerId, -3);
    g_SessionEndpoints = saved;
}

TEST_F(EndBoxesTest, TheReconnectBoxHidesOnEnterAndAfterFiveSecondsShown) {
    // Enter only hides.
    m_reconnect.SetStateImmediate(CGUIWindow::kStateShown);
    g_pClientSession = new CClientSession();
    (void)m_reconnect.MsgProc(WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(m_reconnect.GetFadeMode(), CBaseDlg::kFadeOut);
    EXPECT_NE(g_pClientSession, nullptr);
    EXPECT_EQ(g_pAuthConnection, nullptr);

    // A quarter second a frame: still shown after 20 frames (5.0 s), hidden by the 21st.
    g_fFrameTime = 0.25f;
    for (int nShowing = 0; nShowing < 2; ++nShowing) {
        SCOPED_TRACE(nShowing);
        m_reconnect.SetStateImmediate(CGUIWindow::kStateShown);
        Frame();  // a frame hidden first would zero the timer; shown, it counts from here
        int nFrames = 1;
        while (m_reconnect.GetFadeMode() != CBaseDlg::kFadeOut && nFrames < 200) {
            Frame();
            ++nFrames;
        }
        EXPECT_EQ(nFrames, 21);
        EXPECT_EQ(m_reconnect.GetShownTime(), 0.0f);
        m_reconnect.SetStateImmediate(CGUIWindow::kStateHidden);
        Frame();
    }
    // Without the permission to show, showing hides.
    m_reconnect.AllowShowing(false);
    (void)m_reconnect.SetState(CGUIWindow::kStateShown);
    EXPECT_EQ(m_reconnect.IsVisible(), 0);
}

}  // namespace end_boxes_test
