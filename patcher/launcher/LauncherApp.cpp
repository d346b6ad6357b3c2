/*
 * Starts the launcher: takes the one-instance lock, fills the shared folder and command line, then
 * runs the dialog until it closes.
 */
#include "patcher/launcher/LauncherApp.h"

#include "patcher/common/ExeDirectory.h"
#include "patcher/common/PatchText.h"
#include "patcher/launcher/LauncherDlg.h"

#include <kv/base/LastError.h>
#include <kv/mfc/Afx.h>
#include <kv/win32/Mutex.h>

BEGIN_MESSAGE_MAP(CLauncherApp, CWinApp)
ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

bool TakeLauncherLock(HANDLE& hLock) {
    hLock = CreateMutexA(nullptr, TRUE, "KV_LAUNCHER");
    // CreateMutexA also gives a valid handle when the mutex exists already, so only the last
    // error, read before another call can change it, reveals a second launcher.
    if (hLock && GetLastError() == ERROR_ALREADY_EXISTS) {
        (void)CloseHandle(hLock);
        hLock = nullptr;
        return false;
    }
    return true;
}

void SetLauncherCommandLine(const char* szCmdLine) {
    (void)patcher::CopyPatchText(g_szCmdLine, szCmdLine && *szCmdLine ? szCmdLine : "0 0");
}

BOOL CLauncherApp::InitInstance() {
    // Held until the program ends; the kernel lets it go then, even after a crash.
    HANDLE hLock = nullptr;
    if (!TakeLauncherLock(hLock)) return FALSE;
    AfxEnableControlContainer();
    if (!GetExeDirectory(g_szExeDir)) g_szExeDir[0] = '\0';
    SetLauncherCommandLine(m_lpCmdLine);
    Enable3dControlsStatic();
    CLauncherDlg dlg;
    m_pMainWnd = &dlg;
    (void)dlg.DoModal();
    // The dialog is a local object, so the application must not keep its address.
    m_pMainWnd = nullptr;
    if (hLock) (void)CloseHandle(hLock);
    return FALSE;
}
