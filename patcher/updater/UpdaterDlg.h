#pragma once
// The updater's dialog: what its patch procedure works on, and what the player sees of it. The
// worker reads and writes the patch members through m_Thread.m_pOwner; no window is needed for a
// run (a dialog without one gets no progress messages). The dialog's thread turns the worker's
// messages into the state, the three status lines and the progress bar (WindowProc), at most one
// status redraw every 300 ms where a message does not force one.
#include "patcher/common/HttpDownloader.h"
#include "patcher/common/MciMusic.h"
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

#include <kv/mfc/BitmapButton.h>
#include <kv/mfc/Dialog.h>
#include <kv/mfc/Static.h>

#include <atomic>

class CUpdaterDlg : public CDialog {
public:
    static constexpr UINT IDD = 102;

    explicit CUpdaterDlg(CWnd* pParent = nullptr);
    // Raises both abort flags and waits for a running worker, whose run then fails: the members
    // are never destroyed under it.
    ~CUpdaterDlg() override;

    // Reads "version.cfg" in g_szExeDir into m_LocalVersion; a missing or incomplete file leaves
    // every number 0. Does not change the calling thread's folder.
    void LoadLocalVersion();
    // Raises the downloader's and the reader's abort flags: the running download or extraction
    // ends and the run fails. Any thread.
    void AbortPatch();

    // The status states: what the last message of the worker said.
    enum EState : int { kIdle = 0, kDeleting = 1, kDownloading = 2, kExtracting = 3, kChecking = 4,
                        kCompleted = 5, kFailed = 6 };
    static constexpr int kLineSize = 1024;

    // The words of the status lines by state and part; null for a state without words.
    [[nodiscard]] static const char* GetStateText(int nState, int nPart);

    // The messages of the worker and of the redraw clock; every message then goes on to the
    // dialog's own handling.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Enter and Escape do nothing; everything else as any dialog.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnInitDialog() override;
    // Lays the controls out on the pictures and the dialog at 0,0 in 500 by 367.
    void InitSkin();
    // Fills the three lines from the state, the transfer figures and the status queue, and sets
    // and invalidates the controls that show them.
    void UpdateStatusText();
    // Raises both abort flags until the worker is idle (10 ms steps). Never while the worker waits
    // for this thread.
    void WaitForIdleWorker();
    // Waits for an idle worker, then starts "System\Korvane.exe" with the updater's own command
    // line from the installation root, and ends the dialog whether it started or not (a message
    // box tells why not). The flag is not used.
    void StartClient(BOOL bUnused = FALSE);
    // Plays the program's resource (name, type) with sndPlaySoundA and SND_MEMORY alone, so it
    // returns when the sound has ended. False when the resource is missing or nothing played.
    bool PlayWaveResource(LPCSTR lpszName, LPCSTR lpszType);
    // The hover pictures: the cursor over control nId. Entering a button plays the hover sound once
    // and shows its hover looks; anything else gives every button its rest looks back.
    void UpdateHoverButtons(int nId);

    CBitmapButton m_btnStop;
    CBitmapButton m_btnStart;
    CBitmapButton m_btnMin;
    CBitmapButton m_btnExit;
    CBitmapButton m_btnBgm;
    CStatic m_Background;
    CMciMusic m_Music;  // the program plays no tune

    CHttpDownloader m_Downloader{EPatchProgram::Updater};
    CPatchThread m_Thread;
    CZipReader m_Zip;
    CPatchVersion m_LocalVersion;         // the installed numbers; raised and written by the procedure
    CPatchVersion m_ServerVersion;        // filled from the server's "vs.zip"
    CStatusQueue m_StatusQueue;           // failure messages and the names of extracted entries
    std::atomic<int> m_nArchiveCount{0};  // archives of the running step ("Total")
    std::atomic<int> m_nArchiveIndex{0};  // the archive being fetched, from 1 ("Now")
    std::atomic<int> m_nErrorCode{kPatchComplete};
    CSkinProgressCtrl m_Progress;
    CTransferStat m_Transfer;
    CSkinStatic m_Line1;
    CSkinStatic m_Line2;
    CSkinStatic m_Line3;
    int m_nState = kIdle;
    char m_szLine2[kLineSize] = {};
    char m_szLine3[kLineSize] = {};
    char m_szLine1[kLineSize] = {};
    HICON m_hIcon = nullptr;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // Closing by the window manager, a signal or a message from outside: waits for an idle worker
    // first, as the exit button does.
    void OnCancel() override;
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnExit();
    afx_msg void OnMinimize();
    afx_msg void OnStart();
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnBgm();
    DECLARE_MESSAGE_MAP()

private:
    // One status redraw: the lines, then the progress bar invalidated without erase.
    void RedrawStatus();
    patcher::CRedrawClock m_RedrawClock;
    bool m_bHoverExit = false;   // the cursor is on the button (its hover look shown)
    bool m_bHoverStop = false;
    bool m_bHoverStart = false;
    bool m_bHoverMin = false;
    patcher::CGdiHolder<HBITMAP> m_hBackgroundBitmap;
};
