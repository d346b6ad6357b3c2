#include "patcher/launcher/LauncherDlg.h"

#include "patcher/common/ExeDirectory.h"
#include "patcher/launcher/LauncherPatch.h"

#include <kv/crt/Stdio.h>

#include <string>

CLauncherDlg::CLauncherDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

CLauncherDlg::~CLauncherDlg() {
    AbortPatch();
    (void)m_Thread.WaitForEnd(INFINITE);
}

void CLauncherDlg::LoadLocalVersion() {
    m_LocalVersion.Clear();
    const std::string path = std::string(g_szExeDir) + "\\version.cfg";
    FILE* pFile = kv_fopen(path.c_str(), "rt");
    if (!pFile) return;
    if (ReadVersionFile(pFile, m_LocalVersion, 0) == 0) m_LocalVersion.Clear();
    std::fclose(pFile);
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
