#pragma once
// One thread rule per subsystem: an object records the thread that created it (its role), and
// KV_ASSERT_THREAD(role) checks that the caller is that thread. The check exists in builds with
// KV_VALIDATE (every build except Release) and can be switched off at run time with KV_VALIDATE=0.
#include <atomic>
#include <cstdint>

namespace platform {

class ThreadRole {
public:
    ThreadRole() noexcept;  // the creating thread owns it
    // True when the calling thread is the owner.
    [[nodiscard]] bool IsCurrentThread() const noexcept;
    // Hands the role to the calling thread (an object made on one thread and then given to another
    // for good, such as a device created before the main loop's thread takes it over).
    void BindToCurrentThread() noexcept;

private:
    // The owner's thread id as its bits (ThreadRole.cpp): this header is included nearly
    // everywhere, and <thread> would cost every file that includes it a third of a CPU-second.
    std::atomic<std::uintptr_t> m_owner;
};

// Called when a check fails, with the expression text and where it stands. The default prints to
// stderr and aborts: a call from the wrong thread is a programmer error, not a runtime condition.
using ThreadRoleFailureHandler = void (*)(const char* szExpr, const char* szFile, int nLine);
// nullptr restores the default. Tests install a recorder to see a failure without dying.
void SetThreadRoleFailureHandler(ThreadRoleFailureHandler handler);

// Implementation of KV_ASSERT_THREAD: reports when the caller is not the role's thread and checks
// are on. Returns true when the call is on the right thread (or checks are off).
bool CheckThreadRole(const ThreadRole& role, const char* szExpr, const char* szFile, int nLine);

}  // namespace platform

#if defined(KV_VALIDATE) && KV_VALIDATE
// The owner's own call (the usual case) is answered inline; only a call from another thread goes
// on to the report.
#define KV_ASSERT_THREAD(role) \
    ((void)((role).IsCurrentThread() || ::platform::CheckThreadRole((role), #role, __FILE__, __LINE__)))
#else
#define KV_ASSERT_THREAD(role) ((void)sizeof(role))
#endif
