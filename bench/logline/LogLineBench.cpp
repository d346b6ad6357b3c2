// A log line sent with SendMessageA from a second thread and formatted by the client's window
// procedure (stamp, tag, status text, the stderr copy), against the same work written plainly: the
// second thread hands the text to the main thread through a mutex and a condition variable and
// waits for it to be taken, and the main thread stamps and formats it with snprintf and writes the
// same bytes to stderr with fputs. Both stderr copies go to the null device. Reported as the ratio
// of the two.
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
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace {

constexpr int kLines = 2000;
constexpr const char* kText = "loading Maps\\Harbour\\StaticObject.dat: 412 objects, 37 meshes";

// The plain hand-over: one text at a time from the worker to the main thread, which answers when
// it has written the line.
struct PlainHandOver {
    std::mutex mutex;
    std::condition_variable cv;
    const char* szPending = nullptr;
    int nLeft = kLines;
};

// The worker's side: each line handed over and waited for, as SendMessageA waits.
void SendPlain(PlainHandOver& h) {
    for (int i = 0; i < kLines; ++i) {
        std::unique_lock<std::mutex> lock(h.mutex);
        h.szPending = kText;
        h.cv.notify_all();
        h.cv.wait(lock, [&h] { return h.szPending == nullptr; });
    }
}

// The main thread's side: every line stamped, formatted and written to stderr.
void ReceivePlain(PlainHandOver& h, char* szLine, std::size_t nSize) {
    std::unique_lock<std::mutex> lock(h.mutex);
    while (h.nLeft > 0) {
        h.cv.wait(lock, [&h] { return h.szPending != nullptr; });
        SYSTEMTIME st{};
        GetLocalTime(&st);
        char szStamp[64];
        std::snprintf(szStamp, sizeof szStamp, "%d/%d/%d %d:%d:%d ", st.wDay, st.wMonth, st.wYear, st.wMinute,
                      st.wHour, st.wSecond);
        std::snprintf(szLine, nSize, "[Game   ]  %-15.22s: %s", szStamp, h.szPending);
        std::fputs(szLine, stderr);
        std::fputc('\n', stderr);
        h.szPending = nullptr;
        --h.nLeft;
        h.cv.notify_all();
    }
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

void BM_SentLogLineOverPlainHandOverRatio(benchmark::State& state) {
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
        PlainHandOver h;
        std::thread plainWorker([&h] { SendPlain(h); });
        ReceivePlain(h, szLine, sizeof szLine);
        plainWorker.join();
        t1 = std::chrono::steady_clock::now();
        fPlain += Seconds(t0, t1);
    }
    if (fPlain > 0.0) state.counters["ratio"] = fSent / fPlain;
    g_hMainWnd = nullptr;
    DestroyWindow(hWnd);
    (void)UnregisterClassA("KorvaneLogBench", nullptr);
}

}  // namespace

BENCHMARK(BM_SentLogLineOverPlainHandOverRatio)->UseManualTime()->Iterations(5);
