#pragma once
// The run of a patch procedure as the patch programs' tests make it: a dialog as the program opens
// it, its worker started on it, and a window on the test's thread standing in for the dialog's own,
// which receives the worker's messages. Header only, for the updater's and the launcher's test
// programs (each defines the worker's procedure for its own dialog, so they cannot share one).
#include "patcher/common/PatchMessages.h"

#include <kv/win32/Handle.h>
#include <kv/win32/Message.h>
#include <kv/win32/Window.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace patcher::testing {

// A hidden window of a class of its own that keeps what is posted to it until TakeMessages.
class CPatchNoteWindow {
public:
    explicit CPatchNoteWindow(const char* szClass) : m_strClass(szClass) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = &DefWindowProcA;
        wc.lpszClassName = m_strClass.c_str();
        if (RegisterClassA(&wc) == 0) return;
        m_hWnd = CreateWindowExA(0, m_strClass.c_str(), "patch notes", WS_POPUP, 0, 0, 32, 32, nullptr, nullptr,
                                 nullptr, nullptr);
    }
    ~CPatchNoteWindow() {
        if (m_hWnd) DestroyWindow(m_hWnd);
        UnregisterClassA(m_strClass.c_str(), nullptr);
    }
    CPatchNoteWindow(const CPatchNoteWindow&) = delete;
    CPatchNoteWindow& operator=(const CPatchNoteWindow&) = delete;

    [[nodiscard]] HWND Handle() const { return m_hWnd; }
    // The messages of the worker (WM_USER and above) waiting for the window, oldest first, with
    // their wParam; any other message goes to the window as usual.
    std::vector<std::pair<UINT, WPARAM>> TakeMessages() {
        std::vector<std::pair<UINT, WPARAM>> messages;
        MSG msg;
        while (m_hWnd && PeekMessageA(&msg, m_hWnd, 0, 0, PM_REMOVE)) {
            if (msg.message >= WM_USER)
                messages.emplace_back(msg.message, msg.wParam);
            else
                DispatchMessageA(&msg);
        }
        return messages;
    }

private:
    std::string m_strClass;
    HWND m_hWnd = nullptr;
};

// How a run ended, seen from its dialog and its window.
struct CPatchRunEnd {
    bool bEnded = false;   // the worker ended
    bool bIdle = false;    // and set the idle flag
    bool bPosted = false;  // WM_PATCH_DONE or WM_PATCH_FAILED came, last
    bool bDone = false;    // it was WM_PATCH_DONE
    int nCode = 0;
    std::vector<std::string> texts;                 // the status queue, oldest first
    std::vector<std::pair<UINT, WPARAM>> messages;  // what the window received, in order
};

// A dialog as the program opens it (local numbers read), the window standing in for its own (not
// bound to it), its worker started on it; beforeStart sees the dialog just before the worker
// starts. bStarted tells whether the worker started.
template <class TDialog>
std::unique_ptr<TDialog> StartPatchRun(HWND hWnd, bool& bStarted,
                                       const std::function<void(TDialog&)>& beforeStart = {}) {
    auto pDlg = std::make_unique<TDialog>();
    pDlg->LoadLocalVersion();
    pDlg->m_hWnd = hWnd;
    pDlg->m_Thread.m_pOwner = pDlg.get();
    if (beforeStart) beforeStart(*pDlg);
    bStarted = pDlg->m_Thread.Start();
    return pDlg;
}

// Waits for the worker, then reads the dialog and the window; the dialog lets go of the window.
template <class TDialog>
CPatchRunEnd FinishPatchRun(TDialog& dlg, CPatchNoteWindow& window) {
    CPatchRunEnd end;
    end.bEnded = dlg.m_Thread.WaitForEnd(INFINITE);
    end.bIdle = dlg.m_Thread.m_bIdle.load();
    end.nCode = dlg.m_nErrorCode.load();
    while (auto text = dlg.m_StatusQueue.Take()) end.texts.emplace_back(text.get());
    end.messages = window.TakeMessages();
    if (!end.messages.empty()) {
        const UINT nLast = end.messages.back().first;
        end.bPosted = nLast == WM_PATCH_DONE || nLast == WM_PATCH_FAILED;
        end.bDone = nLast == WM_PATCH_DONE;
    }
    dlg.m_hWnd = nullptr;
    return end;
}

}  // namespace patcher::testing
