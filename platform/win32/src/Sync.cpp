/*
 * Implements critical sections as a recursive mutex built inside the caller's own structure.
 * Initialize must come first and Delete last, with the enter and leave calls between them reaching
 * the mutex through one helper.
 */
#include <kv/win32/Sync.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>

namespace {

// The mutex is constructed in place, so the storage must be large enough and suitably aligned for
// it.
static_assert(sizeof(std::recursive_mutex) <= sizeof(CRITICAL_SECTION::m_storage));
static_assert(alignof(std::recursive_mutex) <= alignof(CRITICAL_SECTION));

constexpr int kInitializedMagic = 0x43534B56;  // "VKSC"

// The magic number is checked only in builds with KV_VALIDATE; elsewhere the caller must keep the
// order.
std::recursive_mutex& MutexOf(CRITICAL_SECTION* cs) {
#if defined(KV_VALIDATE) && KV_VALIDATE
    if (!cs || cs->m_nMagic != kInitializedMagic) {
        std::fprintf(stderr, "critical section used before InitializeCriticalSection or after Delete\n");
        std::abort();
    }
#endif
    return *std::launder(reinterpret_cast<std::recursive_mutex*>(cs->m_storage));
}

}  // namespace

void InitializeCriticalSection(CRITICAL_SECTION* lpCriticalSection) {
    new (lpCriticalSection->m_storage) std::recursive_mutex;
    lpCriticalSection->m_nMagic = kInitializedMagic;
}

// The spin count is ignored.
BOOL InitializeCriticalSectionAndSpinCount(CRITICAL_SECTION* lpCriticalSection, DWORD) {
    InitializeCriticalSection(lpCriticalSection);
    return TRUE;
}

void EnterCriticalSection(CRITICAL_SECTION* lpCriticalSection) { MutexOf(lpCriticalSection).lock(); }

// Also succeeds when the calling thread already holds the section; each success needs its own
// leave.
BOOL TryEnterCriticalSection(CRITICAL_SECTION* lpCriticalSection) {
    return MutexOf(lpCriticalSection).try_lock() ? TRUE : FALSE;
}

void LeaveCriticalSection(CRITICAL_SECTION* lpCriticalSection) { MutexOf(lpCriticalSection).unlock(); }

void DeleteCriticalSection(CRITICAL_SECTION* lpCriticalSection) {
    MutexOf(lpCriticalSection).~recursive_mutex();
    // Lets the validating build catch later use.
    lpCriticalSection->m_nMagic = 0;
}
