#include "patcher/updater/UpdaterDlg.h"

#include "patcher/common/ExeDirectory.h"
#include "patcher/updater/UpdaterPatch.h"

#include <kv/crt/Stdio.h>

#include <string>

CUpdaterDlg::CUpdaterDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

CUpdaterDlg::~CUpdaterDlg() {
    AbortPatch();
    (void)m_Thread.WaitForEnd(INFINITE);
}

void CUpdaterDlg::LoadLocalVersion() {
    m_LocalVersion.Clear();
    const std::string path = std::string(g_szExeDir) + "\\version.cfg";
    FILE* pFile = kv_fopen(path.c_str(), "rt");
    if (!pFile) return;
    if (ReadVersionFile(pFile, m_LocalVersion, 0) == 0) m_LocalVersion.Clear();
    std::fclose(pFile);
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
