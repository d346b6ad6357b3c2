// The client as a player meets it: WinMain in-process on a generated installation, the local test
// servers on a thread of their own, every step taken only with injected SDL input (keys, text,
// clicks) and judged by what a player sees (the windows shown, the frame, the box's text) or by
// what the server received. A person at a slow machine types faster than the loop draws: the
// cases give the client several inputs between two frames.
#include "engine/services/GameGlobals.h"
#include "game/client/tests/ClientRunFixture.h"
#include "game/leveldata/FrameFlags.h"
#include "screens/lobby/LoginDlg.h"
#include "screens/lobby/QuitDlg.h"
#include "screens/lobby/ServerListDlg.h"
#include "tools/kvserver/Accounts.h"
#include "tools/kvserver/LocalServer.h"

#include <kv/testing/SdlEventInjector.h>
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char* kPlayPassword = "Qx4PlayMarker";
constexpr int kPlaySettleFrames = 12;      // the screens' 0.3 s fades at the loop's frame rate, and some
constexpr int kPlayStepFrameLimit = 2000;  // the most frames one step may wait for its state

// One step: the state it waits for (at every new frame, main thread), then, once settled, what the
// player does (SDL input only) and what the test notes of the frame.
struct CPlayStep {
    const char* szName = "";
    std::function<bool()> reached;
    std::function<void()> act;
};

struct CPlayState {
    std::vector<CPlayStep> steps;
    std::size_t nStep = 0;
    bool bReached = false;
    int nFrames = 0;
    float fLastTime = -1.0f;
    bool bDone = false;
    std::string strFailedStep;
    std::vector<std::uint32_t> lastFrame;
    UINT nWidth = 0, nHeight = 0;
    // Notes the steps take for the test.
    bool bQuitBoxSeen = false;
    bool bEscapePressed = false;  // Escape went to the shown picture
};
CPlayState s_play;
std::unique_ptr<platform::testing::SdlEventInjector> s_pPlayInput;

void PlayPress(int vk) {
    s_pPlayInput->KeyDown(vk);
    s_pPlayInput->KeyUp(vk);
}

void PlayClickAt(int x, int y) {
    s_pPlayInput->MouseMove(x, y, 0, 0);
    s_pPlayInput->MouseButton(0, true);
    s_pPlayInput->MouseButton(0, false);
}

bool PlayShown(CGUIWindow* pWindow) {
    return pWindow != nullptr && pWindow->IsVisible() != 0;
}

void PlayEnd() {
    s_play.bDone = true;
    s_play.lastFrame = client_test::ReadClientBackBuffer(&s_play.nWidth, &s_play.nHeight);
    s_pPlayInput.reset();
    (void)PostMessageA(g_hMainWnd, WM_CLOSE, 0, 0);
}

// Runs inside PeekMessageA of every pass of the main loop, on its thread.
void PlayPoller() {
    CPlayState& p = s_play;
    if (g_pGameApp == nullptr || g_hMainWnd == nullptr || p.bDone) return;
    if (g_pGameApp->m_fTime == p.fLastTime) return;
    p.fLastTime = g_pGameApp->m_fTime;
    if (!s_pPlayInput) s_pPlayInput = std::make_unique<platform::testing::SdlEventInjector>(g_hMainWnd);
    if (PlayShown(g_pQuitDlg)) p.bQuitBoxSeen = true;
    const CPlayStep& step = p.steps[p.nStep];
    ++p.nFrames;
    if (!p.bReached) {
        if (step.reached()) {
            p.bReached = true;
            p.nFrames = 0;
        } else if (p.nFrames > kPlayStepFrameLimit) {
            p.strFailedStep = step.szName;
            PlayEnd();
        }
        return;
    }
    if (p.nFrames < kPlaySettleFrames) return;
    if (step.act) step.act();
    p.bReached = false;
    p.nFrames = 0;
    if (++p.nStep == p.steps.size()) PlayEnd();
}

