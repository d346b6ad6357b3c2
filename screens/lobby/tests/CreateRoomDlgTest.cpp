// The create room form on the recording renderer: its preparation per channel type, the record its
// OK and Enter hand to the request builder (read back from the session's current room, which the
// builder fills before it sends), the password row, the guard, Cancel and the default title.
#include <kv/crt/Rand.h>
#include <kv/text/Ansi.h>
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "game/wordfilter/WordFilter.h"
#include "net/services/LobbyScreens.h"
#include "net/session/ClientSession.h"
#include "net/session/RoomRecords.h"
#include "screens/lobby/ConfirmBox.h"
#include "screens/lobby/CreateRoomDlg.h"
#include "screens/lobby/RoomListDlg.h"
#include "screens/lobby/UserListDlg.h"
#include "screens/lobby/tests/LobbyTestSupport.h"
#include "tools/kvcontent/formats/WordListWriter.h"
#include "ui/toolkit/WindowManager.h"

// Named, not anonymous: the module's tests are compiled in batches.
namespace create_room_test {

constexpr const char* kUntouched = "untouched";

std::string TextOf(CGUIWindow& window) {
    char sz[CGUIWindow::kTextSize];
    (void)window.GetText(sz);
    return sz;
}

std::vector<std::string> ItemsOf(CGUIComboBox& combo) {
    std::vector<std::string> items;
    for (int i = 0; combo.GetItemText(i) != nullptr; ++i) items.emplace_back(combo.GetItemText(i));
    return items;
}

CRectangle RectOf(CGUIWindow& window) {
    CRectangle rc;
    (void)window.GetRect(&rc);
    return rc;
}

void ExpectRect(CGUIWindow& window, int l, int t, int r, int b) {
    const CRectangle rc = RectOf(window);
    EXPECT_EQ(rc.left, l);
    EXPECT_EQ(rc.top, t);
    EXPECT_EQ(rc.right, r);
    EXPECT_EQ(rc.bottom, b);
}

// The open confirmation box (the form's "m232" question), or null.
CConfirmBox* OpenConfirmBox() {
    for (CGUIWindow* pWindow : GUI::g_GUIWindowList)
        if (pWindow->GetID() == CConfirmBox::kBoxId && pWindow->IsVisible() != 0)
            return static_cast<CConfirmBox*>(pWindow);
    return nullptr;
}

class CreateRoomDlgTest : public lobby_test::LobbyBoxFixture {
protected:
    void SetUp() override {
        LobbyBoxFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_STREQ(RunScriptString("m198 = 'Password' m213 = 'Title' m695 = 'Password' m696 = 'Kind' "
                                     "m697 = 'Small' m698 = 'Team' m727 = 'Come in' m728 = 'Battle on' "
                                     "m232 = 'Type a password' m2 = 'Notice'"),
                     "::PROCESS SUCCESS");
        // Kind 0 first at 1, kind 3 at 2, kind 1 at 3; no room kind any channel creates at 0.
        g_MapList = {{2, "Canyon", 24}, {0, "Montana", 24}, {3, "Harbor", 8}, {1, "Dunes", 16}, {0, "Bay", 8}};
        g_ChannelType = -1;
        kv_srand(1);
        ASSERT_EQ(m_form.Create(nullptr), 1);
        m_form.SetStateImmediate(CGUIWindow::kStateHidden);
        (void)m_form.MoveWindow(396, 270, 430, 245);
        g_pCreateRoomDlg = &m_form;
        for (CBaseDlg* pList : {static_cast<CBaseDlg*>(&m_roomList), static_cast<CBaseDlg*>(&m_userList)}) {
            CRectangle rc(0, 0, 100, 100);
            ASSERT_EQ(pList->Create("LIST", 0xd0, &rc, nullptr, 0, nullptr), 1);
            pList->SetStateImmediate(CGUIWindow::kStateHidden);
        }
        g_pRoomListDlg = &m_roomList;
        g_pUserListDlg = &m_userList;
        g_pClientSession = new CClientSession();
        std::snprintf(g_pClientSession->room.title, sizeof g_pClientSession->room.title, "%s", kUntouched);
    }
    void TearDown() override {
        delete g_pClientSession;
        g_pClientSession = nullptr;
        g_pCreateRoomDlg = nullptr;
        g_pRoomListDlg = nullptr;
        g_pUserListDlg = nullptr;
        g_ChannelType = -1;
        g_MapList.clear();
        g_WordFilter.ReadWordList(nullptr, 0);
        g_WordFilter.Reset();
        LobbyBoxFixture::TearDown();
    }

