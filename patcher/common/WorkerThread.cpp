#include "patcher/common/WorkerThread.h"

#include <kv/win32/Thread.h>

#include <chrono>

CWorkerThread::~CWorkerThread() {
    (void)WaitForEnd(INFINITE);
}

bool CWorkerThread::Start() {
    // Held while the thread starts, so ThreadProc cannot forget the handle before it is stored.
    std::lock_guard lock(m_lock);
    if (m_hThread) return false;
    unsigned nThreadId = 0;
    const uintptr_t hThread = _beginthreadex(nullptr, 0, &CWorkerThread::ThreadProc, this, 0, &nThreadId);
    if (hThread == 0) return false;
    m_hThread = reinterpret_cast<HANDLE>(hThread);
    m_nThreadId = nThreadId;
    return true;
}

bool CWorkerThread::IsRunning() const {
    std::lock_guard lock(m_lock);
    return m_hThread != nullptr;
}

DWORD CWorkerThread::ThreadId() const {
    std::lock_guard lock(m_lock);
    return m_nThreadId;
}

bool CWorkerThread::WaitForEnd(DWORD dwMilliseconds) {
    std::unique_lock lock(m_lock);
    const auto bEnded = [this] { return m_hThread == nullptr; };
    if (dwMilliseconds == INFINITE) {
        m_ended.wait(lock, bEnded);
        return true;
    }
    return m_ended.wait_for(lock, std::chrono::milliseconds(dwMilliseconds), bEnded);
}

unsigned CWorkerThread::ThreadProc(void* pThread) {
    auto* pWorker = static_cast<CWorkerThread*>(pThread);
    pWorker->Run();
    {
        std::lock_guard lock(pWorker->m_lock);
        (void)CloseHandle(pWorker->m_hThread);
        pWorker->m_hThread = nullptr;
        pWorker->m_nThreadId = 0;
        // Under the lock: a waiter cannot return, and free the object, before this thread has
        // left it.
        pWorker->m_ended.notify_all();
    }
    _endthreadex(0);
    return 0;
}
