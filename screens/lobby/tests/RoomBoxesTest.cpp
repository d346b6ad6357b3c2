// The room password, invitation and invite boxes on the recording renderer, without a server: the
// invitation's seven seconds of frame time, the accept flag, Enter and the buttons without a
// session, what the handlers' seams decide, and what the password input draws.
#include <kv/fs/CurrentDir.h>
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>

#include <algorithm>
#include <string>

#include "engine/file/DataAccess.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "net/services/LobbyScreens.h"
#include "net/session/ClientSession.h"
#include "screens/lobby/InvitationDlg.h"
#include "screens/lobby/InviteDlg.h"
#include "screens/lobby/RoomPasswordDlg.h"
#include "screens/lobby/tests/LobbyTestSupport.h"
#include "ui/font/GUIFont.h"
#include "ui/font/GUITextCache.h"
#include "ui/font/tests/FontFileFixture.h"
#include "ui/manager/UIRows.h"
#include "ui/panels/services/ChatScreens.h"
#include "ui/toolkit/tests/ToolkitTestSupport.h"

namespace {

class RoomBoxesTest : public lobby_test::LobbyBoxFixture {
protected:
    void SetUp() override {
        LobbyBoxFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_STREQ(RunScriptString("m865 = 'INVITATION' m349 = 'INVITE' m350 = 'Join us' m351 = 'Nickname?'"
                                     " tex4 = 'UI/Temp/RoomIcons.dds'"),
                     "::PROCESS SUCCESS");
        g_pClientSession = nullptr;
        ASSERT_EQ(m_password.Create(&m_renderer), 1);
        ASSERT_EQ(m_invitation.Create(&m_renderer), 1);
        ASSERT_EQ(m_invite.Create(&m_renderer), 1);
        // Where the UI manager puts them, away from the point (0, 0) that a key message's lParam
        // of 0 names.
        (void)m_password.MoveWindow(396, 292, 430, 143);
        (void)m_invitation.MoveWindow(396, 292, 430, 195);
        (void)m_invite.MoveWindow(396, 270, 430, 271);
        m_password.SetStateImmediate(CGUIWindow::kStateHidden);
        m_invitation.SetStateImmediate(CGUIWindow::kStateHidden);
        m_invite.SetStateImmediate(CGUIWindow::kStateHidden);
        g_pRoomPasswordDlg = &m_password;
        g_pInvitationDlg = &m_invitation;
        g_pInviteDlg = &m_invite;
        g_fInvitationTime = 0.0f;
    }
    void TearDown() override {
        g_pRoomPasswordDlg = nullptr;
        g_pInvitationDlg = nullptr;
        g_pInviteDlg = nullptr;
        g_fInvitationTime = 0.0f;
        UI::ClearRows();
        LobbyBoxFixture::TearDown();
    }

    // The invitation as the handler hands it over.
    static void Invite(int nKind = 0, int nRoom = 3, const char* szPassword = "secret") {
        LobbyScreens::ShowInvitation("INVITATION", nKind, nRoom, szPassword, "Alice invites you");
    }
    // Frames of the invitation box alone, each of g_fFrameTime seconds.
    void Frames(int nCount) {
        for (int i = 0; i < nCount; ++i) (void)m_invitation.Render(&m_renderer);
    }
    static bool IsWiped(const CInvitationDlg& box) {
        return std::all_of(std::begin(box.m_szPassword), std::end(box.m_szPassword), [](char c) { return c == '\0'; });
    }