    // Shows the form as the room list does and lets its fade run.
    void Show() {
        (void)m_form.SetState(CGUIWindow::kStateShown);
        (void)m_form.SetFocus(true);
        Frame();
    }
    [[nodiscard]] const CRoomInfo& Sent() const { return g_pClientSession->room; }
    [[nodiscard]] bool NothingSent() const { return std::string(Sent().title) == kUntouched; }
    // The password switch as a click on it would leave it: checked or not, the form told.
    void Switch(bool bOn) {
        (void)m_form.GetPasswordSwitch().SetCheck(bOn ? 1 : 0);
        (void)m_form.OnCommand(CGUIWindow::kCommandChecked, CCreateRoomDlg::kPasswordSwitchId, bOn ? 1 : 0, 0);
    }
    void ClickOk() { (void)m_form.OnCommand(CGUIWindow::kCommandClicked, CBaseDlg::kOkId, 0, 0); }
    void Forget() {
        std::snprintf(g_pClientSession->room.title, sizeof g_pClientSession->room.title, "%s", kUntouched);
    }

    CCreateRoomDlg m_form;
    CRoomListDlg m_roomList;
    CUserListDlg m_userList;
};

TEST_F(CreateRoomDlgTest, CreatedWithTheKindChoiceFilledAndThePasswordRowHidden) {
    EXPECT_EQ(m_form.GetID(), CCreateRoomDlg::kScreenId);
    EXPECT_EQ(TextOf(m_form), "CREATE");
    EXPECT_NE(m_form.GetCloseButton(), nullptr);
    ExpectRect(m_form.GetTitleInput(), 148, 55, 402, 77);
    EXPECT_EQ(m_form.GetTitleInput().GetMaxLength(), 20);
    EXPECT_EQ(m_form.GetPasswordInput().GetMaxLength(), 10);
    const DWORD dwPasswordStyle = m_form.GetPasswordInput().GetStyle();
    EXPECT_NE(dwPasswordStyle & CGUIEditBox::kStylePassword, 0u) << "the room's secret is masked";
    EXPECT_NE(dwPasswordStyle & CGUIEditBox::kStyleOneLine, 0u);
    EXPECT_EQ(m_form.GetPasswordInput().GetState(), CGUIWindow::kStateHidden);
    EXPECT_EQ(m_form.GetPasswordLabel().GetState(), CGUIWindow::kStateHidden);
    EXPECT_EQ(TextOf(m_form.GetPasswordSwitch()), "Password");
    EXPECT_EQ(m_form.GetPasswordSwitch().IsChecked(), 0);
    EXPECT_EQ(ItemsOf(m_form.GetKindChoice()), (std::vector<std::string>{"Team", "Small"}));
    EXPECT_EQ(m_form.GetKindChoice().GetCurSel(), 0);
    EXPECT_EQ(ItemsOf(m_form.GetLimitChoice()), (std::vector<std::string>{"8", "16", "20", "24"}));
    EXPECT_EQ(m_form.GetLimitChoice().GetCurSel(), 3);
    EXPECT_EQ(TextOf(m_form.GetOkButton()), "OK");
    EXPECT_EQ(TextOf(m_form.GetCancelButton()), "Cancel");

    // A texture reload after a language switch fills the choices again in the new texts.
    ASSERT_STREQ(RunScriptString("m698 = 'Equipe' m697 = 'Petit'"), "::PROCESS SUCCESS");
    (void)m_form.GetKindChoice().SetCurSel(1);
    m_form.SetPlayerLimitChoices(1);
    m_form.LoadTextures(nullptr);
    EXPECT_EQ(ItemsOf(m_form.GetKindChoice()), (std::vector<std::string>{"Equipe", "Petit"}));
    EXPECT_EQ(m_form.GetKindChoice().GetCurSel(), 0);
    EXPECT_EQ(m_form.GetLimitChoice().GetCurSel(), 3);
}

// What each channel type makes of the form, and the room its OK then sends.
TEST_F(CreateRoomDlgTest, EachChannelTypePreparesTheFormAndTheRoomItCreates) {
    struct CCase {
        int nChannel;
        bool bKindShown;
        int nLimitLeft;
        std::vector<std::string> items;
        int nSelected;
        int nLimit;
        int nKind;
        int nMap;
    };
    const std::vector<std::string> kKind0 = {"8", "16", "20", "24"};
    const CCase cases[] = {
        {-1, true, 258, kKind0, 3, 24, 0, 1},
        {1, false, 148, {"8", "16"}, 1, 16, 3, 2},
        {2, false, 148, kKind0, 3, 24, 0, 1},
        {3, false, 148, {"8", "16", "20", "24", "32"}, 4, 32, 1, 3},
        // Another type leaves the items as they stood (kind 0's) and creates kind 0.
        {7, false, 148, kKind0, 3, 24, 0, 1},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.nChannel);
        CCreateRoomDlg form;
        ASSERT_EQ(form.Create(nullptr), 1);
        form.SetStateImmediate(CGUIWindow::kStateHidden);
        g_pCreateRoomDlg = &form;
        g_ChannelType = c.nChannel;
        Forget();
        (void)form.SetState(CGUIWindow::kStateShown);
        EXPECT_EQ(form.GetKindChoice().GetState() == CGUIWindow::kStateShown, c.bKindShown);
        EXPECT_EQ(RectOf(form.GetLimitChoice()).left, c.nLimitLeft);
        EXPECT_EQ(RectOf(form.GetLimitChoice()).top, 88);
        EXPECT_EQ(ItemsOf(form.GetLimitChoice()), c.items);
        EXPECT_EQ(form.GetLimitChoice().GetCurSel(), c.nSelected);

        (void)form.OnCommand(CGUIWindow::kCommandClicked, CBaseDlg::kOkId, 0, 0);
        const CRoomInfo& r = Sent();
        EXPECT_EQ(r.value3, c.nSelected) << "the limit choice";
        EXPECT_EQ(r.playerLimit, c.nLimit);
        EXPECT_EQ(r.optionB, c.nKind) << "the room kind";
        EXPECT_EQ(r.mapIndex, c.nMap) << "the first map of the kind";
        EXPECT_EQ(r.ruleA, 3);
        EXPECT_EQ(r.mode, 4);
        EXPECT_EQ(r.roomFlag, 0) << "the open flag";
        EXPECT_EQ(r.optionFlag, 0);
        EXPECT_EQ(r.optionC, 0);
        EXPECT_EQ(r.locked, 0);
        EXPECT_EQ(std::string(r.title), "Battle on");
        EXPECT_EQ(r.roomNumber, 0) << "the rest of the record starts at zero";
        EXPECT_EQ(r.masterSlot, 0);
        EXPECT_EQ(form.GetFadeMode(), CBaseDlg::kFadeOut) << "the form hides after sending";
    }
}

