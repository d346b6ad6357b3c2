// The login as a new user does it: WinMain in-process in login mode 0 on a generated installation,
// with the local test servers of the same process stepped on a thread of their own. Once the
// engine data are in and the start-up picture is closed, the mouse clicks the menu bar's second
// row, the keyboard types the id, Tab and the password, and Return logs in; the server list of the
// local server comes up. The frames of the login screen and of the server list are written to
// test-output/lobby/login.png and login-server-list.png for a person to look at.
#include "engine/services/GameGlobals.h"
#include "game/client/tests/ClientRunFixture.h"
#include "game/client/tests/FrameText.h"
#include "game/leveldata/FrameFlags.h"
#include "net/session/AuthConnection.h"
#include "net/session/SessionEndpoints.h"
#include "screens/lobby/LoginDlg.h"
#include "screens/lobby/ServerListDlg.h"
#include "tools/kvserver/Accounts.h"
#include "tools/kvserver/LocalServer.h"
#include "ui/console/Console.h"

#include <kv/testing/SdlEventInjector.h>
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char* kLoginPassword = "Qx4LoginMarker";
constexpr int kLoginSettleFrames = 12;  // the screens' 0.3 s fade at the loop's frame rate, and some
constexpr int kLoginFadeFrames = 600;   // the most frames a fade-out may take before it counts as stuck

// What the main thread's poller saw, read by the test once WinMain has returned.
struct LoginFrameShot {
    int nStep = 0;  // see LoginPoller
    int nFrames = 0;
    float fLastTime = -1.0f;
    short nAuthPort = 0;
    short nLobbyPort = 0;
    bool bLoginShown = false;
    bool bConnectionMade = false;
    std::string strTypedId;
    bool bLoginHidden = false;
    bool bLocalListed = false;
    bool bPasswordWiped = false;
    std::vector<std::string> consoleLines;
    std::vector<std::uint32_t> loginFrame, listFrame;
    UINT nWidth = 0, nHeight = 0;
};
LoginFrameShot s_loginFrameShot;
std::unique_ptr<platform::testing::SdlEventInjector> s_pLoginInput;

bool LoginNewFrame(LoginFrameShot& s) {
    if (g_pGameApp->m_fTime == s.fLastTime) return false;
    s.fLastTime = g_pGameApp->m_fTime;
    return true;
}

void LoginClick(int x, int y) {
    s_pLoginInput->MouseMove(x, y, 0, 0);
    s_pLoginInput->MouseButton(0, true);
    s_pLoginInput->MouseButton(0, false);
}

