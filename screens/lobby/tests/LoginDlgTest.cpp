// The login screen and the lobby menu bar: the remembered id in the options file, the login
// against the local test servers with the real authentication connection and answer, the login
// without a connection from the server list's two sources, the keys, and every row of the menu bar.
#include <kv/testing/FileBytes.h>
#include <kv/testing/LoopbackHttpServer.h>
#include <kv/win32/Input.h>
#include <kv/wininet/HttpTestHooks.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/file/DataFolders.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "game/leveldata/FrameFlags.h"
#include "game/leveldata/LevelFlags.h"
#include "game/services/GUI.h"
#include "game/services/IMEInput.h"
#include "net/session/AuthConnection.h"
#include "net/session/ClientSession.h"
#include "net/session/LoginRecord.h"
#include "net/session/SessionEndpoints.h"
#include "screens/lobby/LobbyMenu.h"
#include "screens/lobby/LoginDlg.h"
#include "screens/lobby/RoomListDlg.h"
#include "screens/lobby/ServerListDlg.h"
#include "screens/lobby/UserListDlg.h"
#include "screens/lobby/WarningDlg.h"
#include "screens/lobby/tests/LobbyServerSupport.h"
#include "screens/lobby/tests/LobbyTestSupport.h"
#include "tools/kvserver/Accounts.h"
#include "ui/console/Console.h"
#include "ui/manager/UIRows.h"
#include "ui/toolkit/ImagePopup.h"
#include "ui/toolkit/WindowManager.h"

// The common data load is the game application's; here the tests say whether it happened.
std::atomic<std::int16_t> g_bEngineDataLoaded{0};

namespace {

using platform::testing::LoopbackHttpServer;
using UI::EUIRow;

// The two sources hold different server names, Local-File and Local-Web, so the name found in the
// server list tells which source was read. Both lists have a single record, so entry 1 of the
// screen must stay free when the list was emptied before the load.
constexpr const char* kLocalList = "ADDSERVER KV Local-File 127.0.0.1 1 0 0 100\r\n";
constexpr const char* kWebList = "ADDSERVER KV Local-Web 127.0.0.1 2 0 0 100\r\n";

// The rows as the game managers fill them: x 40 to 166, rows 0 to 6 at 424, 461, 461, 535, 572,
// 609 and 646, each 37 pixels high.
void FillMenuRows() {
    // Rows 1 and 2 share the top 461, so a click at y 470 lies in both rectangles, and the tests
    // expect the action of row 1 there. Rows 1 and 2 end at 497 and row 3 begins at 535, which
    // leaves a gap where y 510 hits no row.
    const int tops[kLobbyMenuRegionCount] = {424, 461, 461, 535, 572, 609, 646};
    // The bottom edge counts as part of the row, hence top + 36 for 37 pixels: row 0 covers 424 to
    // 460 and row 1 starts right behind it at 461.
    for (int i = 0; i < kLobbyMenuRegionCount; ++i)
        g_LobbyMenuRects[i] = CRectangle(40, tops[i], 166, tops[i] + 36);
}

// Packs a position as a mouse message carries it, x in the low word and y in the high word:
// At(100, 470) gives 0x01D60064. The casts to WORD come first so that a negative x keeps to its
// own 16 bits; -100 becomes 0xFF9C and does not spill into y.
LPARAM At(int x, int y) {
    return static_cast<LPARAM>(static_cast<DWORD>(static_cast<WORD>(x)) |
                               (static_cast<DWORD>(static_cast<WORD>(y)) << 16));
}

// The tests drive a real login screen in front of a server list, a warning box and the local test
// servers, and all of them meet through globals. SetUp points the system folder and the endpoints
// at the temporary tree and the test ports, then publishes the screens; a test makes the login
// screen itself, because the options file must be in place first. With g_pAuthConnection set a
// login goes to the server and the test pumps messages until the answer shows; without it the list
// is loaded before LogIn returns, so the result can be checked at once.
class LoginDlgTest : public lobby_test::CLobbyServerFixture {
protected:
    void SetUp() override {
        CLobbyServerFixture::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so it has to be
        // asked for here before the servers and the tree are used.
        if (HasFatalFailure()) return;
        // The old folder is copied before the next line overwrites it, and TearDown writes it
        // back. The new value is a Windows path that ends in a backslash, while the directory
        // itself is created through the native path of the same tree.
        std::snprintf(m_szSavedSystemDir, sizeof m_szSavedSystemDir, "%s", g_szSystemDir);
        std::snprintf(g_szSystemDir, sizeof g_szSystemDir, "%s\\System\\", m_tree.WindowsRoot().c_str());
        std::filesystem::create_directories(std::filesystem::path(m_tree.NativeRoot()) / "System");
        // The endpoint takes the port as a short, so a port above 32767 is stored as a negative
        // number with the same 16 bits: 50000 becomes -15536.
        g_SessionEndpoints.authPort = static_cast<short>(m_server.Ports().nAuth);
        g_SessionEndpoints.lobbyPort = static_cast<short>(m_server.Ports().nLobby);
        UI::ClearRows();
        FillMenuRows();
        // This is the state in which the menu bar acts on a click: common data loaded, no level
        // loading and none loaded. The menu bar test changes these flags one at a time to see the
        // click ignored.
        g_bEngineDataLoaded.store(1);
        g_bLevelLoading.store(0);
        g_bLevelLoaded.store(0);
        ASSERT_EQ(m_serverList.Create(nullptr), 1);
        m_serverList.SetStateImmediate(CGUIWindow::kStateHidden);
        ASSERT_EQ(m_warning.Create(nullptr), 1);
        m_warning.SetStateImmediate(CGUIWindow::kStateHidden);
        g_pServerListDlg = &m_serverList;
        g_pWarningDlg = &m_warning;
        // Unlike the two screens above, these two are published without Create. The menu bar test
        // shows and hides them and looks at their fade mode.
        g_pRoomListDlg = &m_roomList;
        g_pUserListDlg = &m_userList;
    }
    void TearDown() override {
        // The connection goes first, while the main window and the servers of the base fixture
        // still exist; the base TearDown comes last. The globals in between are cleared because
        // they point at members of this fixture, which is destroyed after TearDown.
        DeleteAuthConnection();
        g_pLoginDlg = nullptr;
        g_pServerListDlg = nullptr;
        g_pWarningDlg = nullptr;
        g_pRoomListDlg = nullptr;
        g_pUserListDlg = nullptr;
        g_pConsole = nullptr;
        UI::ClearRows();
        for (CRectangle& r : g_LobbyMenuRects) r = CRectangle();
        g_bEngineDataLoaded.store(0);
        g_bLevelLoading.store(0);
        g_bLevelLoaded.store(0);
        WipePassword(g_szPassword, static_cast<int>(sizeof g_szPassword));
        g_szUserId[0] = '\0';
        std::snprintf(g_szSystemDir, sizeof g_szSystemDir, "%s", m_szSavedSystemDir);
        // The download test names the certificate file of its own server, which is gone by now, so
        // the next test must not inherit it.
        platform::SetHttpCaFileForTests(nullptr);
        CLobbyServerFixture::TearDown();
    }