TEST_F(CreateRoomDlgTest, TheKindChoiceRefillsTheLimitsAndTheGuardKeepsTheForm) {
    Show();
    (void)m_form.GetKindChoice().SetCurSel(1);
    (void)m_form.OnCommand(CGUIWindow::kCommandComboChosen, CCreateRoomDlg::kKindChoiceId, 1, 0);
    EXPECT_EQ(ItemsOf(m_form.GetLimitChoice()).size(), 5u);
    EXPECT_EQ(m_form.GetLimitChoice().GetCurSel(), 4);
    // Kind 1 with 32 players goes out.
    ClickOk();
    EXPECT_EQ(Sent().optionB, 1);
    EXPECT_EQ(Sent().playerLimit, 32);
    EXPECT_EQ(Sent().mapIndex, 3);

    // Kind 0 with the fifth limit still chosen: refused without a word, the form stays.
    Show();
    Forget();
    (void)m_form.GetKindChoice().SetCurSel(0);
    ClickOk();
    EXPECT_TRUE(NothingSent());
    EXPECT_EQ(m_form.IsVisible(), 1);
    EXPECT_EQ(m_form.GetFadeMode(), CBaseDlg::kFadeIn);
    EXPECT_EQ(OpenConfirmBox(), nullptr);

    // A kind choice with no selection offers no limits; the room then is the largest.
    (void)m_form.GetKindChoice().ResetContent();
    (void)m_form.OnCommand(CGUIWindow::kCommandComboChosen, CCreateRoomDlg::kKindChoiceId, -1, 0);
    EXPECT_TRUE(ItemsOf(m_form.GetLimitChoice()).empty());
    EXPECT_EQ(m_form.GetLimitChoice().GetCurSel(), -1);
    ClickOk();
    EXPECT_EQ(Sent().playerLimit, 32);
    EXPECT_EQ(Sent().value3, -1);
    EXPECT_EQ(Sent().optionB, -1);
    EXPECT_EQ(Sent().mapIndex, 0) << "no map of the kind";
}