// The local test servers on loopback, stepped on their own thread while the client runs, found by
// the client through the port settings.
class CPlayServers {
public:
    bool Start() {
        int nError = 0;
        if (!m_server.Start("127.0.0.1", {}, &nError)) return false;
        if (!m_server.Core().AddAccount(kvserver::MakeAccount("walker", kPlayPassword, "Walker", 31)))
            return false;
        m_thread = std::thread([this] {
            while (!m_bStop.load()) m_server.Step(5);
        });
        // The client finds the servers as a player's settings name them.
        setenv("KV_AUTH_PORT", std::to_string(m_server.Ports().nAuth).c_str(), 1);
        setenv("KV_LOBBY_PORT", std::to_string(m_server.Ports().nLobby).c_str(), 1);
        return true;
    }
    ~CPlayServers() {
        m_bStop.store(true);
        if (m_thread.joinable()) m_thread.join();
        unsetenv("KV_AUTH_PORT");
        unsetenv("KV_LOBBY_PORT");
    }
private:
    kvserver::CLocalServer m_server;
    std::atomic<bool> m_bStop{false};
    std::thread m_thread;
};

class ClientPlayTest : public client_test::ClientInstallTest {
protected:
    void SetUp() override {
        ClientInstallTest::SetUp();
        s_play = CPlayState{};
    }
    void TearDown() override {
        s_play = CPlayState{};
        ClientInstallTest::TearDown();
    }
    void Run(const char* szCommandLine) {
        int nResult = -1;
        m_strLog = RunClient(&PlayPoller, &nResult, std::chrono::seconds(180), szCommandLine, &m_boxes);
        EXPECT_EQ(nResult, 0);
    }
    void ExpectWalked(const char* szFrame) {
        if (!s_play.lastFrame.empty())
            WriteFrame(szFrame, s_play.nWidth, s_play.nHeight, s_play.lastFrame, "play");
        EXPECT_TRUE(s_play.strFailedStep.empty()) << "the road broke at " << s_play.strFailedStep << "\n"
                                                  << m_strLog;
        EXPECT_TRUE(s_play.bDone);
    }
    std::string m_strLog;
    std::vector<platform::testing::MessageBoxRecorder::Entry> m_boxes;
};

// The start-up picture, the player's first sight: Escape closes it and nothing else (no quit box).
// Then the login: the id, Tab, the password and Return typed within one frame log in.
TEST_F(ClientPlayTest, PlayEscapeClosesOnlyThePictureAndALoginTypedWithinOneFrameLogsIn) {
    CPlayServers servers;
    ASSERT_TRUE(servers.Start());
    s_play.steps = {
        {"start-up picture", [] { return g_bUICreated && g_ImagePopup.IsVisible() != 0; },
         [] {
             // Loading the engine data hides the picture too: Escape only while it shows.
             if (g_ImagePopup.IsVisible() == 0) return;
             s_play.bEscapePressed = true;
             PlayPress(VK_ESCAPE);
         }},
        {"picture closed", [] { return g_ImagePopup.IsVisible() == 0 && g_bEngineDataLoaded.load() != 0; },
         [] { PlayClickAt(100, 470); }},  // the second row of the menu bar
        {"login", [] { return PlayShown(g_pLoginDlg) && !PlayShown(g_pQuitDlg); },
         [] {
             s_pPlayInput->Text("walker");
             PlayPress(VK_TAB);
             s_pPlayInput->Text(kPlayPassword);
             PlayPress(VK_RETURN);
         }},
        // The authentication server answers a right password with its server list.
        {"server list", [] { return PlayShown(g_pServerListDlg) && !PlayShown(g_pLoginDlg); }, nullptr},
    };
    Run("0");
    ExpectWalked("escape-and-login.png");
    EXPECT_TRUE(s_play.bEscapePressed) << "the picture went before Escape could close it";
    EXPECT_FALSE(s_play.bQuitBoxSeen) << "Escape on the picture opened the quit box";
    for (const auto& box : m_boxes) EXPECT_EQ(box.text.find("Wrong"), std::string::npos) << box.text;
}

}  // namespace