    // The screen made as the UI manager makes it: created, hidden, placed.
    void MakeLoginScreen() {
        // Create reads the options file, so a test that wants the id and the box filled from it
        // has to write the file before this call. Options written later still count for LogIn,
        // which reads its source of the server list from them.
        ASSERT_EQ(m_login.Create(nullptr), 1);
        m_login.SetStateImmediate(CGUIWindow::kStateHidden);
        g_pLoginDlg = &m_login;
    }
    // The tests write the options through a path relative to the tree and read them back through
    // this Windows path; both name the same file.
    std::string OptionsPath() const { return m_tree.WindowsRoot() + "\\System\\Korvane.ini"; }
    void WriteOptions(const std::string& text) { ASSERT_TRUE(m_tree.WriteFile("System/Korvane.ini", text)); }
    std::string ReadOptions() const {
        std::string text;
        (void)platform::testing::ReadBytes(OptionsPath(), text);
        return text;
    }
    // A login screen created over the options text (empty: no file) shows the id and the box so.
    void ExpectRememberedId(const std::string& options, const std::string& wantedId, int nChecked);
    std::string IdEditText() {
        char sz[CGUIEditBox::kMaxTextLength] = {};
        (void)m_login.GetIdEdit().GetEditText(sz);
        return sz;
    }
    void Type(const char* szId, const char* szPassword) {
        (void)m_login.GetIdEdit().SetEditText(szId);
        (void)m_login.GetPasswordEdit().SetEditText(szPassword);
    }
    // Looks at all n bytes and not just at the first: a buffer with only its first byte cleared
    // would pass as an empty string and still hold the rest of the password.
    static bool IsAllZero(const char* p, std::size_t n) {
        return std::all_of(p, p + n, [](char c) { return c == '\0'; });
    }
    // A slot counts as used when its free field is 0, and the name is compared in used slots
    // alone, so text left in a free slot cannot match. The position in the list does not matter.
    bool ServerListHolds(const char* szName) const {
        for (int i = 0; i < CServerListDlg::kEntryCount; ++i)
            if (m_serverList.GetEntry(i).free == 0 && std::strcmp(m_serverList.GetEntry(i).name, szName) == 0)
                return true;
        return false;
    }
    std::string WarningText() {
        char sz[CGUIWindow::kTextSize] = {};
        (void)m_warning.GetTextControl().GetText(sz);
        return sz;
    }

