/*
 * Checks the critical section first under contention, with four threads adding to one plain
 * counter. The main thread then holds the lock while another thread tries it, and lets go before a
 * later one does. Every enter or successful try needs its own leave, because the lock is free only
 * when the owner's count is back to zero.
 */
#include <kv/win32/Sync.h>
#include <kv/win32/Thread.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(PlatformCriticalSection, ExcludesOtherThreadsAndLetsTheOwnerReenter) {
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    long nCounter = 0;  // plain on purpose: only the lock keeps the threads apart
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 5000; ++i) {
                EnterCriticalSection(&cs);
                EnterCriticalSection(&cs);  // the owner may enter again
                ++nCounter;
                LeaveCriticalSection(&cs);
                LeaveCriticalSection(&cs);
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(nCounter, 20000);

    EnterCriticalSection(&cs);
    // Starts as TRUE, so the FALSE expected below can only come from the other thread's failed
    // try.
    BOOL bOtherGot = TRUE;
    std::thread other([&] { bOtherGot = TryEnterCriticalSection(&cs); });
    other.join();
    EXPECT_FALSE(bOtherGot);
    EXPECT_TRUE(TryEnterCriticalSection(&cs));  // the owner again
    LeaveCriticalSection(&cs);
    LeaveCriticalSection(&cs);
    std::thread later([&] {
        bOtherGot = TryEnterCriticalSection(&cs);
        if (bOtherGot)
            LeaveCriticalSection(&cs);
    });
    later.join();
    EXPECT_TRUE(bOtherGot);
    DeleteCriticalSection(&cs);
}
