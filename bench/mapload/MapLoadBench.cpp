// The whole level load, as the client does it: "/map <name>" typed on the console, the loader
// thread reading every file of the map (terrain, placed objects and their meshes, vehicles and
// their collision, the pooled rag dolls and fragments, lights, sounds) and handing the level over
// on the main thread. Two maps of the generated installation, on the recording device:
// - the demo map (one patch of 16 x 16 quads, ten placed objects, one vehicle);
// - the demo map tiled 4 x 2 times (kvcontent's scaled map): eight times its terrain, placed
//   objects and their collision meshes, vehicles, lights and cables.
// Each run loads one and then the other (each load first clears the level before it, as the
// console does). "ratio" is the large map's time over the demo map's: a load that grows with the
// map stays near 8; "demo_us" and "large_us" are each load's microseconds.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/console/ConsoleCore.h"
#include "engine/services/CharData.h"
#include "engine/services/GameData.h"
#include "game/loading/LoadingThread.h"
#include "game/world/tests/LevelTestSupport.h"
#include "render/effects/Effects.h"
#include "tools/kvcontent/ContentRows.h"

#include <kv/win32/Message.h>
#include <kv/win32/Time.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kLargeMapName = "Montana8";
constexpr int kLargeCols = 4;
constexpr int kLargeRows = 2;

class CMapLoadClient final : public level_test::InstallFixture {
public:
    CMapLoadClient() { setenv("SDL_VIDEODRIVER", "offscreen", 0); }
    ~CMapLoadClient() override { Close(); }
    void TestBody() override {}

    // The installation with the large map beside the demo's, its checked files listed; false
    // when a step fails.
    [[nodiscard]] bool Open() {
        SetUpTestSuite();
        if (::testing::Test::HasFatalFailure()) return false;
        SetUp();
        if (::testing::Test::HasFatalFailure()) return false;
        m_bOpen = true;
        const bool bFragment = kvcontent::DemoMapHasFragmentSpawn(kvcontent::BuildContentTree());
        std::vector<kvcontent::CContentRow> rows;
        kvcontent::AddScaledDemoMapRows(rows, kLargeMapName, kLargeCols, kLargeRows, bFragment);
        for (const kvcontent::CContentRow& row : rows) {
            std::string bytes;
            if (!row.make(bytes)) return false;
            std::string path = row.strFolder + "/" + row.strName;
            for (char& c : path)
                if (c == '\\') c = '/';
            Write(path, bytes);
        }
        for (const std::string& file : kvcontent::DemoMapCheckedFiles())
            ListMapFile(kLargeMapName, file,
                        kvcontent::ScaledDemoMapFileText(file.c_str(), kLargeCols, kLargeRows, bFragment));
        if (::testing::Test::HasFatalFailure()) return false;
        StopLoadingThread();
        GetLoadingThreadHooks() = DefaultLoadingThreadHooks();
        GetLoadingThreadHooks().readLevelData = &ReadLevelData;
        g_bEngineDataLoaded.store(1);  // the engine data are not loaded here
        g_nLevelLoadPauseMs = 0;       // the real clock
        m_pLog = std::make_unique<loading_test::LogWindow>();
        return true;
    }

    // Seconds from the command to the level handed over; negative when the load fails.
    double Load(const char* szMap) {
        CConsoleCore console;
        const Clock::time_point t0 = Clock::now();
        if (console.ExecuteCommand((std::string("/map ") + szMap).c_str()) != 0 ||
            g_hLoadingThread == nullptr)
            return -1.0;
        const DWORD dwDeadline = timeGetTime() + 300000;
        MSG msg;
        while (g_hLoadingThread != nullptr && static_cast<int>(dwDeadline - timeGetTime()) > 0) {
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
            ProcessLoadingThread();
            if (g_hLoadingThread != nullptr) Sleep(1);
        }
        const double fSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
        // With KV_BENCH_STEPS set, the loader's own step times (its report to the log window).
        if (std::getenv("KV_BENCH_STEPS") != nullptr) {
            const std::vector<std::string> texts = loading_test::LogWindow::Texts();
            for (std::size_t i = m_nLinesSeen; i < texts.size(); ++i)
                if (texts[i].find("DataLoading") != std::string::npos ||
                    texts[i].find("Total Loading") != std::string::npos)
                    std::fprintf(stderr, "%s: %s\n", szMap, texts[i].c_str());
            m_nLinesSeen = texts.size();
        }
        const bool bLoaded = g_hLoadingThread == nullptr && g_bLevelLoaded.load() == 1 &&
                             g_pPhysicWorld != nullptr && g_pTerrain != nullptr;
        return bLoaded ? fSeconds : -1.0;
    }

    void Close() {
        if (!m_bOpen) return;
        m_bOpen = false;
        StopLoadingThread();
        ClearGameData();
        CharData::Clear();
        ReleaseEffects();
        GetLoadingThreadHooks() = DefaultLoadingThreadHooks();
        g_bEngineDataLoaded.store(0);
        g_nLevelLoadPauseMs = 5000;
        m_pLog.reset();
        TearDown();
        TearDownTestSuite();
    }

private:
    std::unique_ptr<loading_test::LogWindow> m_pLog;
    bool m_bOpen = false;
    std::size_t m_nLinesSeen = 0;
};

void BM_MapLoadLargeOverDemo(benchmark::State& state) {
    CMapLoadClient client;
    if (!client.Open()) {
        state.SkipWithError("cannot set up the installation");
        return;
    }
    // One load of each first: the system's file cache and the process's first-use costs.
    if (client.Load(kvcontent::kDemoMapName) < 0 || client.Load(kLargeMapName) < 0) {
        state.SkipWithError("a map does not load");
        return;
    }
    double fDemo = 0, fLarge = 0;
    for (auto _ : state) {
        const double fDemoRun = client.Load(kvcontent::kDemoMapName);
        const double fLargeRun = client.Load(kLargeMapName);
        if (fDemoRun < 0 || fLargeRun < 0) {
            state.SkipWithError("a map does not load");
            return;
        }
        fDemo += fDemoRun;
        fLarge += fLargeRun;
        state.SetIterationTime(fDemoRun + fLargeRun);
    }
    const double fRuns = static_cast<double>(state.iterations());
    state.counters["demo_us"] = fDemo / fRuns * 1e6;
    state.counters["large_us"] = fLarge / fRuns * 1e6;
    state.counters["ratio"] = fLarge / fDemo;
}
BENCHMARK(BM_MapLoadLargeOverDemo)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
