// A log line sent with SendMessageA from a second thread and formatted by the client's window
// procedure (stamp, tag, status text, the stderr copy), against formatting the same line with
// snprintf on one thread. Reported as the ratio of the two.
#include "engine/services/GameGlobals.h"
#include "engine/services/GameMessages.h"
#include "game/client/PostMan.h"

#include <kv/testing/StderrSilencer.h>
#include <kv/win32/Message.h>
#include <kv/win32/Time.h>
#include <kv/win32/Window.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

constexpr int kLines = 2000;
constexpr const char* kText = "loading Maps\\Harbour\\StaticObject.dat: 412 objects, 37 meshes";

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

void BM_SentLogLineOverSnprintfRatio(benchmark::State& state) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = &PostMan;
    wc.lpszClassName = "KorvaneLogBench";
    if (!RegisterClassA(&wc)) {
        state.SkipWithError("the window class could not be registered");
        return;
    }
    HWND hWnd = CreateWindowExA(0, "KorvaneLogBench", "bench", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr,
                                nullptr, nullptr);
    if (!hWnd) {
        state.SkipWithError("no window (SDL_VIDEODRIVER=offscreen runs without a display)");
        (void)UnregisterClassA("KorvaneLogBench", nullptr);
        return;
    }
    g_hMainWnd = hWnd;
    platform::testing::StderrSilencer silence;
    double fSent = 0.0, fPlain = 0.0;
    char szLine[kStatusTextSize];
    for (auto _ : state) {
        std::atomic<bool> bDone{false};
        auto t0 = std::chrono::steady_clock::now();
        std::thread worker([&] {
            for (int i = 0; i < kLines; ++i)
                (void)SendMessageA(hWnd, WM_LOG_MESSAGE, reinterpret_cast<WPARAM>(kText), kLogGame);
            bDone.store(true);
        });
        MSG msg;
        while (!bDone.load())
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        worker.join();
        auto t1 = std::chrono::steady_clock::now();
        fSent += Seconds(t0, t1);
        state.SetIterationTime(Seconds(t0, t1));

        t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kLines; ++i) {
            SYSTEMTIME st{};
            GetLocalTime(&st);
            char szStamp[64];
            std::snprintf(szStamp, sizeof szStamp, "%d/%d/%d %d:%d:%d ", st.wDay, st.wMonth, st.wYear,
                          st.wMinute, st.wHour, st.wSecond);
            std::snprintf(szLine, sizeof szLine, "[Game   ]  %-15.22s: %s", szStamp, kText);
            benchmark::DoNotOptimize(szLine);
        }
        t1 = std::chrono::steady_clock::now();
        fPlain += Seconds(t0, t1);
    }
    if (fPlain > 0.0) state.counters["ratio"] = fSent / fPlain;
    g_hMainWnd = nullptr;
    DestroyWindow(hWnd);
    (void)UnregisterClassA("KorvaneLogBench", nullptr);
}

}  // namespace

BENCHMARK(BM_SentLogLineOverSnprintfRatio)->UseManualTime()->Iterations(5);
