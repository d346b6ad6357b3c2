#pragma once
// The launcher's dialog: what its patch procedure works on, and the one status line, bar and
// cancel button the player sees. The worker reads and writes the patch members through
// m_Thread.m_pOwner; no window is needed for a run (a dialog without one gets no progress
// messages). The dialog's thread turns the worker's messages into the state, the status line and
// the bar (WindowProc), at most one redraw every 300 ms where a message does not force one, and
// after a successful run starts the updater once and ends.
#include "patcher/common/HttpDownloader.h"
#include "patcher/common/PatchDialogParts.h"
#include "patcher/common/PatchErrors.h"
#include "patcher/common/PatchThread.h"
#include "patcher/common/PatchVersion.h"
#include "patcher/common/SkinGdiObject.h"
#include "patcher/common/SkinProgressCtrl.h"
#include "patcher/common/SkinStatic.h"
#include "patcher/common/StatusQueue.h"
#include "patcher/common/TransferStat.h"
#include "patcher/common/ZipReader.h"
#include "patcher/launcher/LauncherStatus.h"

#include <kv/mfc/BitmapButton.h>
#include <kv/mfc/Dialog.h>
#include <kv/mfc/Static.h>

#include <atomic>

class CLauncherDlg : public CDialog {
public:
    static constexpr UINT IDD = 102;
    // The pause on the dialog's thread between the worker's success and the start of the updater.
    static constexpr DWORD kStartPauseMs = 500;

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

    // The worker's messages and WM_START_UPDATER; every message then goes on to the dialog's own
    // handling.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Enter and Escape do nothing; everything else as any dialog.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnInitDialog() override;
    // Lays the controls out on the pictures and the dialog at 0,0 in 400 by 100.
    void InitSkin();
    // Writes m_szStatus from the state, the transfer figures and the status queue and shows it;
    // in state 5 it then starts the updater.
    void UpdateStatusText();
    // Unless the state is 5, waits for an idle worker (10 ms steps, or until the state becomes 5);
    // then starts "KVUpdater.exe" with the launcher's command line from g_szExeDir and ends the
    // dialog, whether it started or not (a message box tells why not). At most once per dialog:
    // a later call does nothing. The flag is not used.
    void StartUpdater(BOOL bUnused = FALSE);
    // True once StartUpdater has run.
    [[nodiscard]] bool HasStartedUpdater() const { return m_bUpdaterStarted; }

    CBitmapButton m_btnCancel;
    CStatic m_Background;
    CHttpDownloader m_Downloader{EPatchProgram::Launcher};
    CPatchThread m_Thread;
    CZipReader m_Zip;
    CSkinProgressCtrl m_Progress;
    CTransferStat m_Transfer;
    CSkinStatic m_StatusLine;
    CPatchVersion m_LocalVersion;   // the installed numbers; raised and written by the procedure
    CPatchVersion m_ServerVersion;  // filled from the server's "vs.zip"
    CStatusQueue m_StatusQueue;     // failure messages of the procedure
    std::atomic<int> m_nErrorCode{kPatchComplete};
    int m_nState = kLauncherStateIdle;
    char m_szStatus[kLauncherStatusBytes] = {};
    HICON m_hIcon = nullptr;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // The cancel button, and every other way of closing (the window manager, a signal, a message
    // from outside): raises both abort flags until the worker is idle (100 ms steps), then ends the
    // dialog with IDOK. The updater is not started.
    void OnCancel() override;
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    // One status redraw: the line, then the progress bar invalidated without erase.
    void RedrawStatus();
    patcher::CRedrawClock m_RedrawClock;
    bool m_bUpdaterStarted = false;
    patcher::CGdiHolder<HBITMAP> m_hBackgroundBitmap;
};