TEST_F(CreateRoomDlgTest, ThePasswordSwitchMovesAndLocksTheRoom) {
    Show();
    Switch(true);
    ExpectRect(m_form.GetPasswordSwitch(), 148, 124, 254, 139);
    EXPECT_EQ(m_form.GetPasswordInput().GetState(), CGUIWindow::kStateShown);
    EXPECT_EQ(m_form.GetPasswordLabel().GetState(), CGUIWindow::kStateShown);
    Switch(false);
    ExpectRect(m_form.GetPasswordSwitch(), 148, 144, 254, 159);
    EXPECT_EQ(m_form.GetPasswordInput().GetState(), CGUIWindow::kStateHidden);
    EXPECT_EQ(m_form.GetPasswordLabel().GetState(), CGUIWindow::kStateHidden);

    // Unchecked, a typed password is not sent: an open room.
    (void)m_form.GetPasswordInput().SetEditText("kept");
    ClickOk();
    EXPECT_EQ(Sent().locked, 0);
    EXPECT_STREQ(Sent().password, "");

    // Checked: two characters and more lock the room, up to the input's ten, double-byte ones too.
    for (const char* szPassword : {"ab", "0123456789", platform::Ansi(u8"비밀")}) {
        SCOPED_TRACE(szPassword);
        Show();
        Switch(true);
        (void)m_form.GetPasswordInput().SetEditText(szPassword);
        ClickOk();
        EXPECT_EQ(Sent().locked, 1);
        EXPECT_STREQ(Sent().password, szPassword);
    }
}

// A password too short to lock the room is asked for again; nothing goes out and the form stays.
TEST_F(CreateRoomDlgTest, AShortPasswordIsAskedForAgainInsteadOfCreatingAnOpenRoom) {
    for (const char* szPassword : {"", "x"}) {
        SCOPED_TRACE(szPassword);
        Show();
        Switch(true);
        (void)m_form.GetPasswordInput().SetEditText(szPassword);
        Forget();
        std::string strAsked;
        ui_fake::ScriptMainLoop({{WM_USER, 0, 0}, lobby_test::KeyDown(VK_RETURN)},
                                [&](UINT msg, WPARAM wParam, LPARAM lParam) {
                                    if (msg == WM_USER) {
                                        if (CConfirmBox* pBox = OpenConfirmBox())
                                            strAsked = TextOf(pBox->GetTextControl());
                                        return;
                                    }
                                    Dispatch(msg, wParam, lParam);
                                });
        // Enter answers the question, not the form: the form does not send behind it.
        Dispatch(WM_KEYDOWN, VK_RETURN, 0);
        EXPECT_EQ(strAsked, "Type a password");
        EXPECT_TRUE(NothingSent());
        EXPECT_EQ(m_form.IsVisible(), 1);
        EXPECT_EQ(m_form.GetFadeMode(), CBaseDlg::kFadeIn);
        EXPECT_EQ(OpenConfirmBox(), nullptr);
    }
}

TEST_F(CreateRoomDlgTest, EnterCreatesTheRoomOkWould) {
    Show();
    (void)m_form.GetTitleInput().SetEditText("Night raid");
    Dispatch(WM_KEYDOWN, VK_RETURN, 0);
    const CRoomInfo byEnter = Sent();
    EXPECT_STREQ(byEnter.title, "Night raid");
    EXPECT_EQ(m_form.GetFadeMode(), CBaseDlg::kFadeOut);

    Show();
    (void)m_form.GetTitleInput().SetEditText("Night raid");
    Forget();
    ClickOk();
    const CRoomInfo& byOk = Sent();
    EXPECT_STREQ(byOk.title, byEnter.title);
    EXPECT_STREQ(byOk.password, byEnter.password);
    EXPECT_EQ(byOk.locked, byEnter.locked);
    EXPECT_EQ(byOk.value3, byEnter.value3);
    EXPECT_EQ(byOk.playerLimit, byEnter.playerLimit);
    EXPECT_EQ(byOk.optionB, byEnter.optionB);
    EXPECT_EQ(byOk.mapIndex, byEnter.mapIndex);
    EXPECT_EQ(byOk.ruleA, byEnter.ruleA);
    EXPECT_EQ(byOk.mode, byEnter.mode);
    EXPECT_EQ(byOk.roomFlag, byEnter.roomFlag);

    // Hidden, Enter does nothing.
    m_form.SetStateImmediate(CGUIWindow::kStateHidden);
    Forget();
    EXPECT_EQ(m_form.MsgProc(WM_KEYDOWN, VK_RETURN, 0), 1);
    EXPECT_TRUE(NothingSent());
}

