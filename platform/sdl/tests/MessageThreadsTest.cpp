// Messages between threads: sends that wait for the owner, posts that wake it, and senders that
// must be released when their window or its loop goes away.
#include "TestWindow.h"

#include <kv/sdl/SdlBridge.h>
#include <kv/win32/MessageBox.h>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Log lines as the main window receives them, with how many the worker had finished sending
// at that moment: each line must be handled while its sender still waits.
std::mutex s_logLock;
std::vector<std::string> s_lines;
std::vector<int> s_sentBefore;
std::atomic<int> s_sendsReturned{0};
std::atomic<int> s_procCalls{0};

// A message of the application's range carrying a text, as the client's log lines do.
constexpr UINT kLogLine = WM_USER + 0x04C6;

LRESULT LogProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == kLogLine) {
        std::lock_guard<std::mutex> lock(s_logLock);
        s_lines.emplace_back(reinterpret_cast<const char*>(w));
        s_sentBefore.push_back(s_sendsReturned.load());
        return static_cast<LRESULT>(l) + 100;
    }
    if (m == WM_USER + 7) s_procCalls.fetch_add(1);
    return DefWindowProcA(h, m, w, l);
}

HWND MakeLogWindow() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = &LogProc;
    wc.lpszClassName = "KvLogWindow";
    EXPECT_NE(RegisterClassA(&wc), 0);
    HWND h =
        CreateWindowExA(0, "KvLogWindow", "log", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(h, nullptr);
    return h;
}

void CloseLogWindow(HWND h) {
    if (IsWindow(h)) DestroyWindow(h);
    UnregisterClassA("KvLogWindow", nullptr);
}

TEST(WindowThreads, LogLinesFromAWorkerArriveInOrderAndTheWorkerWaitsForEach) {
    HWND h = MakeLogWindow();
    s_lines.clear();
    s_sentBefore.clear();
    s_sendsReturned = 0;
    std::vector<LRESULT> results;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i) {
            // The text lives on the worker's stack: valid only while the send waits.
            char line[32];
            std::snprintf(line, sizeof line, "line %d", i);
            results.push_back(SendMessageA(h, kLogLine, reinterpret_cast<WPARAM>(line), 0x8C7 + i));
            s_sendsReturned.fetch_add(1);
        }
        done = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    MSG msg;
    while (!done && std::chrono::steady_clock::now() < deadline) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        std::this_thread::sleep_for(1ms);
    }
    worker.join();
    ASSERT_TRUE(done.load());
    EXPECT_EQ(s_lines, (std::vector<std::string>{"line 0", "line 1", "line 2"}));
    EXPECT_EQ(s_sentBefore, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(results, (std::vector<LRESULT>{0x8C7 + 100, 0x8C8 + 100, 0x8C9 + 100}));
    CloseLogWindow(h);
}

TEST(WindowThreads, PostFromAWorkerWakesGetMessage) {
    HWND h = MakeLogWindow();
    std::thread worker([h] {
        std::this_thread::sleep_for(50ms);
        EXPECT_TRUE(PostMessageA(h, WM_USER + 1, 11, 22));
    });
    MSG msg{};
    BOOL r = 0;
    do {
        r = GetMessageA(&msg, nullptr, 0, 0);  // skips what SDL says about the new window
    } while (r > 0 && msg.message != WM_USER + 1);
    worker.join();
    EXPECT_GT(r, 0);
    EXPECT_EQ(msg.hwnd, h);
    EXPECT_EQ(msg.wParam, 11u);
    EXPECT_EQ(msg.lParam, 22);
    CloseLogWindow(h);
}

TEST(WindowThreads, SenderBlockedOnAWindowThatIsDestroyedGetsZero) {
    HWND h = MakeLogWindow();
    s_procCalls = 0;
    std::atomic<LRESULT> result{-1};
    std::thread worker([&] { result = SendMessageA(h, WM_USER + 7, 0, 0); });
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (platform::sdl::CountPendingSends(h) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(platform::sdl::CountPendingSends(h), 1);  // it waits: nobody pumps
    EXPECT_TRUE(DestroyWindow(h));
    worker.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_EQ(s_procCalls.load(), 0);
    CloseLogWindow(h);
}

TEST(WindowThreads, SendToAnOwnerThatLeftItsLoopReturnsZero) {
    HWND h = MakeLogWindow();
    s_procCalls = 0;
    PostQuitMessage(3);
    MSG msg{};
    BOOL r = 1;
    while ((r = GetMessageA(&msg, nullptr, 0, 0)) > 0) {
    }
    EXPECT_EQ(r, 0);
    EXPECT_EQ(msg.wParam, 3u);
    LRESULT result = -1;
    std::thread worker([&] { result = SendMessageA(h, WM_USER + 7, 0, 0); });
    worker.join();  // must not hang: the main thread is not pumping
    EXPECT_EQ(result, 0);
    EXPECT_EQ(s_procCalls.load(), 0);
    CloseLogWindow(h);
}

TEST(WindowThreads, NullAndDestroyedWindowsTakeNothing) {
    HWND h = MakeLogWindow();
    EXPECT_TRUE(DestroyWindow(h));
    EXPECT_EQ(SendMessageA(nullptr, WM_USER + 7, 0, 0), 0);
    EXPECT_EQ(SendMessageA(h, WM_USER + 7, 0, 0), 0);
    EXPECT_FALSE(PostMessageA(h, WM_USER + 7, 0, 0));
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(DestroyWindow(h));
    LRESULT fromWorker = -1;
    std::thread worker([&] { fromWorker = SendMessageA(h, WM_USER + 7, 0, 0); });
    worker.join();
    EXPECT_EQ(fromWorker, 0);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) EXPECT_NE(msg.hwnd, h);
    EXPECT_EQ(GetMessageA(&msg, h, 0, 0), -1);
    CloseLogWindow(h);
}

