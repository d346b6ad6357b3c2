// The loader's state machine: one loader at a time, the job chosen by the engine-data flag, the
// main thread collecting an ended loader, a queued map, and a failed map load reported and left
// on the main thread.
#include "engine/console/ConsoleCore.h"
#include "engine/renderer/DisplaySettings.h"
#include "engine/script/Script.h"
#include "engine/services/GameData.h"
#include "game/loading/tests/LoadingTestSupport.h"
#include "game/loading/tests/fakes/PostProcessTargetsFake.h"
#include "net/session/ClientSession.h"

#include <kv/testing/MessageBoxRecorder.h>
#include <kv/win32/MessageBox.h>
#include <kv/win32/Thread.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The level clear as the loader's tests see it: it records whether a loader was still known.
void ClearGameData() {
    owners_fake::RecordCall(g_hLoadingThread != nullptr ? "ClearGameData with a loader" : "ClearGameData");
}

namespace {

using namespace std::chrono_literals;
using loading_test::LogWindow;

// A thread starter that starts nothing: the test runs the thread function itself.
struct StartRecord {
    int nStarts = 0;
    unsigned (*fn)(void*) = nullptr;
};
StartRecord s_started;
uintptr_t RecordStart(unsigned (*fn)(void*), void*, unsigned* pId) {
    ++s_started.nStarts;
    s_started.fn = fn;
    *pId = 77;
    return 0x5150;  // no handle of the layer: waits on it fail at once
}

class LoaderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        loading_test::ResetLoader();
        s_started = StartRecord{};
        g_DisplaySettings.m_nWidth = 1024;
        g_DisplaySettings.m_nHeight = 768;
        g_DisplaySettings.m_nColorBit = 32;
    }
    void TearDown() override { loading_test::ResetLoader(); }

    // Pumps and runs the main loop's loader pass until no loader is known (at most 20 s).
    static void RunMainLoopUntilCollected() {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        MSG msg;
        while (g_hLoadingThread != nullptr && std::chrono::steady_clock::now() < deadline) {
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
            ProcessLoadingThread();
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_EQ(g_hLoadingThread, nullptr) << "the loader did not end";
    }
};

TEST_F(LoaderFixture, AStartClearsTheDoneFlagAndTheJobsEndIsCollectedByTheMainLoop) {
    GetLoadingThreadHooks().startThread = &RecordStart;
    for (const char* szJob : {"LoadEngineData", "ReadLevelData Forest"}) {
        SCOPED_TRACE(szJob);
        owners_fake::Reset();
        std::snprintf(g_szMapName, sizeof g_szMapName, "%s", "Forest");
        std::snprintf(g_szStatusText, sizeof g_szStatusText, "%s", "ReadTerrain done");
        StartLoadingThread(nullptr);
        EXPECT_EQ(g_bLoadingDone.load(), 0);
        EXPECT_EQ(g_hLoadingThread, reinterpret_cast<HANDLE>(0x5150));
        EXPECT_EQ(g_nLoadingThreadId, 77u);

        ProcessLoadingThread();  // still running: nothing is collected
        EXPECT_NE(g_hLoadingThread, nullptr);
        EXPECT_EQ(std::string(g_szStatusText), "ReadTerrain done");

        ASSERT_NE(s_started.fn, nullptr);
        EXPECT_EQ(s_started.fn(nullptr), 0u);  // the thread's body, run here
        EXPECT_EQ(g_bLoadingDone.load(), 1);
        EXPECT_EQ(owners_fake::Calls(), (std::vector<std::string>{szJob}));  // chosen by the engine-data flag

        ProcessLoadingThread();
        EXPECT_EQ(g_hLoadingThread, nullptr);
        EXPECT_EQ(g_nLoadingThreadId, 0u);
        EXPECT_EQ(g_szStatusText[0], '\0');
    }
    EXPECT_EQ(s_started.nStarts, 2);
}

// The start-up ends the client with -1 when the engine data failed: the failure outlives the
// collected loader, is not claimed while the loader runs, and a new engine-data start forgets it.
TEST_F(LoaderFixture, AFailedEngineDataJobIsKnownAfterTheLoaderEnded) {
    GetLoadingThreadHooks().startThread = &RecordStart;
    for (const bool bFail : {true, false}) {
        SCOPED_TRACE(bFail);
        GetLoadingThreadHooks().loadEngineData = bFail ? +[]() -> int16_t { return -1; }
                                                       : +[]() -> int16_t { return 1; };
        StartLoadingThread(nullptr);
        EXPECT_FALSE(HasEngineDataLoadFailed());
        (void)s_started.fn(nullptr);
        EXPECT_EQ(HasEngineDataLoadFailed(), bFail);
        StopLoadingThread();
        EXPECT_EQ(HasEngineDataLoadFailed(), bFail);
    }
}

