#pragma once
// The launcher's dialog: what its patch procedure works on. The worker reads and writes these
// members through m_Thread.m_pOwner; no window is needed for a run (a dialog without one gets no
// progress messages).
#include "patcher/common/HttpDownloader.h"
#include "patcher/common/PatchErrors.h"
#include "patcher/common/PatchThread.h"
#include "patcher/common/PatchVersion.h"
#include "patcher/common/StatusQueue.h"
#include "patcher/common/ZipReader.h"

#include <kv/mfc/Dialog.h>

#include <atomic>

class CLauncherDlg : public CDialog {
public:
    static constexpr UINT IDD = 102;

    explicit CLauncherDlg(CWnd* pParent = nullptr);
    // Raises both abort flags and waits for a running worker, whose run then fails: the members
    // are never destroyed under it.
    ~CLauncherDlg() override;

    // Reads "version.cfg" in g_szExeDir into m_LocalVersion; a missing or incomplete file leaves
    // every number 0. Does not change the calling thread's folder.
    void LoadLocalVersion();
    // Raises the downloader's and the reader's abort flags: the running download or extraction
    // ends and the run fails. Any thread.
    void AbortPatch();

    CHttpDownloader m_Downloader{EPatchProgram::Launcher};
    CPatchThread m_Thread;
    CZipReader m_Zip;
    CPatchVersion m_LocalVersion;   // the installed numbers; raised and written by the procedure
    CPatchVersion m_ServerVersion;  // filled from the server's "vs.zip"
    CStatusQueue m_StatusQueue;     // failure messages of the procedure
    std::atomic<int> m_nErrorCode{kPatchComplete};
};