TEST_F(CreateRoomDlgTest, CancelAndCloseBringTheListsBack) {
    for (int nId : {CBaseDlg::kCancelId, CBaseDlg::kCloseButtonId}) {
        SCOPED_TRACE(nId);
        Show();
        m_roomList.SetStateImmediate(CGUIWindow::kStateHidden);
        m_userList.SetStateImmediate(CGUIWindow::kStateHidden);
        Forget();
        (void)m_form.OnCommand(CGUIWindow::kCommandClicked, nId, 0, 0);
        EXPECT_EQ(m_form.GetFadeMode(), CBaseDlg::kFadeOut);
        EXPECT_EQ(m_roomList.IsVisible(), 1);
        EXPECT_EQ(m_userList.IsVisible(), 1);
        EXPECT_TRUE(NothingSent());
    }
    // Without the lists (before the UI manager made them) only the form goes.
    g_pRoomListDlg = nullptr;
    g_pUserListDlg = nullptr;
    Show();
    (void)m_form.OnCommand(CGUIWindow::kCommandClicked, CBaseDlg::kCancelId, 0, 0);
    EXPECT_EQ(m_form.GetFadeMode(), CBaseDlg::kFadeOut);
}

TEST_F(CreateRoomDlgTest, TheDefaultTitleFollowsTheRandomSource) {
    // The first draw of seed 2 is 45 (45 % 3 == 0), of seed 6 is 58 (1), of seed 1 is 41 (2).
    for (const auto& [nSeed, szTitle] :
         {std::pair{2u, "Come in"}, std::pair{6u, "Battle on"}, std::pair{1u, "Battle on"}}) {
        SCOPED_TRACE(nSeed);
        kv_srand(nSeed);
        (void)m_form.GetTitleInput().SetEditText("typed before");
        Show();
        char sz[CGUIEditBox::kMaxTextLength];
        (void)m_form.GetTitleInput().GetEditText(sz);
        EXPECT_STREQ(sz, szTitle);
    }
}

// The title goes through the chat word filter; the filtered text is what the room is called.
TEST_F(CreateRoomDlgTest, TheTitleIsFiltered) {
    std::string list;
    ASSERT_TRUE(formats::WriteWordList({u"title", u"bad", u"\uC695"}, list));
    g_WordFilter.ReadWordList(reinterpret_cast<const BYTE*>(list.data()), list.size());
    const std::string strTwenty = platform::Ansi(u8"가나다라마바사아자차");  // 20 bytes, ten characters
    struct CCase {
        std::string typed;
        std::string sent;
    };
    const CCase cases[] = {
        {"a bad room", "a *** room"},
        {"b a d", "***"},
        {"12345678901234567890", "12345678901234567890"},
        {strTwenty, strTwenty},
        {std::string(platform::Ansi(u8"욕")) + "x", "*x"},
        // Empty after filtering: the request builder names the room itself.
        {"", ""},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.typed);
        Show();
        (void)m_form.GetTitleInput().SetEditText(c.typed.c_str());
        ClickOk();
        if (c.sent.empty())
            EXPECT_STRNE(Sent().title, "") << "the builder's default title";
        else
            EXPECT_EQ(std::string(Sent().title), c.sent);
        EXPECT_STREQ(g_WordFilter.GetResult(), "") << "the filter is reset after use";
    }
}

// Without a session the form sends nothing and still hides, as after a refused send.
TEST_F(CreateRoomDlgTest, WithoutASessionTheFormHides) {
    delete g_pClientSession;
    g_pClientSession = nullptr;
    Show();
    ClickOk();
    EXPECT_EQ(m_form.GetFadeMode(), CBaseDlg::kFadeOut);
    EXPECT_EQ(m_roomList.IsVisible(), 0) << "the lists wait for the server's answer";
}

}  // namespace create_room_test
