#include "patcher/launcher/LauncherDlg.h"

#include "patcher/common/PatchSteps.h"
#include "patcher/launcher/LauncherPatch.h"

CLauncherDlg::CLauncherDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

CLauncherDlg::~CLauncherDlg() {
    AbortPatch();
    (void)m_Thread.WaitForEnd(INFINITE);
}

void CLauncherDlg::LoadLocalVersion() {
    LoadLocalVersionFile(m_LocalVersion);
}

void CLauncherDlg::AbortPatch() {
    m_Downloader.m_bAbort = true;
    m_Zip.m_bAbort = true;
}

// The launcher's procedure for its own dialog. Defined beside the dialog, so every program that
// holds one links it.
bool CPatchThread::DoPatch() {
    if (!m_pOwner) return false;
    return RunLauncherProcedure(*static_cast<CLauncherDlg*>(m_pOwner));
}
