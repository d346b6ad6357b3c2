/*
 * Runs the patch procedure on a worker thread and reports the outcome through a posted message and
 * m_bIdle.
 */
#include "patcher/common/PatchThread.h"

#include "patcher/common/ExeDirectory.h"
#include "patcher/common/PatchMessages.h"

#include <kv/fs/CurrentDir.h>
#include <kv/mfc/Dialog.h>

// Run uses m_pOwner and m_bIdle, so the thread must end before these members are destroyed.
CPatchThread::~CPatchThread() {
    (void)WaitForEnd(INFINITE);
}

bool CPatchThread::Start() {
    if (IsRunning()) return false;
    m_bIdle = false;
    if (CWorkerThread::Start()) return true;
    m_bIdle = true;
    return false;
}

void CPatchThread::Run() {
    const bool bInFolder = SetCurrentDirectoryA(g_szExeDir) != FALSE;
    m_bIdle = false;
    const bool bDone = bInFolder && DoPatch();
    // The layer's PostMessageA(NULL, ...) would post to this thread's own queue: no window, no post.
    const HWND hOwner = m_pOwner ? m_pOwner->GetSafeHwnd() : nullptr;
    if (hOwner) (void)PostMessageA(hOwner, bDone ? WM_PATCH_DONE : WM_PATCH_FAILED, 0, 0);
    // Set last, so a dialog that finds the worker idle knows the result was posted beforehand.
    m_bIdle = true;
}
