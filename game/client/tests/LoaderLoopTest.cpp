// The main loop with the real loader: a "/map" that comes while the engine data load runs is
// queued, starts once that load has ended, and a level reader that fails fails it
// the loader's own way: the warning box on the main thread and no loader left behind.
#include "engine/console/ConsoleCore.h"
#include "engine/renderer/DisplaySettings.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "game/app/GameApp.h"
#include "game/client/PostMan.h"
#include "game/client/MainLoop.h"
#include "game/client/tests/ClientTestWindow.h"
#include "game/client/tests/fakes/ClientSeamFakes.h"
#include "game/leveldata/LevelFlags.h"
#include "game/loading/EngineData.h"
#include "game/loading/LoadingThread.h"
#include "game/world/LevelReader.h"

#include <kv/testing/MessageBoxRecorder.h>
#include <kv/win32/MessageBox.h>
#include <kv/win32/Thread.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

using platform::testing::MessageBoxRecorder;

std::atomic<bool> s_bReleaseEngineJob{false};
std::atomic<int> s_nEngineJobs{0};

// The engine data load, held until the test lets it end; it never reads a file.
int16_t HeldEngineData() {
    s_nEngineJobs.fetch_add(1);
    while (!s_bReleaseEngineJob.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    g_bEngineDataLoaded.store(1, std::memory_order_release);
    return 1;
}

class LoaderLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        client_fakes::Reset();
        ASSERT_NE(m_window.Get(), nullptr);
        g_bQuit = 0;
        m_savedHooks = GetLoadingThreadHooks();
        GetLoadingThreadHooks().loadEngineData = &HeldEngineData;
        s_bReleaseEngineJob = false;
        s_nEngineJobs = 0;
        g_bEngineDataLoaded.store(0);
        // The real clock: the level reader's settling pause would only slow the test.
        g_nLevelLoadPauseMs = 0;
        // The game's display mode as the options give it, so the loading screen's switch succeeds.
        m_savedDisplay = g_DisplaySettings;
        g_DisplaySettings = CDisplaySettings{1024, 768, 32, 24, 1, 0, 1.0f, 0};
    }
    void TearDown() override {
        g_DisplaySettings = m_savedDisplay;
        s_bReleaseEngineJob = true;
        StopLoadingThread();
        GetLoadingThreadHooks() = m_savedHooks;
        g_nLevelLoadPauseMs = 5000;
        g_bEngineDataLoaded.store(0);
        g_bQuit = 0;
    }

    // Passes of the loop until the condition holds; false after 10 s.
    template <typename F>
    static bool LoopUntil(F condition) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end) return false;
            (void)MainLoop();
        }
        return true;
    }

    CClientTestWindow m_window;
    LoadingThreadHooks m_savedHooks{};
    CDisplaySettings m_savedDisplay;
};