// Runs inside PeekMessageA of every pass of the main loop, on its thread. Steps: 0 waiting for the
// engine data, 1 row 1 clicked, 2 the id typed, 3 the password typed, 4 Return pressed, 5 the
// server list drawn, 6 done.
void LoginPoller() {
    LoginFrameShot& s = s_loginFrameShot;
    if (g_pGameApp == nullptr || g_hMainWnd == nullptr || s.nStep == 6) return;
    switch (s.nStep) {
        case 0:
            if (g_bEngineDataLoaded.load() == 0 || g_pGameApp->m_fTime <= 0.0f ||
                !client_test::CloseStartUpPicture())
                return;
            g_SessionEndpoints.authPort = s.nAuthPort;
            g_SessionEndpoints.lobbyPort = s.nLobbyPort;
            s_pLoginInput = std::make_unique<platform::testing::SdlEventInjector>(g_hMainWnd);
            LoginClick(100, 470);  // the second row of the menu bar
            s.nStep = 1;
            return;
        case 1:
            if (g_pLoginDlg == nullptr || g_pLoginDlg->IsVisible() == 0) return;
            s.bLoginShown = true;
            s.bConnectionMade = g_pAuthConnection != nullptr;
            s_pLoginInput->Text("walker");
            s.nFrames = 0;
            s.nStep = 2;
            return;
        case 2:
            // The edit takes the typed text when it draws; Tab moves on after that, as a person's
            // hands do.
            if (!LoginNewFrame(s) || ++s.nFrames < 2) return;
            s_pLoginInput->KeyDown(VK_TAB);
            s_pLoginInput->KeyUp(VK_TAB);
            s_pLoginInput->Text(kLoginPassword);
            s.nFrames = 0;
            s.nStep = 3;
            return;
        case 3: {
            if (!LoginNewFrame(s) || ++s.nFrames < kLoginSettleFrames) return;
            char szId[CGUIEditBox::kMaxTextLength] = {};
            (void)g_pLoginDlg->GetIdEdit().GetEditText(szId);
            s.strTypedId = szId;
            s.loginFrame = client_test::ReadClientBackBuffer(&s.nWidth, &s.nHeight);
            s_pLoginInput->KeyDown(VK_RETURN);
            s_pLoginInput->KeyUp(VK_RETURN);
            s.nStep = 4;
            return;
        }
        case 4:
            if (g_pServerListDlg == nullptr || g_pServerListDlg->IsVisible() == 0) return;
            s.nFrames = 0;
            s.nStep = 5;
            return;
        default: {
            // The login screen fades out (0.3 s) behind the list; the frame is taken once it is gone.
            if (!LoginNewFrame(s) || ++s.nFrames < kLoginSettleFrames) return;
            if (g_pLoginDlg->IsVisible() != 0 && s.nFrames < kLoginFadeFrames) return;
            s.listFrame = client_test::ReadClientBackBuffer(&s.nWidth, &s.nHeight);
            s.bLoginHidden = g_pLoginDlg->IsVisible() == 0;
            for (int i = 0; i < CServerListDlg::kEntryCount; ++i) {
                const CServerListEntry& e = g_pServerListDlg->GetEntry(i);
                if (e.free == 0 && std::strcmp(e.name, "Local") == 0) s.bLocalListed = true;
            }
            s.bPasswordWiped =
                std::all_of(g_szPassword, g_szPassword + sizeof g_szPassword, [](char c) { return c == 0; });
            if (g_pConsole != nullptr) {
                CGUIListBox& list = g_pConsole->GetTextList();
                for (int i = 0; i < list.GetCount(); ++i)
                    if (const char* sz = list.GetLineText(i)) s.consoleLines.emplace_back(sz);
            }
            s.nStep = 6;
            s_pLoginInput.reset();
            (void)PostMessageA(g_hMainWnd, WM_CLOSE, 0, 0);
            return;
        }
    }
}

// The pixels of a rectangle of the frame that are not near black.
int LoginLitPixels(const std::vector<std::uint32_t>& frame, UINT nWidth, UINT nHeight, const CRectangle& rc) {
    int n = 0;
    for (int y = std::max(0, rc.top); y < std::min(static_cast<int>(nHeight), rc.bottom); ++y)
        for (int x = std::max(0, rc.left); x < std::min(static_cast<int>(nWidth), rc.right); ++x) {
            const std::uint32_t c = frame[static_cast<size_t>(y) * nWidth + static_cast<size_t>(x)];
            n += ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) > 120 ? 1 : 0;
        }
    return n;
}

// The local test servers on loopback, stepped on their own thread while the client runs.
class LoginServerThread {
public:
    bool Start() {
        int nError = 0;
        if (!m_server.Start("127.0.0.1", {}, &nError)) return false;
        if (!m_server.Core().AddAccount(kvserver::MakeAccount("walker", kLoginPassword, "Walker", 31)))
            return false;
        m_thread = std::thread([this] {
            while (!m_bStop.load()) m_server.Step(5);
        });
        return true;
    }
    ~LoginServerThread() {
        m_bStop.store(true);
        if (m_thread.joinable()) m_thread.join();
    }
    kvserver::CLocalServer& Server() { return m_server; }

private:
    kvserver::CLocalServer m_server;
    std::atomic<bool> m_bStop{false};
    std::thread m_thread;
};

