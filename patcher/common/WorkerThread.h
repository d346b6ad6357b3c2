#pragma once
// The base of a patch program's worker: one thread at a time runs the object's Run. The dialog's
// thread starts it and may wait for its end; the thread forgets its own handle when Run returns.
#include <kv/base/Win32Types.h>
#include <kv/win32/Handle.h>

#include <condition_variable>
#include <mutex>

class CWorkerThread {
public:
    CWorkerThread() = default;
    // Waits for a running thread to end. A derived class whose Run uses its own members waits in
    // its own destructor (WaitForEnd) before they go.
    virtual ~CWorkerThread();
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;

    // The thread's work; runs on the worker thread only.
    virtual void Run() = 0;

    // Starts ThreadProc(this) with _beginthreadex when no thread runs. True when a thread was
    // started; false when one already runs or the system refused one.
    virtual bool Start();
    // True from Start until ThreadProc has let go of the object.
    [[nodiscard]] bool IsRunning() const;
    // The running thread's id, 0 when none runs.
    [[nodiscard]] DWORD ThreadId() const;
    // Waits until no thread runs, at most dwMilliseconds (INFINITE: no limit). True when none
    // runs. Never call it from the worker thread itself.
    bool WaitForEnd(DWORD dwMilliseconds);

    // The thread routine: runs pThread->Run(), closes the thread's handle, sets the id and the
    // handle to 0 and ends the thread with exit code 0.
    static unsigned ThreadProc(void* pThread);

private:
    mutable std::mutex m_lock;  // guards the two members below; Start holds it while it starts
    std::condition_variable m_ended;
    DWORD m_nThreadId = 0;
    HANDLE m_hThread = nullptr;
};