// The post-processing targets the engine data ask for are device objects the main thread draws
// with: the loader never makes them; the main loop does, once it has collected a loader whose
// engine data loaded, and neither after a failed engine-data job nor after a map.
TEST_F(LoaderFixture, TheMainLoopMakesThePostProcessingTargetsOnceTheEngineDataAreHandedOver) {
    const std::thread::id mainThread = std::this_thread::get_id();
    struct Case {
        const char* szWhat;
        int16_t nEngineResult;
        bool bMapJob;
        std::size_t nTargets;
    } cases[] = {
        {"engine data loaded", 1, false, 1}, {"engine data failed", -1, false, 0}, {"a map", 1, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        loading_test::ResetLoader();
        post_targets_fake::CallingThreads& record = post_targets_fake::g_callingThreads;
        {
            std::lock_guard lock(record.mutex);
            record.threads.clear();
        }
        static int16_t s_nEngineResult;
        s_nEngineResult = c.nEngineResult;
        GetLoadingThreadHooks().loadEngineData = +[]() -> int16_t { return s_nEngineResult; };
        g_bEngineDataLoaded.store(c.bMapJob ? 1 : 0);
        std::snprintf(g_szMapName, sizeof g_szMapName, "%s", "Forest");
        StartLoadingThread(nullptr);  // a real thread
        RunMainLoopUntilCollected();
        std::vector<std::thread::id> threads;
        {
            std::lock_guard lock(record.mutex);
            threads = record.threads;
        }
        ASSERT_EQ(threads.size(), c.nTargets);
        for (const std::thread::id& id : threads) EXPECT_EQ(id, mainThread);
    }
}

TEST_F(LoaderFixture, AStartWhileALoaderIsKnownStartsNoSecondOne) {
    GetLoadingThreadHooks().startThread = &RecordStart;
    StartLoadingThread(nullptr);
    ASSERT_EQ(s_started.nStarts, 1);
    (void)s_started.fn(nullptr);  // the loader has ended but was not collected yet

    StartLoadingThread(nullptr);
    EXPECT_EQ(s_started.nStarts, 1);
    EXPECT_EQ(g_hLoadingThread, nullptr);
    EXPECT_EQ(g_bLoadingDone.load(), 1);
}

TEST_F(LoaderFixture, AMapIsQueuedOnlyWhileALoaderIsKnownAndTheLatestNameLoadsAfterIt) {
    LogWindow window;
    GetLoadingThreadHooks().startThread = &RecordStart;
    EXPECT_FALSE(QueueMapLoad("Alpha"));  // nothing runs: the caller loads at once

    g_bEngineDataLoaded.store(1);
    std::snprintf(g_szMapName, sizeof g_szMapName, "%s", "Alpha");
    StartLoadingThread(nullptr);
    EXPECT_FALSE(IsLoadStopRequested());
    EXPECT_TRUE(QueueMapLoad("Bravo"));
    EXPECT_TRUE(IsLoadStopRequested());  // a map load is asked to stop
    EXPECT_TRUE(QueueMapLoad("Charlie"));
    (void)s_started.fn(nullptr);

    owners_fake::Reset();
    ProcessLoadingThread();
    // The old loader was collected before the queued load cleared anything.
    EXPECT_EQ(owners_fake::Calls(),
              (std::vector<std::string>{"ClearGameData", "CharData::Clear", "SwitchImeOff", "HideWebBrowser",
                                        "hide LevelPanel", "hide RoomLobby", "hide RoomSetting"}));
    EXPECT_EQ(std::string(g_szMapName), "Charlie");
    EXPECT_EQ(s_started.nStarts, 2);
    EXPECT_FALSE(IsLoadStopRequested());
    (void)s_started.fn(nullptr);
    ProcessLoadingThread();
}

// The same second map with a real loader thread and a first load that only ends when it is asked
// to: the queue asks it to stop, the main loop waits for it while it runs, and the queued map's
// level clear comes after the first load ended and its loader was collected, before the second load.
TEST_F(LoaderFixture, ASecondMapDuringARealLoadStopsItWaitsForItThenClearsAndLoads) {
    LogWindow window;
    platform::testing::MessageBoxRecorder boxes;
    g_bEngineDataLoaded.store(1);
    std::atomic<int> nStarted{0}, nRunning{0};
    std::atomic<bool> bOverlap{false}, bFirstSawTheStop{false};
    owners_fake::SetLevelJob([&](const char* szMap) {
        if (nRunning.fetch_add(1) != 0) bOverlap = true;
        nStarted.fetch_add(1);
        const bool bFirst = std::string(szMap) == "First";
        while (bFirst && !IsLoadStopRequested()) std::this_thread::sleep_for(1ms);
        if (bFirst) bFirstSawTheStop = true;
        owners_fake::RecordCall(std::string("end ") + szMap);
        nRunning.fetch_sub(1);
        return bFirst ? -1 : 1;
    });
    std::snprintf(g_szMapName, sizeof g_szMapName, "%s", "First");
    StartLoadingThread(nullptr);
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (nStarted.load() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(nStarted.load(), 1);

    EXPECT_TRUE(QueueMapLoad("Second"));
    EXPECT_TRUE(IsLoadStopRequested());
    RunMainLoopUntilCollected();  // the first loader, and the second one the queue started

    EXPECT_TRUE(bFirstSawTheStop);
    EXPECT_FALSE(bOverlap) << "two loads ran at once";
    EXPECT_EQ(nStarted.load(), 2);
    const std::vector<std::string> calls = owners_fake::Calls();
    const std::vector<std::string> expected = {"ReadLevelData First", "end First", "ClearGameData",
                                               "ReadLevelData Second", "end Second"};
    std::vector<std::string> seen;
    for (const std::string& call : calls)
        if (call.rfind("ReadLevelData", 0) == 0 || call.rfind("end ", 0) == 0 ||
            call.rfind("ClearGameData", 0) == 0)
            seen.push_back(call);
    EXPECT_EQ(seen, expected);  // "ClearGameData with a loader" would mean the clear did not wait
    EXPECT_STREQ(g_szMapName, "Second");
    EXPECT_TRUE(boxes.Entries().empty()) << "a stopped load shows no failure";
}

TEST_F(LoaderFixture, TheEngineDataLoadIsNeverAskedToStop) {
    GetLoadingThreadHooks().startThread = &RecordStart;
    StartLoadingThread(nullptr);  // g_bEngineDataLoaded is 0: the engine data
    EXPECT_TRUE(QueueMapLoad("Forest"));
    EXPECT_FALSE(IsLoadStopRequested());
    (void)s_started.fn(nullptr);
    ProcessLoadingThread();
    EXPECT_EQ(std::string(g_szMapName), "Forest");  // the queued map loads afterwards
    (void)s_started.fn(nullptr);
    ProcessLoadingThread();
}

struct RoomCalls {
    std::vector<std::string> calls;
    std::vector<DWORD> threads;
};
RoomCalls s_room;
void RecordExit() {
    s_room.calls.push_back("ExitRoom");
    s_room.threads.push_back(GetCurrentThreadId());
}
void RecordReenter(int nRoom) {
    s_room.calls.push_back("SendRoomEntry 0 " + std::to_string(nRoom) + " no password");
    s_room.threads.push_back(GetCurrentThreadId());
}

TEST_F(LoaderFixture, AFailedMapLoadIsReportedAndTheRoomLeftOnTheMainThread) {
    LogWindow window;
    platform::testing::MessageBoxRecorder boxes;
    GetLoadingThreadHooks().exitRoom = &RecordExit;
    GetLoadingThreadHooks().reenterRoom = &RecordReenter;
    const DWORD nMainThread = GetCurrentThreadId();
    struct Case {
        const char* szWhat;
        bool bSession;
        int nSeat;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"player seat", true, 5, {"ExitRoom"}},
        {"spectator seat", true, 40, {"SendRoomEntry 0 12 no password"}},
        {"first spectator seat", true, 32, {"SendRoomEntry 0 12 no password"}},
        {"no session", false, 5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        boxes.Clear();
        s_room = RoomCalls{};
        auto pSession = std::make_unique<CClientSession>();
        pSession->ownSlot.slotIndex = c.nSeat;
        pSession->ownSlot.roomNumber = 12;
        g_pClientSession = c.bSession ? pSession.get() : nullptr;
        g_bEngineDataLoaded.store(1);
        DWORD nJobThread = 0;
        owners_fake::SetLevelJob([&](const char*) {
            nJobThread = GetCurrentThreadId();
            return -1;
        });
        std::snprintf(g_szMapName, sizeof g_szMapName, "%s", "Broken");
        StartLoadingThread(nullptr);
        RunMainLoopUntilCollected();
        g_pClientSession = nullptr;

        EXPECT_NE(nJobThread, nMainThread);
        const auto entries = boxes.Entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].dwThreadId, nMainThread);
        EXPECT_EQ(entries[0].text, GetScriptString("m409"));
        EXPECT_EQ(entries[0].caption, GetScriptString("m2"));
        EXPECT_NE(entries[0].uType & MB_ICONWARNING, 0u);
        EXPECT_EQ(s_room.calls, c.calls);
        for (DWORD nThread : s_room.threads) EXPECT_EQ(nThread, nMainThread);
    }
}

TEST_F(LoaderFixture, AStoppedMapLoadShowsNothing) {
    LogWindow window;
    platform::testing::MessageBoxRecorder boxes;
    GetLoadingThreadHooks().exitRoom = &RecordExit;
    s_room = RoomCalls{};
    g_bEngineDataLoaded.store(1);
    std::atomic<bool> bStarted{false};
    owners_fake::SetLevelJob([&](const char*) {
        bStarted = true;
        while (!IsLoadStopRequested()) std::this_thread::sleep_for(1ms);
        return -1;
    });
    std::snprintf(g_szMapName, sizeof g_szMapName, "%s", "Slow");
    StartLoadingThread(nullptr);
    while (!bStarted) std::this_thread::sleep_for(1ms);
    StopLoadingThread();
    EXPECT_EQ(g_hLoadingThread, nullptr);
    ProcessLoadingThread();
    EXPECT_TRUE(boxes.Entries().empty());
    EXPECT_TRUE(s_room.calls.empty());
}

}  // namespace
