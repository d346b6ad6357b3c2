/*
 * Drives the thread calls through small worker functions that each receive a CWork, the record
 * shared by a test and its thread. Its gate holds a worker in place, so a test can look at a
 * running thread without relying on timing. The test must open the gate before it waits without a
 * limit, and the CWork lives on the test's stack, so the worker has to be done with it before the
 * test returns.
 */
#include <kv/base/LastError.h>
#include <kv/fs/CurrentDir.h>
#include <kv/testing/TempInstallTree.h>
#include <kv/win32/Thread.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

namespace {

// A one-shot gate a test thread waits on, so a thread can be held "still running".
class CGate {
public:
    // The flag changes under the mutex, so a waiter either sees it set or is already waiting when
    // the notification comes.
    void Open() {
        std::lock_guard lock(m_mutex);
        m_bOpen = true;
        m_cv.notify_all();
    }
    // Waiting on the flag covers an Open that came first as well as a wakeup without cause.
    void Wait() {
        std::unique_lock lock(m_mutex);
        m_cv.wait(lock, [this] { return m_bOpen; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_bOpen = false;
};

struct CWork {
    CGate gate;
    std::atomic<DWORD> dwSeenId{0};
    std::atomic<bool> bFinished{false};
    std::atomic<bool> bUnwound{false};
    std::string strDirectory;
};

unsigned WaitThenReturn(void* p) {
    auto* pWork = static_cast<CWork*>(p);
    pWork->dwSeenId = GetCurrentThreadId();
    pWork->gate.Wait();
    // The worker's last use of the record, which lets a test without a handle wait for this flag.
    pWork->bFinished = true;
    return 42;
}

// Sets the flag from its destructor, which runs only if the stack is really unwound.
struct CUnwindFlag {
    std::atomic<bool>& flag;
    ~CUnwindFlag() { flag = true; }
};

void EndFromDeepInside(CWork* pWork) {
    CUnwindFlag flag{pWork->bUnwound};
    _endthreadex(7);
    pWork->bFinished = true;  // never reached
}

// The test expects exit code 7, so the 1 returned here would reveal that _endthreadex had come
// back.
unsigned EndEarly(void* p) {
    EndFromDeepInside(static_cast<CWork*>(p));
    return 1;
}

unsigned ReadDirectory(void* p) {
    static_cast<CWork*>(p)->strDirectory = platform::fs::GetThreadDirectory();
    return 0;
}

// A failed start returns 0, which becomes a null handle that the callers check for. The caller
// closes the handle.
HANDLE Start(unsigned (*fn)(void*), CWork& work, unsigned* pId = nullptr) {
    return reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, fn, &work, 0, pId));
}

}  // namespace

TEST(PlatformThread, RunsReportsItsIdAndExitCode) {
    CWork work;
    unsigned nId = 0;
    const HANDLE h = Start(WaitThenReturn, work, &nId);
    ASSERT_NE(h, nullptr);
    EXPECT_NE(nId, 0u);  // known when _beginthreadex returns, before the thread body runs
    EXPECT_NE(nId, GetCurrentThreadId());

    DWORD dwCode = 0;
    EXPECT_TRUE(GetExitCodeThread(h, &dwCode));
    EXPECT_EQ(dwCode, STILL_ACTIVE);
    // A zero timeout only polls; the 20 ms one below takes the path that really waits and then
    // gives up.
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(h, 20), WAIT_TIMEOUT);

    work.gate.Open();
    EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(work.bFinished);
    EXPECT_EQ(work.dwSeenId.load(), nId);  // the id reported is the one the thread sees
    EXPECT_TRUE(GetExitCodeThread(h, &dwCode));
    EXPECT_EQ(dwCode, 42u);
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);  // stays signalled
    EXPECT_TRUE(CloseHandle(h));
}

