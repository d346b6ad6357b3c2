/*
 * Ties an object to one thread by storing that thread's id as an atomic integer and comparing it
 * with the caller's. A mismatch goes through CheckThreadRole, which consults the KV_VALIDATE
 * setting and then calls the installed handler or the aborting default.
 */
#include <kv/base/Config.h>
#include <kv/base/ThreadRole.h>

#include <atomic>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <type_traits>

namespace {

// The calling thread's id as the bits the role stores: two ids are equal exactly when their bits
// are, since the id holds nothing but the native handle.
std::uintptr_t CurrentThreadBits() noexcept {
    // bit_cast needs equal sizes and a trivially copyable type; a library with another id layout
    // stops the build here.
    static_assert(sizeof(std::thread::id) == sizeof(std::uintptr_t));
    static_assert(std::is_trivially_copyable_v<std::thread::id>);
    return std::bit_cast<std::uintptr_t>(std::this_thread::get_id());
}

std::atomic<platform::ThreadRoleFailureHandler> s_failureHandler{nullptr};  // seam for tests

void AbortOnWrongThread(const char* szExpr, const char* szFile, int nLine) {
    std::fprintf(stderr, "%s:%d: KV_ASSERT_THREAD(%s) called from the wrong thread\n", szFile, nLine, szExpr);
    std::abort();
}

bool AreChecksOn() {
    // Read once, at the first mismatch. Only the exact text "0" turns checks off.
    static const bool s_bOn = std::strcmp(platform::GetSetting("KV_VALIDATE", "1"), "0") != 0;
    return s_bOn;
}

}  // namespace

platform::ThreadRole::ThreadRole() noexcept : m_owner(CurrentThreadBits()) {}

bool platform::ThreadRole::IsCurrentThread() const noexcept {
    return m_owner.load(std::memory_order_relaxed) == CurrentThreadBits();
}

void platform::ThreadRole::BindToCurrentThread() noexcept {
    // Relaxed order hands over the id alone; the object's other data needs its own synchronisation
    // between the threads.
    m_owner.store(CurrentThreadBits(), std::memory_order_relaxed);
}

void platform::SetThreadRoleFailureHandler(ThreadRoleFailureHandler handler) {
    s_failureHandler.store(handler, std::memory_order_release);
}

bool platform::CheckThreadRole(const ThreadRole& role, const char* szExpr, const char* szFile, int nLine) {
    if (role.IsCurrentThread() || !AreChecksOn()) return true;
    // Loaded once, so a concurrent reset to null cannot fall between the test and the call.
    const ThreadRoleFailureHandler handler = s_failureHandler.load(std::memory_order_acquire);
    (handler ? handler : AbortOnWrongThread)(szExpr, szFile, nLine);
    return false;
}
