/*
 * Checks that a thread role notices calls from a thread that does not own it, and that ownership
 * can move. A recording handler replaces the default reaction for the length of a test, and the
 * counters it fills are read after the second thread has been joined.
 */
#include <kv/base/ThreadRole.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Atomic because the handler runs on whichever thread fails the check.
std::atomic<int> s_nFailures{0};
std::atomic<int> s_nLastLine{0};

void RecordFailure(const char*, const char*, int nLine) {
    s_nFailures.fetch_add(1);
    s_nLastLine.store(nLine);
}

// Only the count is reset, so s_nLastLine means something only after a failure was counted in the
// same test.
struct CRoleGuard {
    CRoleGuard() {
        s_nFailures = 0;
        platform::SetThreadRoleFailureHandler(RecordFailure);
    }
    ~CRoleGuard() { platform::SetThreadRoleFailureHandler(nullptr); }
};

}  // namespace

TEST(PlatformThreadRole, CallsFromAnotherThreadAreReported) {
    CRoleGuard guard;
    platform::ThreadRole role;  // owned by this thread
    KV_ASSERT_THREAD(role);
    EXPECT_EQ(s_nFailures.load(), 0);

    int nExpectedLine = 0;
    std::thread other([&] {
        EXPECT_FALSE(role.IsCurrentThread());
        // The assertion must stay on the line directly after this one, or the recorded line will
        // not match.
        nExpectedLine = __LINE__ + 1;
        KV_ASSERT_THREAD(role);
    });
    other.join();
#if defined(KV_VALIDATE) && KV_VALIDATE
    EXPECT_EQ(s_nFailures.load(), 1);
    EXPECT_EQ(s_nLastLine.load(), nExpectedLine);
#else
    EXPECT_EQ(s_nFailures.load(), 0);
#endif
}

TEST(PlatformThreadRole, HandingTheRoleOverMovesTheCheck) {
    CRoleGuard guard;
    platform::ThreadRole role;
    std::thread other([&] {
        // The role was created on the test thread; binding it here takes it away from there, as
        // the check after the join confirms.
        role.BindToCurrentThread();
        EXPECT_TRUE(role.IsCurrentThread());
        KV_ASSERT_THREAD(role);
    });
    other.join();
    EXPECT_FALSE(role.IsCurrentThread());
    EXPECT_EQ(s_nFailures.load(), 0);
}
