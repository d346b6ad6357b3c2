#pragma once
// The worker of a patch program's dialog: it runs the program's patch procedure once, in the
// program's folder, and tells the dialog how it ended. Each program defines DoPatch for its own
// dialog, which it reaches through m_pOwner.
#include "patcher/common/WorkerThread.h"

#include <atomic>

class CDialog;

class CPatchThread : public CWorkerThread {
public:
    CPatchThread() = default;
    ~CPatchThread() override;  // waits for a running worker first

    // Clears m_bIdle, then starts the thread: the dialog never finds the worker idle between the
    // start and Run. False (m_bIdle set again) when a thread runs already or none could start.
    bool Start() override;
    // Makes g_szExeDir the thread's current folder, runs DoPatch, posts WM_PATCH_DONE (true) or
    // WM_PATCH_FAILED (false) with 0, 0 to the owner's window (when it has one), and sets m_bIdle.
    // When the folder cannot be made current, the procedure does not run and the run fails.
    void Run() override;
    // The program's patch procedure; true when the installation is up to date. Worker thread only.
    bool DoPatch();

    CDialog* m_pOwner = nullptr;      // set by the dialog before Start
    std::atomic<bool> m_bIdle{true};  // false while a run is under way; the dialog polls it
};