    CLoginDlg m_login;
    CServerListDlg m_serverList;
    CWarningDlg m_warning;
    CRoomListDlg m_roomList;
    CUserListDlg m_userList;
    char m_szSavedSystemDir[kDataFolderSize] = {};
};

// ---- the options file ----

TEST_F(LoginDlgTest, TheRememberedIdFillsTheEditOnlyWhenTheOptionsFileSaysSo) {
    const std::string longId(600, 'x');
    // The value must be the word true, in any case and with a blank behind it allowed; "yes" and a
    // missing key both leave the id empty and the box unchecked. The 600-byte id comes out as 18
    // characters, the length limit of the edit.
    const struct {
        const char* szName;
        std::string options;  // empty: no file
        std::string wantedId;
        int nChecked;
    } cases[] = {
        {"no file", "", "", 0},
        {"any case", "[KVUser]\r\nSaveUserId=true\r\nUserId=abc\r\n", "abc", 1},
        {"blank behind", "[KVUser]\r\nSaveUserId=TRUE \r\nUserId=abc\r\n", "abc", 1},
        {"key missing", "[KVUser]\r\nUserId=abc\r\n", "", 0},
        {"not true", "[KVUser]\r\nSaveUserId=yes\r\nUserId=abc\r\n", "", 0},
        {"600 bytes", "[KVUser]\r\nSaveUserId=TRUE\r\nUserId=" + longId + "\r\n", std::string(18, 'x'), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        // The helper's ASSERTs return from the helper alone, so this wrapper is what stops the
        // loop after a failed step.
        ASSERT_NO_FATAL_FAILURE(ExpectRememberedId(c.options, c.wantedId, c.nChecked));
    }
}

// A Korean character across the 18-byte cut goes whole or not at all.
TEST_F(LoginDlgTest, ARememberedIdIsCutBeforeACharacterThatDoesNotFit) {
    // The text input object names the keyboard's code page; here a Korean one.
    CIMEInput ime;
    ime.m_nCodePage = 949;
    CIMEInput* pSavedIme = GUI::g_pIMEInput;
    // The global points at a local object, so it must be put back before the test returns. The
    // ASSERTs inside ExpectRememberedId leave only that helper, and the line that restores the
    // pointer is still reached.
    GUI::g_pIMEInput = &ime;
    // In code page 949 the bytes B0 A1 form one character. Behind 17 letters it would take bytes
    // 18 and 19, so a plain cut at 18 would leave a lone B0; the expected id is the 17 letters.
    ExpectRememberedId("[KVUser]\r\nSaveUserId=TRUE\r\nUserId=" + std::string(17, 'a') + "\xB0\xA1\r\n",
                       std::string(17, 'a'), 1);
    // Here the character takes bytes 17 and 18 and fits exactly, so it stays whole and just the
    // "bb" behind it is cut.
    ExpectRememberedId(
        "[KVUser]\r\nSaveUserId=TRUE\r\nUserId=" + std::string(16, 'a') + "\xB0\xA1" + "bb\r\n",
        std::string(16, 'a') + "\xB0\xA1", 1);
    GUI::g_pIMEInput = pSavedIme;
}

// Works on a screen of its own instead of m_login, since the options are read while a screen is
// created and each case needs a fresh Create.
void LoginDlgTest::ExpectRememberedId(const std::string& options, const std::string& wantedId, int nChecked) {
    // Removes what an earlier case left, so that empty options really mean no file. Removing a
    // file that does not exist is no error here.
    std::filesystem::remove(std::filesystem::path(m_tree.NativeRoot()) / "System" / "Korvane.ini");
    if (!options.empty()) WriteOptions(options);
    CLoginDlg screen;
    ASSERT_EQ(screen.Create(nullptr), 1);
    char sz[CGUIEditBox::kMaxTextLength] = {};
    (void)screen.GetIdEdit().GetEditText(sz);
    EXPECT_EQ(std::string(sz), wantedId);
    EXPECT_EQ(screen.GetSaveBox().IsChecked(), nChecked);
    EXPECT_EQ(screen.GetIdEdit().GetMaxLength(), 18);
    EXPECT_EQ(screen.GetPasswordEdit().GetMaxLength(), 18);
}

TEST_F(LoginDlgTest, ACheckedLoginRemembersTheIdAndAnUncheckedOneWritesNothing) {
    // No connection is made in this test, so every LogIn takes the local list and there is no
    // answer to wait for before the options file is checked.
    ASSERT_TRUE(m_tree.WriteFile("System/Serverlist.list", kLocalList));
    MakeLoginScreen();
    Type("walker", "secret");
    m_login.LogIn();
    EXPECT_FALSE(
        std::filesystem::exists(std::filesystem::path(m_tree.NativeRoot()) / "System" / "Korvane.ini"))
        << "unchecked: nothing written";

    // Written after the screen was created, so the box is still unchecked at the next login. That
    // login must leave the file as it is and must not clear the older id.
    WriteOptions("[KVUser]\r\nSaveUserId=TRUE\r\nUserId=older\r\n");
    Type("walker", "secret");
    m_login.LogIn();
    EXPECT_NE(ReadOptions().find("UserId=older"), std::string::npos) << "a remembered id stays remembered";

    (void)m_login.GetSaveBox().SetCheck(1);
    Type("walker", "secret");
    m_login.LogIn();
    const std::string text = ReadOptions();
    EXPECT_NE(text.find("SaveUserId=TRUE"), std::string::npos) << text;
    EXPECT_NE(text.find("UserId=walker"), std::string::npos) << text;
    EXPECT_EQ(text.find("secret"), std::string::npos) << "the password is never written";
}

// ---- the login against the local servers ----

TEST_F(LoginDlgTest, TheRightPasswordFillsTheServerListHidesTheScreenAndLeavesNoPasswordBehind) {
    MakeLoginScreen();
    // The connection must exist before OK is pressed: with a null pointer the login would read the
    // local list and never ask the server.
    g_pAuthConnection = NewAuthConnection();
    (void)m_login.SetState(CGUIWindow::kStateShown);
    Type("walker", kPassword);
    (void)m_login.OnCommand(CGUIWindow::kCommandClicked, CBaseDlg::kOkId, 0, 0);
    EXPECT_STREQ(g_szUserId, "walker");
    EXPECT_TRUE(IsAllZero(g_szPassword, sizeof g_szPassword)) << "handed on and wiped at once";
    EXPECT_EQ(m_login.IsVisible(), 1) << "the screen stays up until the answer";

    // Pump runs the message loop until the condition holds or it gives up, and the ASSERT ends the
    // test in the second case. The entries are checked after the list is visible because the
    // answer is what fills them.
    ASSERT_TRUE(Pump([&] { return m_serverList.IsVisible() != 0; }));
    EXPECT_TRUE(ServerListHolds("Local"));
    // Hiding takes some frames of fading, so the screen may still be on its way out or already be
    // gone when this is asked; either one counts as hidden.
    ASSERT_TRUE(
        Pump([&] { return m_login.GetFadeMode() == CBaseDlg::kFadeOut || m_login.IsVisible() == 0; }));
    EXPECT_EQ(m_warning.IsVisible(), 0);
    EXPECT_TRUE(IsAllZero(g_szPassword, sizeof g_szPassword));
}

TEST_F(LoginDlgTest, AWrongPasswordWarnsAndRowOneThenMakesANewConnectionThatLogsIn) {
    MakeLoginScreen();
    g_pAuthConnection = NewAuthConnection();
    (void)m_login.SetState(CGUIWindow::kStateShown);
    Type("walker", "not-the-password");
    m_login.LogIn();
    ASSERT_TRUE(Pump([&] { return m_warning.IsVisible() != 0; }));
    // The warning shows the script text m9 with the number of the refusal in brackets behind it.
    EXPECT_EQ(WarningText(), GetScriptString("m9") + "(-1)");
    EXPECT_EQ(m_serverList.IsVisible(), 0);

    // While the warning is up row 1 does not start another login.
    CAuthConnection* pFirst = g_pAuthConnection;
    // Marks the connection object with a text of its own. The address alone would not prove that
    // it is the same object, since a new one could be allocated where the old one stood. The
    // pointer may also be null here, and then the click must leave it null.
    if (pFirst != nullptr) std::snprintf(pFirst->typedId, sizeof pFirst->typedId, "%s", "first");
    EXPECT_EQ(OnLobbyMenuClick(0, At(100, 470)), 0);
    EXPECT_TRUE(g_pAuthConnection == pFirst &&
                (pFirst == nullptr || std::strcmp(pFirst->typedId, "first") == 0));

    (void)m_warning.OnCommand(CGUIWindow::kCommandClicked, CBaseDlg::kOkId, 0, 0);
    // Ends any fade of the warning at once, because the same click is ignored while the warning is
    // visible. The login screen is hidden too, so that finding it visible below proves that the
    // click showed it.
    m_warning.SetStateImmediate(CGUIWindow::kStateHidden);
    m_login.SetStateImmediate(CGUIWindow::kStateHidden);
    // The position is that of the ignored click above; with the warning gone it now replaces the
    // connection, and the mark "first" gives way to the "-1" of a new one.
    EXPECT_EQ(OnLobbyMenuClick(0, At(100, 470)), 0);
    ASSERT_NE(g_pAuthConnection, nullptr);
    EXPECT_STREQ(g_pAuthConnection->typedId, "-1") << "a fresh connection";
    EXPECT_EQ(m_login.IsVisible(), 1);
    Type("walker", kPassword);
    m_login.LogIn();
    ASSERT_TRUE(Pump([&] { return m_serverList.IsVisible() != 0; }));
    EXPECT_TRUE(ServerListHolds("Local"));
}

// OK pressed twice before the answer (Return and a click, or Return held): the second attempt finds
// the connection up and goes on it, so the answer comes and the server list stands, on the one
// connection the screen began with.
TEST_F(LoginDlgTest, ASecondOkBeforeTheAnswerLogsInOnTheConnectionThatIsUp) {
    MakeLoginScreen();
    g_pAuthConnection = NewAuthConnection();
    // Kept to compare at the end: a second attempt that made a new connection would change the
    // global pointer.
    CAuthConnection* const pConnection = g_pAuthConnection;
    (void)m_login.SetState(CGUIWindow::kStateShown);
    Type("walker", kPassword);
    m_login.LogIn();
    // Makes sure of the case under test: the first attempt has already connected, and no message
    // has been pumped yet that could bring its answer.
    ASSERT_EQ(pConnection->connected, 1);
    Type("walker", kPassword);
    m_login.LogIn();
    ASSERT_TRUE(Pump([&] { return m_serverList.IsVisible() != 0; }));
    EXPECT_TRUE(ServerListHolds("Local"));
    EXPECT_EQ(g_pAuthConnection, pConnection);
    EXPECT_EQ(m_warning.IsVisible(), 0);
    EXPECT_TRUE(IsAllZero(g_szPassword, sizeof g_szPassword));
}

TEST_F(LoginDlgTest, WithoutAConnectionTheExactTrueDownloadsAndAnythingElseReadsTheLocalFile) {
    LoopbackHttpServer http{LoopbackHttpServer::Transport::Https};
    ASSERT_FALSE(http.CaFile().empty());
    // The test server speaks HTTPS with a certificate of its own, so the client needs this file to
    // accept it.
    platform::SetHttpCaFileForTests(http.CaFile().c_str());
    http.Serve("/list.txt", {200, "", kWebList});
    ASSERT_TRUE(m_tree.WriteFile("System/Serverlist.list", kLocalList));
    MakeLoginScreen();
    // The comparison is exact here, unlike that of SaveUserId, where case does not matter: "true"
    // in small letters falls back to the local file.
    const struct {
        const char* szConnect;
        const char* szWanted;
    } cases[] = {{"TRUE", "Local-Web"}, {"true", "Local-File"}, {"FALSE", "Local-File"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szConnect);
        // The web address is set in all three cases, so the connect value alone decides the
        // source. The file is rewritten after the screen was created, which works because LogIn
        // reads it anew.
        WriteOptions(std::string("[URLConnect]\r\nconnect=") + c.szConnect + "\r\n[KVWeb]\r\nUrl=127.0.0.1:" +
                     std::to_string(http.Port()) + "\r\nFileName=/list.txt\r\n");
        // Both screens are set back without a fade, so a visible list further down comes from this
        // round's login and not from the one before.
        m_serverList.SetStateImmediate(CGUIWindow::kStateHidden);
        m_login.SetStateImmediate(CGUIWindow::kStateShown);
        Type("walker", "secret");
        m_login.LogIn();
        EXPECT_TRUE(ServerListHolds(c.szWanted));
        // With one record in each source, a second server here would mean that the list of the
        // previous round was not cleared.
        EXPECT_EQ(m_serverList.GetEntry(1).free, 1) << "emptied before";
        EXPECT_EQ(m_serverList.IsVisible(), 1);
        EXPECT_NE(m_login.GetFadeMode(), CBaseDlg::kFadeIn) << "hidden";
        EXPECT_TRUE(IsAllZero(g_szPassword, sizeof g_szPassword));
    }
}

TEST_F(LoginDlgTest, CancelAndCloseDropTheConnectionAndHideTheScreen) {
    MakeLoginScreen();
    for (int nId : {CBaseDlg::kCancelId, CBaseDlg::kCloseButtonId}) {
        // A new connection for each button, because the click of the round before deleted its own.
        g_pAuthConnection = NewAuthConnection();
        m_login.SetStateImmediate(CGUIWindow::kStateShown);
        EXPECT_EQ(m_login.OnCommand(CGUIWindow::kCommandClicked, nId, 0, 0), 0);
        EXPECT_EQ(g_pAuthConnection, nullptr) << nId;
        // The fade mode is checked and not the visibility, since a screen that is fading out can
        // still count as visible.
        EXPECT_EQ(m_login.GetFadeMode(), CBaseDlg::kFadeOut) << nId;
    }
}

// ---- keys ----

TEST_F(LoginDlgTest, TabSwitchesBetweenTheEditsAndEnterLogsInOnlyFromTheScreen) {
    // There is no connection in this test, so an accepted Enter shows the server list before
    // MsgProc returns. That is what lets the checks below tell an ignored key from an accepted one
    // without pumping.
    ASSERT_TRUE(m_tree.WriteFile("System/Serverlist.list", kLocalList));
    MakeLoginScreen();
    (void)m_login.SetState(CGUIWindow::kStateShown);
    (void)m_login.SetFocus(true);
    ASSERT_EQ(m_login.GetIdEdit().IsFocused(), 1) << "showing focuses the id edit";
    // MsgProc answers 2 for a Tab it has used to move the focus.
    EXPECT_EQ(m_login.MsgProc(WM_KEYDOWN, VK_TAB, 0), 2);
    EXPECT_EQ(m_login.GetPasswordEdit().IsFocused(), 1);
    EXPECT_EQ(m_login.MsgProc(WM_KEYDOWN, VK_TAB, 0), 2);
    EXPECT_EQ(m_login.GetIdEdit().IsFocused(), 1) << "from anywhere else to the id edit";
    (void)m_login.GetOkButton().SetFocus(true);
    EXPECT_EQ(m_login.MsgProc(WM_KEYDOWN, VK_TAB, 0), 2);
    EXPECT_EQ(m_login.GetIdEdit().IsFocused(), 1);

    // Another window has the focus: Enter does nothing here.
    Type("walker", "secret");
    (void)m_warning.SetState(CGUIWindow::kStateShown);
    (void)m_warning.SetFocus(true);
    // Enter depends on the focus of the screen, so the test first makes sure that the warning
    // really took it away.
    ASSERT_EQ(m_login.IsFocused(), 0);
    (void)m_login.MsgProc(WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(m_serverList.IsVisible(), 0);
    EXPECT_STREQ(g_szUserId, "");

    m_warning.SetStateImmediate(CGUIWindow::kStateHidden);
    (void)m_login.SetFocus(true);
    (void)m_login.MsgProc(WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(m_serverList.IsVisible(), 1) << "Enter is OK";
    EXPECT_STREQ(g_szUserId, "walker");
}

// The way back after a lost connection: the screen that logged in was hidden by the answer and the
// menu bar shows it again. It keeps no password, neither in its field nor in the text input, and
// opens with the field empty; its kept id stands selected, so the id typed again takes its place
// (and Tab alone keeps it).
TEST_F(LoginDlgTest, ShownAgainTheScreenKeepsNoPasswordAndATypedIdReplacesTheKeptOne) {
    CIMEInput ime;
    CIMEInput* pSavedIme = GUI::g_pIMEInput;
    GUI::g_pIMEInput = &ime;
    MakeLoginScreen();
    // Sends the characters through the text input, so they land in whichever edit has the focus;
    // SetEditText would pass by the focus and the selection that this test is about. The cast
    // keeps a byte above 127 from turning negative.
    const auto typeKeys = [&](const std::string& text) {
        for (const char c : text) ime.OnChar(static_cast<unsigned char>(c));
    };
    const auto tab = [&] { (void)m_login.MsgProc(WM_KEYDOWN, VK_TAB, 0); };
    const auto passwordText = [&] {
        char sz[CGUIEditBox::kMaxTextLength] = {};
        (void)m_login.GetPasswordEdit().GetEditText(sz);
        return std::string(sz);
    };
    // In the text input's narrow copy or anywhere in its wide text's storage.
    const auto heldAnywhere = [&](const std::string& secret) {
        std::string wide;
        for (std::size_t i = 0; i < ime.m_wstrText.capacity(); ++i)
            wide += static_cast<char>(ime.m_wstrText.data()[i] & 0xFF);
        // Takes the whole array and not the text up to its terminator, so a password left behind a
        // cleared first byte is found as well.
        return std::string(ime.m_szText, sizeof ime.m_szText).find(secret) != std::string::npos ||
               wide.find(secret) != std::string::npos;
    };

    (void)m_login.SetState(CGUIWindow::kStateShown);
    typeKeys("walker");
    tab();
    typeKeys("old-secret");
    // Shows that the keys reached both edits; otherwise the empty password below would prove
    // nothing.
    ASSERT_EQ(IdEditText(), "walker");
    ASSERT_EQ(passwordText(), "old-secret");

    // The answer hides the screen; then the connection is lost, and the menu bar shows it again.
    (void)m_login.SetState(CGUIWindow::kStateHidden);
    EXPECT_EQ(passwordText(), "") << "a hidden screen keeps the password";
    EXPECT_FALSE(heldAnywhere("old-secret")) << "the text input keeps the password";
    (void)m_login.SetState(CGUIWindow::kStateShown);
    EXPECT_EQ(passwordText(), "");
    EXPECT_EQ(IdEditText(), "walker") << "the id is kept";
    EXPECT_EQ(m_login.GetIdEdit().IsFocused(), 1);

    typeKeys("walker");
    // If the kept id were not selected, the keys would be added to it and the edit would read
    // "walkerwalker".
    EXPECT_EQ(IdEditText(), "walker") << "the typed id went behind the kept one";
    tab();
    typeKeys("new-secret");
    EXPECT_EQ(passwordText(), "new-secret");

    // Shown again, Tab goes on with the kept id.
    (void)m_login.SetState(CGUIWindow::kStateHidden);
    (void)m_login.SetState(CGUIWindow::kStateShown);
    // Tab moves on without typing over the selected id, so the next keys go to the password and
    // the id remains.
    tab();
    typeKeys("third");
    EXPECT_EQ(IdEditText(), "walker");
    EXPECT_EQ(passwordText(), "third");
    (void)m_login.SetState(CGUIWindow::kStateHidden);
    // The screen is hidden before this, while the local text input still exists, and the global is
    // put back before that object goes out of scope.
    GUI::g_pIMEInput = pSavedIme;
}

// ---- the menu bar ----

TEST_F(LoginDlgTest, TheMenuBarActsByRowAndState) {
    MakeLoginScreen();
    // Plain windows take the places of four screens in the UI rows, so an action of the menu bar
    // can be read from what is visible, focused or moved.
    CGUIWindow roomLobby, shop, training, grid;
    CRectangle rc(0, 0, 10, 10);
    for (CGUIWindow* p : {&roomLobby, &shop, &training, &grid}) {
        ASSERT_EQ(p->Create("", 0, &rc, nullptr, 0), 1);
        (void)p->SetState(CGUIWindow::kStateHidden);
    }
    CConsole console;
    // Each value names one departure from the resting state in which no other screen is shown, no
    // session exists and the engine data is loaded.
    enum class Setup {
        None,
        RoomListShown,
        SessionInRoomLobby,
        SessionShop,
        ShopShown,
        LevelLoading,
        LevelLoaded,
        NoEngineData,
        ConsoleShown
    };
    // The edge cases follow from the rectangles: x 167 is one past the right edge 166, y 571 is
    // the last line of row 3 (535 + 36), and y 683 is one past row 6 (646 + 36). The result is 1
    // in two cases, with the room lobby shown during a session and with the console shown;
    // otherwise it is 0.
    const struct {
        const char* szName;
        Setup setup;
        int x, y;
        int nResult;
    } cases[] = {
        {"row 0 top-left edge", Setup::None, 40, 424, 0},
        {"right of row 0", Setup::None, 167, 424, 0},
        {"between rows 2 and 3", Setup::None, 100, 510, 0},
        {"negative position", Setup::None, -100, -300, 0},
        {"row 3 bottom-right edge", Setup::None, 166, 571, 0},
        {"below row 6", Setup::None, 100, 683, 0},
        {"row 0 with the room list", Setup::RoomListShown, 100, 430, 0},
        {"row 1 in the room lobby", Setup::SessionInRoomLobby, 100, 470, 1},
        {"row 1 with a session", Setup::SessionShop, 100, 470, 0},
        {"row 4 with the shop", Setup::ShopShown, 100, 580, 0},
        {"row 5 with the shop", Setup::ShopShown, 100, 615, 0},
        {"row 6 with the shop", Setup::ShopShown, 100, 650, 0},
        {"level loading", Setup::LevelLoading, 100, 470, 0},
        {"level loaded", Setup::LevelLoaded, 100, 470, 0},
        {"before the engine data", Setup::NoEngineData, 100, 470, 0},
        {"console shown", Setup::ConsoleShown, 100, 470, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        // The windows outlive a case, so the rows, states, flags and globals are all set again
        // here; without that a shop shown by one case would still be up in the next.
        UI::ClearRows();
        UI::SetRowWindow(EUIRow::RoomLobbyDlg, &roomLobby);
        UI::SetRowWindow(EUIRow::ShopDlg, &shop);
        UI::SetRowWindow(EUIRow::TrainingDlg, &training);
        UI::SetRowWindow(EUIRow::EquipGrid, &grid);
        (void)grid.MoveWindow(0, 0, 10, 10);
        for (CGUIWindow* p : {&roomLobby, &shop, &training, &grid, static_cast<CGUIWindow*>(&m_roomList),
                              static_cast<CGUIWindow*>(&m_userList), static_cast<CGUIWindow*>(&g_ImagePopup)})
            (void)p->SetState(CGUIWindow::kStateHidden);
        m_login.SetStateImmediate(CGUIWindow::kStateHidden);
        g_bEngineDataLoaded.store(c.setup == Setup::NoEngineData ? 0 : 1);
        g_bLevelLoading.store(c.setup == Setup::LevelLoading ? 1 : 0);
        g_bLevelLoaded.store(c.setup == Setup::LevelLoaded ? 1 : 0);
        g_pConsole = c.setup == Setup::ConsoleShown ? &console : nullptr;
        if (c.setup == Setup::ConsoleShown) (void)console.SetState(CGUIWindow::kStateShown);
        // The session lives for one pass of the loop, so the global is cleared right after the
        // click and never points at a destroyed session.
        CClientSession session;
        const bool bSession = c.setup == Setup::SessionInRoomLobby || c.setup == Setup::SessionShop;
        g_pClientSession = bSession ? &session : nullptr;
        if (c.setup == Setup::SessionInRoomLobby) (void)roomLobby.SetState(CGUIWindow::kStateShown);
        if (c.setup == Setup::ShopShown) (void)shop.SetState(CGUIWindow::kStateShown);
        if (c.setup == Setup::RoomListShown) {
            (void)m_roomList.SetState(CGUIWindow::kStateShown);
            (void)m_userList.SetState(CGUIWindow::kStateShown);
        }
        // Earlier cases may have logged lines, and the comparison after the click must see those
        // of this click alone.
        lobby_test::LogLines().clear();

        EXPECT_EQ(OnLobbyMenuClick(0, At(c.x, c.y)), c.nResult);
        g_pClientSession = nullptr;

        // Holds for all cases because each click on row 1 meets a session, a level flag, missing
        // data or the console. The click that does start a login has a test of its own below.
        EXPECT_EQ(g_pAuthConnection, nullptr) << "no login started";
        EXPECT_EQ(m_login.IsVisible(), 0);
        EXPECT_EQ(g_ImagePopup.IsVisible(), 0);
        EXPECT_EQ(lobby_test::LogLines(), std::vector<std::string>{}) << "no placeholder asked";
        switch (c.setup) {
            case Setup::RoomListShown:
                // Row 0 swaps the screens: the training window comes up while both lists fade out.
                EXPECT_EQ(training.IsVisible(), 1);
                EXPECT_EQ(m_roomList.GetFadeMode(), CBaseDlg::kFadeOut) << "hidden";
                EXPECT_EQ(m_userList.GetFadeMode(), CBaseDlg::kFadeOut) << "hidden";
                break;
            case Setup::SessionInRoomLobby:
                // The result 1 goes with no action at all: while the room lobby is shown, row 1
                // does not open the shop.
                EXPECT_EQ(shop.IsVisible(), 0);
                EXPECT_EQ(grid.IsVisible(), 0);
                break;
            case Setup::SessionShop: {
                EXPECT_EQ(shop.IsVisible(), 1);
                EXPECT_EQ(shop.IsFocused(), 1);
                EXPECT_EQ(grid.IsVisible(), 1);
                CRectangle rcGrid;
                (void)grid.GetRect(&rcGrid);
                // The grid was moved to 0, 0 before the click, so the position 209, 59 can only
                // come from the menu bar.
                EXPECT_EQ(rcGrid.left, 209);
                EXPECT_EQ(rcGrid.top, 59);
                break;
            }
            default:
                EXPECT_EQ(training.IsVisible(), 0);
                // The shop is visible here just when the setup showed it, so rows 4 to 6 must
                // neither close it nor put the help picture or a placeholder in its place.
                EXPECT_EQ(shop.IsVisible(), c.setup == Setup::ShopShown ? 1 : 0);
                break;
        }
    }
}

TEST_F(LoginDlgTest, RowOneWithoutASessionShowsTheScreenInModeZeroAndConnectsInModeOne) {
    MakeLoginScreen();
    // Mode 0: a fresh connection in place of the old one, and the screen shown and focused.
    g_nLoginMode = 0;
    g_pAuthConnection = NewAuthConnection();
    // Marks the old connection, so that the "-1" of a new one proves the replacement even if both
    // had the same address.
    std::snprintf(g_pAuthConnection->typedId, sizeof g_pAuthConnection->typedId, "%s", "old");
    EXPECT_EQ(OnLobbyMenuClick(0, At(100, 470)), 0);
    ASSERT_NE(g_pAuthConnection, nullptr);
    EXPECT_STREQ(g_pAuthConnection->typedId, "-1");
    // A connection without a window has not been opened yet; in mode 1 below the same field holds
    // the main window.
    EXPECT_EQ(g_pAuthConnection->window, nullptr) << "not opened";
    EXPECT_EQ(m_login.IsVisible(), 1);
    EXPECT_EQ(m_login.IsFocused(), 1);

    // Not over the server list.
    DeleteAuthConnection();
    m_login.SetStateImmediate(CGUIWindow::kStateHidden);
    // A visible server list holds back just the screen: the connection is still made. The old one
    // was deleted before the click, so a pointer that is not null belongs to this click.
    m_serverList.SetStateImmediate(CGUIWindow::kStateShown);
    EXPECT_EQ(OnLobbyMenuClick(0, At(100, 470)), 0);
    EXPECT_NE(g_pAuthConnection, nullptr);
    EXPECT_EQ(m_login.IsVisible(), 0);
    m_serverList.SetStateImmediate(CGUIWindow::kStateHidden);

    // Mode 1: opened at once to the authentication server, no screen.
    DeleteAuthConnection();
    g_nLoginMode = 1;
    EXPECT_EQ(OnLobbyMenuClick(0, At(100, 470)), 0);
    ASSERT_NE(g_pAuthConnection, nullptr);
    EXPECT_EQ(g_pAuthConnection->window, m_hMainWnd) << "opened";
    EXPECT_EQ(m_login.IsVisible(), 0);

    // Any other mode makes the connection and nothing more.
    DeleteAuthConnection();
    g_nLoginMode = 2;
    EXPECT_EQ(OnLobbyMenuClick(0, At(100, 470)), 0);
    ASSERT_NE(g_pAuthConnection, nullptr);
    EXPECT_EQ(g_pAuthConnection->window, nullptr);
    EXPECT_EQ(m_login.IsVisible(), 0);
    // TearDown does not reset the mode, so it is set back here for the tests that follow.
    g_nLoginMode = 0;
}

TEST_F(LoginDlgTest, RowsFourToSixShowTheHelpPictureAndThePlaceholdersOfScreensNotBuilt) {
    // The three heights lie in the rows from 572, 609 and 646. No session or shop is set up here,
    // which is what separates these clicks from the ignored ones with the shop shown.
    EXPECT_EQ(OnLobbyMenuClick(0, At(100, 580)), 0);
    EXPECT_EQ(g_ImagePopup.IsVisible(), 1);
    (void)g_ImagePopup.SetState(CGUIWindow::kStateHidden);
    lobby_test::LogLines().clear();
    EXPECT_EQ(OnLobbyMenuClick(0, At(100, 615)), 0);
    EXPECT_EQ(OnLobbyMenuClick(0, At(100, 650)), 0);
    EXPECT_EQ(OnLobbyMenuClick(0, At(100, 650)), 0);
    // Three clicks give two lines: the second click on row 6 does not repeat the line of its
    // missing screen.
    EXPECT_EQ(lobby_test::LogLines(),
              (std::vector<std::string>{"no screen in row: OptionDlg", "no screen in row: QuitDlg"}));
}

// ---- the password stays secret ----

TEST_F(LoginDlgTest, TheTypedPasswordAppearsInNoLogLineOnAnyPath) {
    // An unusual text that no other output is likely to contain. The wrong password begins with it
    // too, so one search for "Zq7Marker" covers the refused and the accepted login.
    constexpr const char* kMarker = "Zq7MarkerPw";
    ASSERT_TRUE(m_server.Core().AddAccount(kvserver::MakeAccount("marker", kMarker, "Marker", 32)));
    ASSERT_TRUE(m_tree.WriteFile("System/Serverlist.list", kLocalList));
    MakeLoginScreen();
    testing::internal::CaptureStderr();
    // Refused, accepted, and without a connection.
    for (const char* szPassword : {"Zq7MarkerPw-wrong", kMarker}) {
        g_pAuthConnection = NewAuthConnection();
        // Both screens are hidden before each attempt, because the wait below ends when either is
        // visible and would otherwise stop at once on the result of the previous round.
        m_warning.SetStateImmediate(CGUIWindow::kStateHidden);
        m_serverList.SetStateImmediate(CGUIWindow::kStateHidden);
        Type("marker", szPassword);
        m_login.LogIn();
        ASSERT_TRUE(Pump([&] { return m_warning.IsVisible() != 0 || m_serverList.IsVisible() != 0; }));
        // After the last round this also leaves no connection, so the login behind the loop takes
        // the third path, the local file.
        DeleteAuthConnection();
    }
    Type("marker", kMarker);
    m_login.LogIn();
    // Ends the capture begun above, so the text covers all three logins. The log lines of the main
    // window are searched separately below.
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("Zq7Marker"), std::string::npos) << err;
    for (const std::string& line : lobby_test::LogLines())
        EXPECT_EQ(line.find("Zq7Marker"), std::string::npos) << line;
    EXPECT_EQ(WarningText().find("Zq7Marker"), std::string::npos);
    EXPECT_TRUE(IsAllZero(g_szPassword, sizeof g_szPassword));
}

}  // namespace