    CRoomPasswordDlg m_password;
    CInvitationDlg m_invitation;
    CInviteDlg m_invite;
};

TEST_F(RoomBoxesTest, TheInvitationHidesItselfAfterSevenSecondsAndCountsFromZeroWhenShownAgain) {
    ASSERT_TRUE(LobbyScreens::CanShowInvitation());
    Invite();
    EXPECT_EQ(m_invitation.IsVisible(), 1);
    EXPECT_EQ(m_invitation.IsFocused(), 1);
    g_fFrameTime = 0.5f;
    Frames(14);
    EXPECT_FLOAT_EQ(g_fInvitationTime, 7.0f);
    EXPECT_NE(m_invitation.GetFadeMode(), CBaseDlg::kFadeOut) << "seven seconds are not past yet";
    Frames(1);
    EXPECT_EQ(m_invitation.GetFadeMode(), CBaseDlg::kFadeOut);
    EXPECT_EQ(g_fInvitationTime, 0.0f);
    EXPECT_TRUE(IsWiped(m_invitation)) << "a room secret does not outlive the invitation";
    Frames(2);  // the fade ends; a hidden box keeps the time at 0
    EXPECT_EQ(m_invitation.IsVisible(), 0);
    EXPECT_EQ(g_fInvitationTime, 0.0f);

    // A new invitation runs its own seven seconds, also when a frame ran while it was hidden.
    g_fInvitationTime = 4.0f;
    Frames(1);
    EXPECT_EQ(g_fInvitationTime, 0.0f);
    Invite(0, 4, "other");
    Frames(1);
    EXPECT_FLOAT_EQ(g_fInvitationTime, 0.5f);
    EXPECT_EQ(m_invitation.m_nRoomNumber, 4);
    EXPECT_STREQ(m_invitation.m_szPassword, "other");
}

TEST_F(RoomBoxesTest, TheAcceptFlagOfTheChatKeepsInvitationsAway) {
    EXPECT_EQ(ChatScreens::GetInvitationAccept(), 1) << "invitations are taken at start";
    ChatScreens::SetInvitationAccept(0);
    EXPECT_EQ(m_invitation.m_nAccept, 0);
    Invite();
    Frames(1);
    EXPECT_EQ(m_invitation.IsVisible(), 0);
    EXPECT_TRUE(IsWiped(m_invitation));
    ChatScreens::SetInvitationAccept(1);
    EXPECT_EQ(ChatScreens::GetInvitationAccept(), 1);
    Invite();
    EXPECT_EQ(m_invitation.IsVisible(), 1);

    // No box at all: nothing to show an invitation in, and the flag reads as it starts.
    g_pInvitationDlg = nullptr;
    EXPECT_FALSE(LobbyScreens::CanShowInvitation());
    EXPECT_EQ(ChatScreens::GetInvitationAccept(), 1);
    ChatScreens::SetInvitationAccept(0);
    LobbyScreens::ShowInvitation("x", 0, 1, "pw", "text");
}

TEST_F(RoomBoxesTest, EnterCancelCloseAndOkWithoutASessionOnlyCloseTheInvitation) {
    struct Case {
        const char* szWhat;
        bool bEnter;
        int nId;
    };
    const Case cases[] = {{"Enter", true, 0},
                          {"Cancel", false, CBaseDlg::kCancelId},
                          {"the close button", false, CBaseDlg::kCloseButtonId},
                          {"OK without a session", false, CBaseDlg::kOkId}};
    for (const Case& c : cases) {
        m_invitation.SetStateImmediate(CGUIWindow::kStateHidden);
        Invite();
        ASSERT_EQ(m_invitation.IsVisible(), 1) << c.szWhat;
        if (c.bEnter)
            Dispatch(WM_KEYDOWN, VK_RETURN, 0);
        else
            (void)m_invitation.OnCommand(CGUIWindow::kCommandClicked, c.nId, 0, 0);
        EXPECT_EQ(m_invitation.GetFadeMode(), CBaseDlg::kFadeOut) << c.szWhat;
        EXPECT_TRUE(IsWiped(m_invitation)) << c.szWhat;
    }
    // A hidden box takes no key.
    m_invitation.SetStateImmediate(CGUIWindow::kStateHidden);
    EXPECT_EQ(m_invitation.MsgProc(WM_KEYDOWN, VK_RETURN, 0), 1);
}

TEST_F(RoomBoxesTest, InvitationsFromTheWireAreStoredBoundedAndShowTheirKindsIcon) {
    // The room number is sent back as it came; the password is cut to the box's 256 bytes.
    Invite(1, -1, std::string(300, 'k').c_str());
    EXPECT_EQ(m_invitation.m_nRoomNumber, -1);
    EXPECT_EQ(std::string(m_invitation.m_szPassword), std::string(255, 'k'));
    EXPECT_EQ(m_invitation.GetIcon1().IsVisible(), 0);
    EXPECT_EQ(m_invitation.GetIcon2().IsVisible(), 1) << "another kind shows the invitation icon";
    char szTitle[CGUIWindow::kTextSize];
    (void)m_invitation.GetText(szTitle);
    EXPECT_STREQ(szTitle, "INVITATION");

    m_invitation.SetStateImmediate(CGUIWindow::kStateHidden);
    LobbyScreens::ShowInvitation("INVITATION", 0, 2, nullptr, "");
    EXPECT_EQ(m_invitation.IsVisible(), 1) << "an empty text and no password still make an invitation";
    EXPECT_TRUE(IsWiped(m_invitation));
    char szText[CGUIWindow::kTextSize];
    (void)m_invitation.GetTextControl().GetText(szText);
    EXPECT_STREQ(szText, "");
    EXPECT_EQ(m_invitation.GetIcon1().IsVisible(), 1);
    EXPECT_EQ(m_invitation.GetIcon2().IsVisible(), 0);
}

// The invitation waits while the box itself, the create screen, the training screen or the
// equipment grid is shown; a row without its screen counts as hidden.
TEST_F(RoomBoxesTest, AnInvitationWaitsForTheScreensItWouldCover) {
    EXPECT_TRUE(LobbyScreens::CanShowInvitation());
    for (UI::EUIRow key : {UI::EUIRow::CreateRoomDlg, UI::EUIRow::TrainingDlg, UI::EUIRow::EquipGrid}) {
        CGUIWindow screen;
        toolkit_test::MakeWindow(screen, 0, 0, 10, 10);
        UI::SetRowWindow(key, &screen);
        EXPECT_FALSE(LobbyScreens::CanShowInvitation()) << UI::GetRowName(key);
        (void)screen.SetState(CGUIWindow::kStateHidden);
        EXPECT_TRUE(LobbyScreens::CanShowInvitation()) << UI::GetRowName(key);
        UI::SetRowWindow(key, nullptr);
    }
    Invite();
    EXPECT_FALSE(LobbyScreens::CanShowInvitation()) << "one invitation at a time";
}

TEST_F(RoomBoxesTest, ThePasswordBoxTakesItsRoomWhenShownAndTheHandlersHideIt) {
    for (CRoomInfo& row : g_RoomListRows) ResetRoomInfo(row);
    g_RoomListRows[2].roomNumber = 42;
    g_RoomListRows[2].locked = 1;
    m_password.Open(2, CRoomPasswordDlg::kModeObserve);
    EXPECT_EQ(m_password.IsVisible(), 1);
    EXPECT_EQ(m_password.GetRoomNumber(), 42);
    EXPECT_EQ(m_password.GetRoomLocked(), 1);
    EXPECT_EQ(m_password.m_byMode, CRoomPasswordDlg::kModeObserve);
    // The room list may also set the row and show the box itself.
    m_password.m_nRowIndex = kRoomListRows;
    (void)m_password.SetState(CGUIWindow::kStateShown);
    EXPECT_EQ(m_password.GetRoomNumber(), -1) << "a row outside the page holds no room";

    LobbyScreens::HidePasswordBox();
    EXPECT_EQ(m_password.GetFadeMode(), CBaseDlg::kFadeOut);
    // Enter is not OK here, and Cancel and close hide the box.
    m_password.SetStateImmediate(CGUIWindow::kStateShown);
    m_password.m_nRowIndex = 2;
    Dispatch(WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(m_password.m_nRowIndex, 2);
    EXPECT_NE(m_password.GetFadeMode(), CBaseDlg::kFadeOut);
    (void)m_password.OnCommand(CGUIWindow::kCommandClicked, CBaseDlg::kCancelId, 0, 0);
    EXPECT_EQ(m_password.GetFadeMode(), CBaseDlg::kFadeOut);
    for (CRoomInfo& row : g_RoomListRows) ResetRoomInfo(row);
}

TEST_F(RoomBoxesTest, ThePasswordInputDrawsAStarForEveryByteAndLimitsItsLength) {
    // ASCII 7 x 13 and "*" 5 wide: the fonts of the skin, drawing on the recording renderer.
    std::vector<font_test::TestGlyph> glyphs;
    for (uint16_t c = 0x20; c <= 0x7E; ++c) glyphs.push_back({c, static_cast<uint8_t>(c == '*' ? 5 : 7), 13, 3});
    const std::string font = font_test::FontFileBytes(glyphs);
    // The fonts come from a throw-away installation: its data folders are closed and the thread's
    // folder is this program's again after.
    const std::string strSavedDir = platform::fs::GetThreadDirectory();
    const auto makeFonts = [&](CRenderer* pDevice) {
        toolkit_test::MakeSkinFontsFrom(font, pDevice);
        (void)g_DataManager.finalize();
        platform::fs::SetThreadDirectory(strSavedDir);
    };
    ASSERT_NO_FATAL_FAILURE(makeFonts(&m_renderer));

    EXPECT_EQ(m_password.GetPasswordInput().GetStyle() & CGUIEditBox::kStylePassword, CGUIEditBox::kStylePassword);
    EXPECT_EQ(m_password.GetPasswordInput().GetMaxLength(), CRoomPasswordDlg::kPasswordMaxLength);
    EXPECT_EQ(m_invite.GetNicknameInput().GetMaxLength(), CInviteDlg::kNicknameMaxLength);
    m_password.SetStateImmediate(CGUIWindow::kStateShown);
    (void)m_password.GetPasswordInput().SetEditText("Room42pw");
    CGUITextCache* pCache = g_GUISkin.GetNormalFont()->GetTextCache();
    pCache->Clear();
    (void)m_password.Render(&m_renderer);
    const auto cached = [&](const char* szText) {
        const int nBefore = pCache->GetEntryCount();
        (void)pCache->FindOrAdd(szText, g_GUISkin.GetNormalFont()->GetFontData());
        return pCache->GetEntryCount() == nBefore;
    };
    EXPECT_TRUE(cached("********")) << "one star a byte";
    EXPECT_FALSE(cached("Room42pw")) << "the password itself is never laid out";

    // The fonts drew on this renderer: measuring fonts take their place before it goes.
    ASSERT_NO_FATAL_FAILURE(makeFonts(nullptr));
}

}  // namespace
