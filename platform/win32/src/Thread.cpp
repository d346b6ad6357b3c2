// Threads on pthreads. Each thread is detached and holds a reference to its own thread object, so
// the object (and the exit code WaitForSingleObject and GetExitCodeThread read) lives as long as
// either the thread or a handle does, and CloseHandle never stops or joins anything.
#include <kv/base/LastError.h>
#include <kv/fs/CurrentDir.h>
#include <kv/win32/Thread.h>

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

namespace {

const HANDLE kCurrentThreadPseudoHandle = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));
constexpr int kThreadPriorityErrorReturn = 0x7FFFFFFF;

class CThreadObject final : public platform::CKernelObject {
public:
    DWORD Wait(DWORD dwMilliseconds) override {
        std::unique_lock lock(m_mutex);
        if (dwMilliseconds == INFINITE) {
            m_cv.wait(lock, [this] { return m_bDone; });
            return WAIT_OBJECT_0;
        }
        const bool bDone = m_cv.wait_for(lock, std::chrono::milliseconds(dwMilliseconds), [this] { return m_bDone; });
        return bDone ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
    }

    void MarkStarted(DWORD dwThreadId) {
        std::lock_guard lock(m_mutex);
        m_dwThreadId = dwThreadId;
        m_bStarted = true;
        m_cv.notify_all();
    }
    DWORD WaitForThreadId() {
        std::unique_lock lock(m_mutex);
        m_cv.wait(lock, [this] { return m_bStarted; });
        return m_dwThreadId;
    }
    void MarkDone(DWORD dwExitCode) {
        std::lock_guard lock(m_mutex);
        m_dwExitCode = dwExitCode;
        m_bDone = true;
        m_cv.notify_all();
    }
    DWORD ExitCode() {
        std::lock_guard lock(m_mutex);
        return m_bDone ? m_dwExitCode : STILL_ACTIVE;
    }

    std::atomic<int> m_nPriority{THREAD_PRIORITY_NORMAL};
    std::atomic<unsigned> m_nEndCode{0};  // set by _endthreadex just before the thread unwinds

private:
    ~CThreadObject() override = default;

    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_bStarted = false;
    bool m_bDone = false;
    DWORD m_dwThreadId = 0;
    DWORD m_dwExitCode = STILL_ACTIVE;
};

struct CStartInfo {
    CThreadObject* pThread;  // carries the thread's own reference
    unsigned (*pfnStart)(void*);
    void* pArg;
    std::string strDirectory;  // the creator's current directory
};

thread_local CThreadObject* t_pSelf = nullptr;  // set on threads started by _beginthreadex
thread_local int t_nForeignPriority = THREAD_PRIORITY_NORMAL;  // for threads started elsewhere

// Signals the end and drops the thread's reference, also when _endthreadex unwinds the stack.
class CThreadEnd {
public:
    explicit CThreadEnd(CThreadObject* pThread) : m_pThread(pThread) {}
    CThreadEnd(const CThreadEnd&) = delete;
    CThreadEnd& operator=(const CThreadEnd&) = delete;
    ~CThreadEnd() {
        m_pThread->MarkDone(m_bReturned ? m_nCode : m_pThread->m_nEndCode.load());
        m_pThread->Release();
    }
    void Returned(unsigned nCode) {
        m_nCode = nCode;
        m_bReturned = true;
    }

private:
    CThreadObject* m_pThread;
    unsigned m_nCode = 0;
    bool m_bReturned = false;
};

void* ThreadMain(void* pParam) {
    std::unique_ptr<CStartInfo> info(static_cast<CStartInfo*>(pParam));
    CThreadEnd end(info->pThread);
    platform::fs::SetThreadDirectory(std::move(info->strDirectory));
    t_pSelf = info->pThread;
    info->pThread->MarkStarted(GetCurrentThreadId());
    end.Returned(info->pfnStart(info->pArg));
    return nullptr;
}

bool IsValidPriority(int n) {
    return n == THREAD_PRIORITY_IDLE || n == THREAD_PRIORITY_TIME_CRITICAL ||
           (n >= THREAD_PRIORITY_LOWEST && n <= THREAD_PRIORITY_HIGHEST);
}

// The thread object behind a handle with an extra reference, or null with ERROR_INVALID_HANDLE.
CThreadObject* ReferenceThread(HANDLE h) {
    platform::CKernelObject* pObject = platform::ReferenceHandle(h);
    auto* pThread = dynamic_cast<CThreadObject*>(pObject);
    if (pObject && !pThread) {
        pObject->Release();
        SetLastError(ERROR_INVALID_HANDLE);
    }
    return pThread;
}

}  // namespace

uintptr_t _beginthreadex(void*, unsigned, unsigned (*start_address)(void*), void* arglist, unsigned initflag,
                         unsigned* thrdaddr) {
    if (!start_address || (initflag & CREATE_SUSPENDED) != 0) {
        errno = EINVAL;
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto* pThread = new CThreadObject;  // its first reference becomes the handle's
    pThread->AddRef();                  // the thread's own
    auto info = std::make_unique<CStartInfo>(
        CStartInfo{pThread, start_address, arglist, platform::fs::GetThreadDirectory()});

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    const int nError = pthread_create(&thread, &attr, ThreadMain, info.get());
    pthread_attr_destroy(&attr);
    if (nError != 0) {
        pThread->Release();
        pThread->Release();
        errno = EAGAIN;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    info.release();  // the thread owns it now
    const HANDLE h = platform::RegisterHandle(pThread);
    const DWORD dwThreadId = pThread->WaitForThreadId();  // Windows reports the id at once
    if (thrdaddr)
        *thrdaddr = dwThreadId;
    return reinterpret_cast<uintptr_t>(h);
}

void _endthreadex(unsigned retval) {
    if (!t_pSelf)
        return;
    t_pSelf->m_nEndCode.store(retval);
    pthread_exit(nullptr);  // unwinds the stack, so CThreadEnd records the code and the end
}

DWORD GetCurrentThreadId() {
    thread_local const DWORD t_dwId = static_cast<DWORD>(gettid());
    return t_dwId;
}

HANDLE GetCurrentThread() { return kCurrentThreadPseudoHandle; }

BOOL SetThreadPriority(HANDLE hThread, int nPriority) {
    if (!IsValidPriority(nPriority)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (hThread == kCurrentThreadPseudoHandle) {
        if (t_pSelf)
            t_pSelf->m_nPriority.store(nPriority);
        else
            t_nForeignPriority = nPriority;
        return TRUE;
    }
    CThreadObject* pThread = ReferenceThread(hThread);
    if (!pThread)
        return FALSE;
    pThread->m_nPriority.store(nPriority);
    pThread->Release();
    return TRUE;
}

int GetThreadPriority(HANDLE hThread) {
    if (hThread == kCurrentThreadPseudoHandle)
        return t_pSelf ? t_pSelf->m_nPriority.load() : t_nForeignPriority;
    CThreadObject* pThread = ReferenceThread(hThread);
    if (!pThread)
        return kThreadPriorityErrorReturn;
    const int n = pThread->m_nPriority.load();
    pThread->Release();
    return n;
}

BOOL GetExitCodeThread(HANDLE hThread, DWORD* lpExitCode) {
    if (!lpExitCode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    CThreadObject* pThread = ReferenceThread(hThread);
    if (!pThread)
        return FALSE;
    *lpExitCode = pThread->ExitCode();
    pThread->Release();
    return TRUE;
}
