/*
 * Starts the updater: InitInstance fills g_szExeDir and g_szCmdLine before the dialog opens, since
 * starting the client needs both, then stays in the modal dialog until it closes.
 */
#include "patcher/updater/UpdaterApp.h"

#include "patcher/common/ExeDirectory.h"
#include "patcher/updater/UpdaterDlg.h"

#include <kv/mfc/Afx.h>

#include <cstring>

BEGIN_MESSAGE_MAP(CUpdaterApp, CWinApp)
ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

bool CUpdaterApp::KeepCommandLine(const char* szCmdLine) {
    g_szCmdLine[0] = '\0';
    if (!szCmdLine || szCmdLine[0] == '\0') return false;
    // Leaves room for the terminator: of 2000 bytes the first 1023 are kept.
    const std::size_t nLength = strnlen(szCmdLine, kExeDirBytes - 1);
    std::memcpy(g_szCmdLine, szCmdLine, nLength);
    g_szCmdLine[nLength] = '\0';
    return true;
}

BOOL CUpdaterApp::InitInstance() {
    AfxEnableControlContainer();
    (void)GetExeDirectory(g_szExeDir);
    if (!KeepCommandLine(m_lpCmdLine)) return FALSE;
    Enable3dControlsStatic();
    CUpdaterDlg dlg;
    m_pMainWnd = &dlg;
    (void)dlg.DoModal();
    // The dialog is a local, so the pointer must not outlive it.
    m_pMainWnd = nullptr;
    return FALSE;
}
