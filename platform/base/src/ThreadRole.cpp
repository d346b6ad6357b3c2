#include <kv/base/Config.h>
#include <kv/base/ThreadRole.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<platform::ThreadRoleFailureHandler> s_failureHandler{nullptr};  // seam for tests

void AbortOnWrongThread(const char* szExpr, const char* szFile, int nLine) {
    std::fprintf(stderr, "%s:%d: KV_ASSERT_THREAD(%s) called from the wrong thread\n", szFile, nLine, szExpr);
    std::abort();
}

bool AreChecksOn() {
    static const bool s_bOn = std::strcmp(platform::GetSetting("KV_VALIDATE", "1"), "0") != 0;
    return s_bOn;
}

}  // namespace

void platform::SetThreadRoleFailureHandler(ThreadRoleFailureHandler handler) {
    s_failureHandler.store(handler, std::memory_order_release);
}

bool platform::CheckThreadRole(const ThreadRole& role, const char* szExpr, const char* szFile, int nLine) {
    if (role.IsCurrentThread() || !AreChecksOn())
        return true;
    const ThreadRoleFailureHandler handler = s_failureHandler.load(std::memory_order_acquire);
    (handler ? handler : AbortOnWrongThread)(szExpr, szFile, nLine);
    return false;
}
