#include "game/client/MainLoop.h"

#include "engine/services/GameGlobals.h"
#include "engine/services/GameMessages.h"
#include "game/app/GameApp.h"
#include "game/client/PostMan.h"
#include "game/client/tests/ClientTestWindow.h"
#include "game/client/tests/fakes/ClientSeamFakes.h"
#include "net/session/ClientSession.h"
#include "net/session/NetProgramState.h"
#include "ui/services/LoopTop.h"

#include <kv/testing/FakeClock.h>
#include <kv/win32/Message.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Counts its frames; a frame can be made to fail.
class CCountingApp : public CGameApp {
public:
    HRESULT OnRenderFrame() override {
        ++m_nFrames;
        return m_bFail ? E_FAIL : CGameApp::OnRenderFrame();
    }
    int m_nFrames = 0;
    bool m_bFail = false;
};

class MainLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        client_fakes::Reset();
        g_bQuit = 0;
        g_fFrameTime = 0.0f;
        ASSERT_NE(m_window.Get(), nullptr);
        ASSERT_EQ(m_app.Create(nullptr, m_window.Get()), 0);
        g_pGameApp = &m_app;
        // The first frame of the clock only starts it.
        m_clock.AdvanceMs(10);
        (void)m_app.RunFrame();
        m_app.m_nFrames = 0;
        Drain();
    }
    void TearDown() override {
        g_pGameApp = nullptr;
        g_pClientSession = nullptr;
        g_bQuit = 0;
        Drain();
    }
    static void Drain() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    static bool QueueHoldsAMessage() {
        MSG msg;
        return PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE) != 0;
    }

    platform::testing::FakeClock m_clock;
    CClientTestWindow m_window;
    CCountingApp m_app;
};

TEST_F(MainLoopTest, WithTheQuitFlagAPassDoesNothingAndReturnsOne) {
    ASSERT_TRUE(PostMessageA(m_window.Get(), WM_LOG_MESSAGE, reinterpret_cast<WPARAM>("queued"), kLogSystem));
    g_bQuit = 1;
    m_clock.AdvanceMs(16);
    EXPECT_EQ(MainLoop(), 1);
    EXPECT_EQ(MainLoop(), 1);
    EXPECT_EQ(m_app.m_nFrames, 0);
    EXPECT_TRUE(QueueHoldsAMessage());  // nothing was dispatched
}

TEST_F(MainLoopTest, AWaitingMessageIsDispatchedInsteadOfAFrame) {
    std::strcpy(g_szStatusText, "Blank");
    ASSERT_TRUE(
        PostMessageA(m_window.Get(), WM_LOG_MESSAGE, reinterpret_cast<WPARAM>("dispatched"), kLogSystem));
    m_clock.AdvanceMs(16);
    EXPECT_EQ(MainLoop(), 0);
    EXPECT_NE(std::strstr(g_szStatusText, "dispatched"), nullptr);
    EXPECT_EQ(m_app.m_nFrames, 0);

    // The queue is empty now: the next pass draws one frame and keeps its time.
    EXPECT_EQ(MainLoop(), 0);
    EXPECT_EQ(m_app.m_nFrames, 1);
    EXPECT_NEAR(g_fFrameTime, 0.016f, 1e-4f);
    EXPECT_FLOAT_EQ(g_fFrameTime, m_app.m_fElapsedTime * g_fTimeScale);
}

TEST_F(MainLoopTest, AFailingFrameClosesTheWindowAndTheNextPassEnds) {
    m_app.m_bFail = true;
    m_clock.AdvanceMs(20);
    EXPECT_EQ(MainLoop(), 0);
    EXPECT_EQ(m_app.m_nFrames, 1);
    EXPECT_NEAR(g_fFrameTime, 0.020f, 1e-4f);  // stored although the frame failed
    EXPECT_EQ(g_bQuit, 1);
    EXPECT_EQ(MainLoop(), 1);
}

TEST_F(MainLoopTest, AMinimisedWindowDrawsNothingAndDoesNotEndTheGame) {
    (void)m_app.HandleMessage(m_window.Get(), WM_SIZE, SIZE_MINIMIZED, 0);
    ASSERT_FALSE(m_app.m_bActive);
    m_clock.AdvanceMs(16);
    EXPECT_EQ(MainLoop(), 0);
    EXPECT_EQ(g_bQuit, 0);
    EXPECT_EQ(m_app.m_nFrames, 0);
    (void)m_app.HandleMessage(m_window.Get(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(320, 240));
    m_clock.AdvanceMs(16);
    EXPECT_EQ(MainLoop(), 0);
    EXPECT_EQ(m_app.m_nFrames, 1);
}

TEST_F(MainLoopTest, AQuitMessageEndsTheLoop) {
    PostQuitMessage(0);
    EXPECT_EQ(MainLoop(), 0);
    EXPECT_EQ(g_bQuit, 1);
    EXPECT_EQ(MainLoop(), 1);
    EXPECT_EQ(m_app.m_nFrames, 0);
}

TEST_F(MainLoopTest, ASessionIsPumpedWithTheRunningTimeInWholeSeconds) {
    CClientSession session;
    session.peers.joined = 1;
    g_pClientSession = &session;
    g_NetProgramState = CNetProgramState{};
    m_app.m_fTime = 12.9f;
    // A waiting message: the pass pumps the session and dispatches, no frame moves the time on.
    ASSERT_TRUE(PostMessageA(m_window.Get(), WM_GAME_SOCKET, 0, 0));
    EXPECT_EQ(MainLoop(), 0);
    EXPECT_EQ(g_NetProgramState.lastAddress, 12u);
    g_pClientSession = nullptr;
    session.Reset();
    g_NetProgramState = CNetProgramState{};
}

// A box opened by a handler runs the main loop inside that handler; what a message handled in
// that nested pass asks to run at the loop's top (a logout the player confirmed on another box)
// waits until the handler and its box are done and the entry function's loop runs it between two
// passes. Asked for outside every pass, it runs at once.
TEST_F(MainLoopTest, TeardownAskedForInANestedPassWaitsForTheLoopsTop) {
    constexpr UINT kOpenBox = WM_USER + 1, kAnswerOnTop = WM_USER + 2;
    std::vector<std::string> events;
    client_fakes::State().onGuiMessage = [&](UINT msg) {
        if (msg == kOpenBox) {
            // The handler's box: its wait runs one pass, in which the other box is answered.
            events.push_back("box opened");
            EXPECT_TRUE(PostMessageA(m_window.Get(), kAnswerOnTop, 0, 0));
            EXPECT_EQ(MainLoop(), 0);
            events.push_back("box answered");
        } else if (msg == kAnswerOnTop) {
            RunAtLoopTop([&] { events.push_back("teardown"); });
            events.push_back("teardown asked for");
        }
    };
    ASSERT_TRUE(PostMessageA(m_window.Get(), kOpenBox, 0, 0));
    EXPECT_EQ(MainLoop(), 0);
    EXPECT_EQ(events, (std::vector<std::string>{"box opened", "teardown asked for", "box answered"}));
    RunLoopTopTasks();
    EXPECT_EQ(events,
              (std::vector<std::string>{"box opened", "teardown asked for", "box answered", "teardown"}));
    RunAtLoopTop([&] { events.push_back("outside a pass"); });
    EXPECT_EQ(events.back(), "outside a pass");
    client_fakes::State().onGuiMessage = nullptr;
}

}  // namespace
