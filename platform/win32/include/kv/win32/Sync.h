#pragma once
// Synchronisation objects, the in-process part: critical sections (recursive, as on Windows).
// Waits and CloseHandle live in kv/win32/Handle.h.
#include <kv/base/Win32Types.h>
#include <kv/win32/Handle.h>

// Plain storage the layer constructs a recursive mutex in; use only through the calls below.
// Initialize before first use and Delete after last; copying or moving one is a fault.
struct CRITICAL_SECTION {
    alignas(16) unsigned char m_storage[64];
    int m_nMagic;  // set while initialized, so a use before Initialize is caught in checked builds
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;

void InitializeCriticalSection(CRITICAL_SECTION* lpCriticalSection);
// The spin count means nothing here; always TRUE.
BOOL InitializeCriticalSectionAndSpinCount(CRITICAL_SECTION* lpCriticalSection, DWORD dwSpinCount);
// Blocks until the calling thread owns it; the owner may enter again and leaves as often.
void EnterCriticalSection(CRITICAL_SECTION* lpCriticalSection);
// TRUE when the calling thread now owns it, FALSE at once when another thread does.
BOOL TryEnterCriticalSection(CRITICAL_SECTION* lpCriticalSection);
void LeaveCriticalSection(CRITICAL_SECTION* lpCriticalSection);
// Must not be owned by any thread.
void DeleteCriticalSection(CRITICAL_SECTION* lpCriticalSection);
