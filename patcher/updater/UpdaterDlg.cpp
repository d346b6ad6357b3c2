#include "patcher/updater/UpdaterDlg.h"

#include "patcher/common/PatchSteps.h"
#include "patcher/updater/UpdaterPatch.h"

CUpdaterDlg::CUpdaterDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

CUpdaterDlg::~CUpdaterDlg() {
    AbortPatch();
    (void)m_Thread.WaitForEnd(INFINITE);
}

void CUpdaterDlg::LoadLocalVersion() {
    LoadLocalVersionFile(m_LocalVersion);
}

void CUpdaterDlg::AbortPatch() {
    m_Downloader.m_bAbort = true;
    m_Zip.m_bAbort = true;
}

// The updater's procedure for its own dialog. Defined beside the dialog, so every program that
// holds one links it.
bool CPatchThread::DoPatch() {
    if (!m_pOwner) return false;
    return RunUpdaterProcedure(*static_cast<CUpdaterDlg*>(m_pOwner));
}