TEST(PlatformThread, ClosingTheHandleLeavesTheThreadRunning) {
    CWork work;
    const HANDLE h = Start(WaitThenReturn, work);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(CloseHandle(h));

    SetLastError(0);
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // The closed handle is refused by the wait and the exit code query too, although its thread is
    // still held at the gate.
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_FAILED);
    DWORD dwCode = 0;
    EXPECT_FALSE(GetExitCodeThread(h, &dwCode));

    work.gate.Open();
    // There is no handle left to wait on, and leaving earlier would destroy the record while the
    // thread uses it.
    while (!work.bFinished)
        std::this_thread::yield();
}

TEST(PlatformThread, EndThreadUnwindsAndSetsTheCode) {
    CWork work;
    const HANDLE h = Start(EndEarly, work);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
    DWORD dwCode = 0;
    EXPECT_TRUE(GetExitCodeThread(h, &dwCode));
    EXPECT_EQ(dwCode, 7u);
    // Together with the flag below: destructors ran, but the statement after _endthreadex did not.
    EXPECT_TRUE(work.bUnwound);
    EXPECT_FALSE(work.bFinished);
    EXPECT_TRUE(CloseHandle(h));
    _endthreadex(3);  // not a thread of ours: returns and does nothing
}

TEST(PlatformThread, PriorityIsAcceptedAndRemembered) {
    CWork work;
    const HANDLE h = Start(WaitThenReturn, work);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(SetThreadPriority(h, THREAD_PRIORITY_TIME_CRITICAL));
    EXPECT_EQ(GetThreadPriority(h), THREAD_PRIORITY_TIME_CRITICAL);
    SetLastError(0);
    // 99 is not a Windows priority level, so it is refused even on a valid handle.
    EXPECT_FALSE(SetThreadPriority(h, 99));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL));
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_BELOW_NORMAL);
    // Puts the priority back, as the calling thread goes on to run other tests.
    EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL));
    EXPECT_FALSE(CloseHandle(GetCurrentThread()));  // a pseudo handle is not closed
    work.gate.Open();
    EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(h));
    SetLastError(0);
    EXPECT_FALSE(SetThreadPriority(h, THREAD_PRIORITY_NORMAL));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(PlatformThread, RefusesWhatItCannotStart) {
    CWork work;
    SetLastError(0);
    EXPECT_EQ(_beginthreadex(nullptr, 0, nullptr, &work, 0, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // A suspended start is refused outright. Nobody opens the gate in this test, so a thread that
    // did start would never end.
    EXPECT_EQ(_beginthreadex(nullptr, 0, WaitThenReturn, &work, CREATE_SUSPENDED, nullptr), 0u);
    EXPECT_FALSE(CloseHandle(nullptr));
    EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
    EXPECT_FALSE(GetExitCodeThread(nullptr, nullptr));
}

TEST(PlatformThread, NewThreadStartsInItsCreatorsFolder) {
    platform::testing::TempInstallTree tree;
    const std::filesystem::path processCwd = std::filesystem::current_path();
    const std::string before = platform::fs::GetThreadDirectory();
    const std::string dataFolder = tree.WindowsRoot() + "\\Data";
    ASSERT_TRUE(SetCurrentDirectoryA(dataFolder.c_str()));
    // Read back instead of reusing dataFolder, so the comparison uses the form in which the folder
    // is kept.
    const std::string expected = platform::fs::GetThreadDirectory();

    CWork work;
    const HANDLE h = Start(ReadDirectory, work);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(work.strDirectory, expected);

    // A thread started some other way begins where the process started, not here.
    std::string other;
    std::thread plain([&other] { other = platform::fs::GetThreadDirectory(); });
    plain.join();
    // The folder is passed on by _beginthreadex; std::thread does not go through it.
    EXPECT_NE(other, expected);

    // The folder belongs to this thread and would otherwise carry over into later tests.
    platform::fs::SetThreadDirectory(before);
    EXPECT_EQ(std::filesystem::current_path(), processCwd);  // nobody changed the real one
}