TEST_F(LoaderLoopTest, AMapDuringTheEngineDataLoadRunsAfterItAndFailsWithTheWarning) {
    MessageBoxRecorder boxes;
    StartLoadingThread(nullptr);
    ASSERT_NE(g_hLoadingThread, nullptr);
    ASSERT_TRUE(LoopUntil([] { return s_nEngineJobs.load() == 1; }));

    ::testing::internal::CaptureStderr();
    CConsoleCore console;
    EXPECT_EQ(console.ExecuteCommand("/map Montana"), 0);
    for (int i = 0; i < 50; ++i) (void)MainLoop();
    // Only queued: the engine data load still runs, nothing was cleared, named or shown.
    EXPECT_NE(g_hLoadingThread, nullptr);
    EXPECT_EQ(g_bLoadingDone.load(), 0);
    EXPECT_STRNE(g_szMapName, "Montana");
    EXPECT_TRUE(boxes.Entries().empty());

    s_bReleaseEngineJob = true;
    const auto IsWarning = [](const auto& e) { return e.text == GetScriptString("m409"); };
    const bool bShown = LoopUntil([&] {
        const auto seen = boxes.Entries();
        return std::any_of(seen.begin(), seen.end(), IsWarning);
    });
    const std::string strLog = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(bShown) << strLog;
    EXPECT_EQ(s_nEngineJobs.load(), 1) << "the engine data load ran once and was not stopped";
    EXPECT_STREQ(g_szMapName, "Montana");
    // The level reader ran for the queued map; this installation has no such map, so its first
    // reader fails with its own box, and the loader then warns on the main thread.
    EXPECT_NE(strLog.find("LevelDataLoading start"), std::string::npos) << strLog;
    const auto entries = boxes.Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].text, "failed_function");
    EXPECT_EQ(entries[1].text, GetScriptString("m409"));
    EXPECT_EQ(entries[1].caption, GetScriptString("m2"));
    EXPECT_NE(entries[1].uType & MB_ICONWARNING, 0u);
    EXPECT_EQ(entries[1].dwThreadId, GetCurrentThreadId()) << "shown by the main thread";
    // The failed map leaves no loader and no level behind, and later passes show nothing more.
    EXPECT_EQ(g_hLoadingThread, nullptr);
    EXPECT_EQ(g_bLoadingDone.load(), 1);
    EXPECT_EQ(g_bLevelLoaded.load(), 0);
    for (int i = 0; i < 20; ++i) (void)MainLoop();
    EXPECT_EQ(boxes.Entries().size(), 2u);
}

TEST_F(LoaderLoopTest, AStopDuringTheEngineDataLoadWaitsForItsEndAndForgetsAQueuedMap) {
    StartLoadingThread(nullptr);
    ASSERT_TRUE(LoopUntil([] { return s_nEngineJobs.load() == 1; }));
    ASSERT_TRUE(QueueMapLoad("Montana"));
    std::thread releaser([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        s_bReleaseEngineJob = true;
    });
    StopLoadingThread();  // the shut-down's first step
    releaser.join();
    EXPECT_EQ(g_bEngineDataLoaded.load(), 1) << "the engine data load ran to its end";
    EXPECT_EQ(g_hLoadingThread, nullptr);
    EXPECT_EQ(g_bLoadingDone.load(), 1);
    for (int i = 0; i < 20; ++i) (void)MainLoop();
    EXPECT_EQ(g_hLoadingThread, nullptr) << "the queued map was forgotten";
}

// The renderer as a close reaches it: whether the engine data load had ended by then.
class CCloseWatchingApp : public CGameApp {
public:
    LRESULT HandleMessage(HWND, UINT msg, WPARAM, LPARAM) override {
        if (msg == WM_CLOSE) {
            ++nCloses;
            bLoaderEndedAtClose = g_bEngineDataLoaded.load() == 1 && g_hLoadingThread == nullptr;
        }
        return 0;
    }
    int nCloses = 0;
    bool bLoaderEndedAtClose = false;
};

// A close releases the renderer's device, through which the loader makes the engine's textures:
// a player closing the window during the load must not take the device from under the loader.
TEST_F(LoaderLoopTest, ACloseDuringTheEngineDataLoadReachesTheRendererOnlyAfterTheLoadEnded) {
    StartLoadingThread(nullptr);
    ASSERT_TRUE(LoopUntil([] { return s_nEngineJobs.load() == 1; }));
    CCloseWatchingApp app;
    g_pGameApp = &app;
    std::thread releaser([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        s_bReleaseEngineJob = true;
    });
    (void)PostMan(g_hMainWnd, WM_CLOSE, 0, 0);
    releaser.join();
    g_pGameApp = nullptr;
    EXPECT_EQ(app.nCloses, 1);
    EXPECT_TRUE(app.bLoaderEndedAtClose) << "the close reached the renderer while the loader ran";
    EXPECT_EQ(g_bQuit, 1);
    EXPECT_EQ(s_nEngineJobs.load(), 1);
}

}  // namespace