TEST(WindowThreads, WorkerPostsToItsOwnQueueWithoutSdl) {
    std::thread worker([] {
        EXPECT_TRUE(PostMessageA(nullptr, WM_USER + 2, 5, 6));
        MSG msg{};
        EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
        EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(msg.message, WM_USER + 2);
        EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(
            CreateWindowExA(0, "KvLogWindow", "", WS_POPUP, 0, 0, 8, 8, nullptr, nullptr, nullptr, nullptr),
            nullptr);
    });
    worker.join();
}

}  // namespace

namespace {

std::thread::id s_ranOn;
void RecordThread(void* p) {
    s_ranOn = std::this_thread::get_id();
    *static_cast<int*>(p) += 1;
}

TEST(WindowThreads, WorkRunsOnTheMainThreadWhileTheWorkerWaits) {
    HWND h = MakeLogWindow();  // the main thread has a queue
    int runs = 0;
    std::atomic<bool> done{false};
    bool ok = false;
    std::thread worker([&] {
        ok = platform::sdl::RunOnMainThread(&RecordThread, &runs);
        done = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    MSG msg;
    while (!done && std::chrono::steady_clock::now() < deadline) {
        PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
        std::this_thread::sleep_for(1ms);
    }
    worker.join();
    EXPECT_TRUE(ok);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(s_ranOn, std::this_thread::get_id());

    // A box asked for on a worker of a headless run is printed and answered with its default.
    int answer = 0;
    std::thread boxer(
        [&] { answer = platform::sdl::ShowSdlMessageBox(h, "text", "caption", MB_YESNO | MB_DEFBUTTON2); });
    boxer.join();
    EXPECT_EQ(answer, IDNO);

    PostQuitMessage(0);
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    }
    std::thread late([&] { ok = platform::sdl::RunOnMainThread(&RecordThread, &runs); });
    late.join();  // the main thread left its loop: refused rather than waiting
    EXPECT_FALSE(ok);
    EXPECT_EQ(runs, 1);
    CloseLogWindow(h);
}

// A poller runs inside PeekMessageA and can post what it finds, as the socket layer does.
constexpr UINT kSocketNote = WM_USER + 0x09B0;  // a socket notification of the application's range
std::atomic<int> s_polls{0};
void PostOnce() {
    if (s_polls.fetch_add(1) == 0) PostMessageA(nullptr, kSocketNote, 7, 8);
}

TEST(WindowThreads, PollersRunInsidePeekMessageAndTheirPostsArriveTheSameCall) {
    s_polls = 0;
    platform::AddMessagePoller(&PostOnce);
    platform::AddMessagePoller(&PostOnce);  // once only
    MSG msg{};
    bool seen = false;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        seen = seen || (msg.message == kSocketNote && msg.wParam == 7u && msg.lParam == 8);
    EXPECT_TRUE(seen);
    platform::RemoveMessagePoller(&PostOnce);
    const int polls = s_polls.load();
    PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
    EXPECT_EQ(s_polls.load(), polls) << "removed pollers no longer run";
}

}  // namespace

namespace {

// 0 when IsMainThread, asked in a child forked from the calling thread, says yes (the child's only
// thread is its first); the code otherwise.
int AskInForkedChild() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(platform::sdl::IsMainThread() ? 0 : 1);
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace

TEST(WindowThreads, OnlyTheFirstThreadIsTheMainOneAlsoAfterAForkFromAnother) {
    EXPECT_TRUE(platform::sdl::IsMainThread());
    EXPECT_EQ(AskInForkedChild(), 0);
    bool bWorkerMain = true;
    int nChild = -2;
    std::thread worker([&] {
        bWorkerMain = platform::sdl::IsMainThread();  // the worker's answer, kept for it
        nChild = AskInForkedChild();                  // the child must not inherit that answer
        bWorkerMain = bWorkerMain || platform::sdl::IsMainThread();
    });
    worker.join();
    EXPECT_FALSE(bWorkerMain);
    EXPECT_EQ(nChild, 0);
    EXPECT_TRUE(platform::sdl::IsMainThread());
}
