// A thread wait that keeps the calling thread's sent messages running: the main thread waits for
// a worker that is itself blocked sending a log line to the main window.
#include "TestWindow.h"

#include <kv/base/LastError.h>
#include <kv/win32/Handle.h>
#include <kv/win32/Thread.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr UINT kWaitLogLine = WM_USER + 0x04C6;
std::vector<std::string> s_handled;  // main thread only

LRESULT LineProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == kWaitLogLine) {
        s_handled.emplace_back(reinterpret_cast<const char*>(w));
        return 1;
    }
    return DefWindowProcA(h, m, w, l);
}

// A window whose procedure keeps the log lines it is sent; the class goes with the window.
class LineWindow {
public:
    LineWindow() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = &LineProc;
        wc.lpszClassName = "KvWaitLineWindow";
        EXPECT_NE(RegisterClassA(&wc), 0);
        m_hWnd = CreateWindowExA(0, "KvWaitLineWindow", "wait", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr,
                                 nullptr, nullptr);
        EXPECT_NE(m_hWnd, nullptr);
        s_handled.clear();
    }
    ~LineWindow() {
        if (IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
        UnregisterClassA("KvWaitLineWindow", nullptr);
    }
    HWND m_hWnd = nullptr;
};

struct SenderJob {
    HWND hWnd;
    LRESULT result = 0;
};

unsigned SendOneLine(void* p) {
    auto* job = static_cast<SenderJob*>(p);
    job->result = SendMessageA(job->hWnd, kWaitLogLine, reinterpret_cast<WPARAM>("loader line"), 0x8C8);
    return 0;
}

// Runs until its flag is set; the handle is signalled when it ends.
unsigned WaitForFlag(void* p) {
    auto* flag = static_cast<std::atomic<bool>*>(p);
    while (!flag->load()) std::this_thread::sleep_for(1ms);
    return 0;
}

HANDLE Start(unsigned (*fn)(void*), void* arg) {
    return reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, fn, arg, 0, nullptr));
}

TEST(MessageWait, AWorkerBlockedSendingToTheWaiterIsServedAndItsEndEndsTheWait) {
    LineWindow window;
    SenderJob job{window.m_hWnd};
    HANDLE hThread = Start(&SendOneLine, &job);
    ASSERT_NE(hThread, nullptr);
    // A plain wait here would never end: the worker waits for this thread to run its line.
    const DWORD r = MsgWaitForMultipleObjects(1, &hThread, FALSE, 20000, 0);
    EXPECT_EQ(r, WAIT_OBJECT_0);
    EXPECT_EQ(s_handled, (std::vector<std::string>{"loader line"}));
    EXPECT_EQ(job.result, 1);
    EXPECT_TRUE(CloseHandle(hThread));
}

TEST(MessageWait, AThreadThatLeftItsLoopOnQuitServesItsSendersAgainWhileItWaits) {
    // A shut-down: the loop removed WM_QUIT, and then the thread waits for a worker that sends.
    LineWindow window;
    PostQuitMessage(0);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    ASSERT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    // Once the wait has begun it serves senders; one that came before it still gets 0 at once.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    SenderJob job{window.m_hWnd};
    HANDLE hThread = Start(&SendOneLine, &job);
    ASSERT_NE(hThread, nullptr);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &hThread, FALSE, 20000, 0), WAIT_OBJECT_0);
    EXPECT_EQ(s_handled, (std::vector<std::string>{"loader line"}));
    EXPECT_EQ(job.result, 1);
    EXPECT_TRUE(CloseHandle(hThread));
}

TEST(MessageWait, ReportsWhichHandleEndedAndWithWaitAllOnlyWhenAllHave) {
    std::atomic<bool> first{false};
    std::atomic<bool> second{false};
    HANDLE handles[2] = {Start(&WaitForFlag, &first), Start(&WaitForFlag, &second)};
    EXPECT_EQ(MsgWaitForMultipleObjects(2, handles, FALSE, 0, 0), WAIT_TIMEOUT);
    second = true;
    EXPECT_EQ(MsgWaitForMultipleObjects(2, handles, FALSE, 20000, 0), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(MsgWaitForMultipleObjects(2, handles, TRUE, 30, 0), WAIT_TIMEOUT);
    first = true;
    EXPECT_EQ(MsgWaitForMultipleObjects(2, handles, TRUE, 20000, 0), WAIT_OBJECT_0);
    for (HANDLE h : handles) EXPECT_TRUE(CloseHandle(h));
}

TEST(MessageWait, APostedMessageEndsTheWaitOnlyWhenTheMaskAsksForIt) {
    LineWindow window;
    std::atomic<bool> stop{false};
    HANDLE hThread = Start(&WaitForFlag, &stop);
    ASSERT_TRUE(PostMessageA(window.m_hWnd, WM_USER + 5, 0, 0));
    struct Case {
        DWORD mask;
        DWORD expected;
    };
    for (const Case& c :
         {Case{0, WAIT_TIMEOUT}, Case{QS_KEY, WAIT_TIMEOUT}, Case{QS_SENDMESSAGE, WAIT_TIMEOUT},
          Case{QS_POSTMESSAGE, WAIT_OBJECT_0 + 1}, Case{QS_ALLINPUT, WAIT_OBJECT_0 + 1}}) {
        EXPECT_EQ(MsgWaitForMultipleObjects(1, &hThread, FALSE, 20, c.mask), c.expected) << "mask " << c.mask;
    }
    // With no handle at all the wait is one for input.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_POSTMESSAGE), WAIT_OBJECT_0);
    MSG msg;
    while (PeekMessageA(&msg, window.m_hWnd, WM_USER + 5, WM_USER + 5, PM_REMOVE)) {
    }
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &hThread, FALSE, 20, QS_POSTMESSAGE), WAIT_TIMEOUT);
    stop = true;
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &hThread, FALSE, 20000, QS_POSTMESSAGE), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(hThread));
}

TEST(MessageWait, RefusesBadArguments) {
    std::atomic<bool> stop{true};
    HANDLE hEnded = Start(&WaitForFlag, &stop);
    ASSERT_EQ(WaitForSingleObject(hEnded, 20000), WAIT_OBJECT_0);
    HANDLE hClosed = Start(&WaitForFlag, &stop);
    ASSERT_TRUE(CloseHandle(hClosed));
    HANDLE many[MAXIMUM_WAIT_OBJECTS + 1];
    for (HANDLE& h : many) h = hEnded;
    HANDLE mixed[2] = {hEnded, hClosed};
    struct Case {
        const char* what;
        DWORD count;
        const HANDLE* handles;
        DWORD error;
    };
    for (const Case& c : {Case{"closed handle", 1, &hClosed, ERROR_INVALID_HANDLE},
                          Case{"closed second handle", 2, mixed, ERROR_INVALID_HANDLE},
                          Case{"null array", 1, nullptr, ERROR_INVALID_PARAMETER},
                          Case{"too many", MAXIMUM_WAIT_OBJECTS + 1, many, ERROR_INVALID_PARAMETER}}) {
        SetLastError(0);
        EXPECT_EQ(MsgWaitForMultipleObjects(c.count, c.handles, FALSE, 0, 0), WAIT_FAILED) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    // The refused calls dropped the references they took: the handle still closes once.
    EXPECT_EQ(MsgWaitForMultipleObjects(MAXIMUM_WAIT_OBJECTS, many, TRUE, 0, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(hEnded));
    EXPECT_FALSE(CloseHandle(hEnded));
}

}  // namespace
