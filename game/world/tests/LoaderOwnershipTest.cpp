// The main thread owns the one loader, with real threads: a second "/map" waits for the running
// load, a level clear and the shut-down wait for the loader (serving the log lines it sends), and
// the engine-data load is never stopped.
#include "engine/console/ConsoleCore.h"
#include "engine/services/GameData.h"
#include "engine/services/GameGlobals.h"
#include "game/loading/LoadingLog.h"
#include "game/world/LevelContainers.h"
#include "game/world/tests/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;
using loading_test::LogWindow;
using world_test::IndexOf;
using world_test::WorldFixture;

// How many level jobs run at once, and the most ever seen.
std::atomic<int> s_nRunning{0};
std::atomic<int> s_nMostRunning{0};
std::atomic<int> s_nStarted{0};

// A level job that puts an occluder in the level and uses it until it is asked to stop (or at
// once for a map named "quick"): a clear that frees the level under it is a use after free.
int SlowLevelJob(const char* szMap) {
    const int nRunning = s_nRunning.fetch_add(1) + 1;
    int nMost = s_nMostRunning.load();
    while (nRunning > nMost && !s_nMostRunning.compare_exchange_weak(nMost, nRunning)) {
    }
    auto* pMine = new Occlusion;
    g_Occlusions.push_back(pMine);
    s_nStarted.fetch_add(1);
    const bool bQuick = std::string(szMap) == "quick";
    while (!bQuick && !IsLoadStopRequested()) {
        pMine->distance += 1.0f;
        std::this_thread::sleep_for(1ms);
    }
    pMine->backDistance = pMine->distance;
    owners_fake::RecordCall(std::string("end ") + szMap);
    s_nRunning.fetch_sub(1);
    return bQuick ? 1 : -1;
}

class OwnershipFixture : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        s_nRunning = 0;
        s_nMostRunning = 0;
        s_nStarted = 0;
        g_bEngineDataLoaded.store(1);
        owners_fake::SetLevelJob(&SlowLevelJob);
    }
    void TearDown() override {
        ClearGameData();
        WorldFixture::TearDown();
    }
    static void WaitForJobs(int nStarted) {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (s_nStarted.load() < nStarted && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        ASSERT_GE(s_nStarted.load(), nStarted);
    }
    CConsoleCore m_console;
};

TEST_F(OwnershipFixture, ASecondMapDuringALoadStopsItAndLoadsOnlyAfterItEnded) {
    LogWindow window;
    owners_fake::Reset();
    owners_fake::SetLevelJob(&SlowLevelJob);
    EXPECT_EQ(m_console.ExecuteCommand("/map first"), 0);
    WaitForJobs(1);
    EXPECT_EQ(m_console.ExecuteCommand("/map second"), 0);
    EXPECT_EQ(m_console.ExecuteCommand("/map quick"), 0);  // the latest name wins
    EXPECT_STREQ(g_szMapName, "first");

    ASSERT_TRUE(RunMainLoopUntil([] { return s_nStarted.load() >= 2; }));
    const std::vector<std::string> calls = owners_fake::Calls();
    EXPECT_EQ(IndexOf(calls, "ReadLevelData second"), -1);
    const int nFirstEnd = IndexOf(calls, "end first");
    const int nQuickStart = IndexOf(calls, "ReadLevelData quick");
    ASSERT_GE(nFirstEnd, 0);
    ASSERT_GT(nQuickStart, nFirstEnd);
    // The queued load's level clear ran between the two loads.
    int nClear = -1;
    for (int i = nFirstEnd; i < nQuickStart; ++i)
        if (calls[static_cast<std::size_t>(i)] == "DisableOptionControls") nClear = i;
    EXPECT_GT(nClear, nFirstEnd);
    EXPECT_EQ(s_nMostRunning.load(), 1);
    EXPECT_STREQ(g_szMapName, "quick");
    EXPECT_EQ(g_Occlusions.size(), 1u);  // the quick load's; the first one's went with the clear
}

TEST_F(OwnershipFixture, AClearDuringALoadReturnsAfterTheLoaderEndedAndThenClears) {
    LogWindow window;
    EXPECT_EQ(m_console.ExecuteCommand("/map first"), 0);
    WaitForJobs(1);
    owners_fake::Reset();
    g_bRoundIntroPending = false;
    ClearGameData();
    EXPECT_EQ(g_hLoadingThread, nullptr);
    EXPECT_TRUE(g_bRoundIntroPending);
    const std::vector<std::string> calls = owners_fake::Calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "end first");
    EXPECT_EQ(calls[1], "DisableOptionControls");
    EXPECT_TRUE(g_Occlusions.empty());
}

// Sends one log line, then waits to be stopped: a main thread that waits without serving the
// line would wait for ever.
int LoggingLevelJob(const char*) {
    s_nStarted.fetch_add(1);
    LoadingLog("loader line before the stop");
    while (!IsLoadStopRequested()) std::this_thread::sleep_for(1ms);
    return -1;
}

TEST_F(OwnershipFixture, AShutDownWhileTheLoaderSendsALogLineServesTheLineAndEnds) {
    LogWindow window;
    owners_fake::SetLevelJob(&LoggingLevelJob);
    EXPECT_EQ(m_console.ExecuteCommand("/map first"), 0);
    WaitForJobs(1);  // the loader is now blocked in its line: nothing here pumps
    StopLoadingThread();
    EXPECT_EQ(g_hLoadingThread, nullptr);
    const auto lines = LogWindow::Seen();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "loader line before the stop");
    EXPECT_EQ(lines[0].handledOn, std::this_thread::get_id());
}

TEST_F(OwnershipFixture, TheEngineDataLoadIsNeverStoppedAndAMapDuringItLoadsAfterwards) {
    LogWindow window;
    g_bEngineDataLoaded.store(0);
    std::atomic<bool> bRelease{false};
    std::atomic<bool> bSawStop{false};
    owners_fake::SetEngineJob([&] {
        s_nStarted.fetch_add(1);
        while (!bRelease) {
            if (IsLoadStopRequested()) bSawStop = true;
            std::this_thread::sleep_for(1ms);
        }
        return 1;
    });
    StartLoadingThread(nullptr);
    WaitForJobs(1);
    EXPECT_EQ(m_console.ExecuteCommand("/map quick"), 0);
    std::this_thread::sleep_for(20ms);
    bRelease = true;
    ASSERT_TRUE(RunMainLoopUntil([] { return s_nStarted.load() >= 2; }));
    EXPECT_FALSE(bSawStop.load());
    const std::vector<std::string> calls = owners_fake::Calls();
    const int nEngine = IndexOf(calls, "LoadEngineData");
    const int nMap = IndexOf(calls, "ReadLevelData quick");
    ASSERT_GE(nEngine, 0);
    EXPECT_GT(nMap, nEngine);
}

}  // namespace