class ClientLoginFrameTest : public client_test::ClientInstallTest {
protected:
    void SetUp() override {
        ClientInstallTest::SetUp();
        s_loginFrameShot = LoginFrameShot{};
    }
};

TEST_F(ClientLoginFrameTest, ARowOneClickATypedLoginAndReturnReachTheLocalServerList) {
    LoginServerThread servers;
    ASSERT_TRUE(servers.Start());
    s_loginFrameShot.nAuthPort = static_cast<short>(servers.Server().Ports().nAuth);
    s_loginFrameShot.nLobbyPort = static_cast<short>(servers.Server().Ports().nLobby);

    int nResult = -1;
    const std::string strLog = RunClient(&LoginPoller, &nResult, CClientLoopDriver::kEndLimit, "0");
    EXPECT_EQ(nResult, 0);
    const LoginFrameShot& s = s_loginFrameShot;
    ASSERT_GE(s.nStep, 4) << "the login screen never came up (step " << s.nStep << ")\n" << strLog;
    EXPECT_TRUE(s.bLoginShown);
    EXPECT_TRUE(s.bConnectionMade) << "row 1 makes the authentication connection";
    EXPECT_EQ(s.strTypedId, "walker");
    ASSERT_FALSE(s.loginFrame.empty());
    WriteFrame("login.png", s.nWidth, s.nHeight, s.loginFrame, "lobby");
    // The login box at (411, 288), 400 x 205, is drawn.
    EXPECT_GT(LoginLitPixels(s.loginFrame, s.nWidth, s.nHeight, CRectangle(411, 288, 811, 493)), 20000);

    ASSERT_EQ(s.nStep, 6) << "the server list never came up (step " << s.nStep << ")\n" << strLog;
    WriteFrame("login-server-list.png", s.nWidth, s.nHeight, s.listFrame, "lobby");
    EXPECT_TRUE(s.bLocalListed);
    // What the player reads in the list: the local server's row with its name and load.
    const client_test::CFrameTextReader reader(m_tree.NativePath("Data"));
    ASSERT_GT(reader.Fonts(), 0);
    const RECT listRows = {270, 210, 615, 670};
    const client_test::CFrameTextMatch local =
        reader.Find(s.listFrame, s.nWidth, s.nHeight, "Local", &listRows);
    EXPECT_TRUE(local.bFound) << "the local server's name is not in the list";
    EXPECT_TRUE(reader.Shows(s.listFrame, s.nWidth, s.nHeight, "Quiet", &listRows));
    EXPECT_FALSE(reader.Shows(s.listFrame, s.nWidth, s.nHeight, "Crowded", &listRows));
    EXPECT_FALSE(reader.Shows(s.loginFrame, s.nWidth, s.nHeight, "Quiet", &listRows))
        << "the list is not up yet";
    EXPECT_TRUE(reader.Shows(s.listFrame, s.nWidth, s.nHeight, "SERVERLIST")) << "the window's title";
    EXPECT_FALSE(reader.Shows(s.listFrame, s.nWidth, s.nHeight, "Quit"))
        << "a word the row's load only resembles";
    EXPECT_TRUE(s.bLoginHidden);
    EXPECT_TRUE(s.bPasswordWiped);

    // The password is in no log: stderr, the console, or any file the run wrote.
    EXPECT_EQ(strLog.find(kLoginPassword), std::string::npos);
    for (const std::string& line : s.consoleLines)
        EXPECT_EQ(line.find(kLoginPassword), std::string::npos) << line;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_tree.NativeRoot())) {
        if (!entry.is_regular_file() || entry.path().filename() != "Debug.txt") continue;
        std::string text;
        ASSERT_TRUE(platform::testing::ReadBytes(platform::fs::NativeToWindows(entry.path().string()), text));
        EXPECT_EQ(text.find(kLoginPassword), std::string::npos) << entry.path();
    }
}

}  // namespace
