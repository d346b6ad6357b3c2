/*
 * Runs the launcher window and the worker thread that does the patching. OnInitDialog prepares the
 * window and starts the worker, whose DoPatch runs the launcher procedure on this dialog. Progress
 * arrives as window messages: WindowProc updates the transfer figures and the state from them,
 * then redraws the status. Once the state is complete, StartUpdater launches the updater and
 * closes the dialog.
 */
#include "patcher/launcher/LauncherDlg.h"

#include "patcher/common/ExeDirectory.h"
#include "patcher/common/PatchMessages.h"
#include "patcher/common/PatchSteps.h"
#include "patcher/launcher/LauncherPatch.h"

#include <kv/fs/CurrentDir.h>
#include <kv/res/Resource.h>
#include <kv/win32/Input.h>
#include <kv/win32/Time.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int kIdBackground = 1000;
constexpr int kIdCancel = 1001;
constexpr UINT kBitmapBar = 148;
constexpr UINT kBitmapBackground = 149;
constexpr UINT kIconLauncher = 146;
constexpr int kLauncherLineWidth = 300;

}  // namespace

BEGIN_MESSAGE_MAP(CLauncherDlg, CDialog)
ON_WM_QUERYDRAGICON()
ON_WM_LBUTTONDOWN()
ON_BN_CLICKED(kIdCancel, OnCancel)
END_MESSAGE_MAP()

CLauncherDlg::CLauncherDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

// The abort has to come before the endless wait, which could otherwise last as long as the patch.
// The worker uses this dialog through m_pOwner, so it must end before the members go.
CLauncherDlg::~CLauncherDlg() {
    AbortPatch();
    (void)m_Thread.WaitForEnd(INFINITE);
    if (m_hIcon) DestroyIcon(m_hIcon);
}

void CLauncherDlg::LoadLocalVersion() {
    LoadLocalVersionFile(m_LocalVersion);
}

// Covers both kinds of work, download and unpacking; waiting for the worker is left to the caller.
void CLauncherDlg::AbortPatch() {
    m_Downloader.Abort();
    m_Zip.m_bAbort = true;
}

BOOL CLauncherDlg::OnInitDialog() {
    SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOSIZE);
    SetWindowText("Korvane Launcher");
    // The base call runs DoDataExchange, which attaches the button and background controls that
    // InitSkin then places.
    CDialog::OnInitDialog();
    m_nState = kLauncherStateIdle;
    if (!m_hIcon) m_hIcon = LoadIconA(nullptr, MAKEINTRESOURCEA(kIconLauncher));
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    InitSkin();
    DeleteOldRegistryKey();
    (void)SetCurrentDirectoryA(g_szExeDir);
    LoadLocalVersion();
    // Set before Start, because DoPatch gives up at once when it finds no owner.
    m_Thread.m_pOwner = this;
    if (!m_Thread.IsRunning()) (void)m_Thread.Start();
    return TRUE;
}

void CLauncherDlg::InitSkin() {
    m_hBackgroundBitmap.reset(LoadBitmapA(nullptr, MAKEINTRESOURCEA(kBitmapBackground)));
    m_Background.SetBitmap(m_hBackgroundBitmap.get());
    m_Background.MoveWindow(0, 0, 400, 100);

    m_Progress.Create(RECT{17, 72, 322, 85}, this, 0);
    m_Progress.SetBitmap(kBitmapBar);
    m_Progress.SetBkColor(64, 64, 64);

    patcher::MakeSkinStatusLine(m_StatusLine, this, RECT{16, 55, 316, 70}, RGB(204, 204, 204), kLauncherLineWidth);
    patcher::PlaceSkinButton(m_btnCancel, 334, 68, 150, 151, 150);

    MoveWindow(0, 0, 400, 100);
}

void CLauncherDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, kIdCancel, m_btnCancel);
    DDX_Control(pDX, kIdBackground, m_Background);
}

BOOL CLauncherDlg::PreTranslateMessage(MSG* pMsg) {
    // FALSE passes the key on but skips the dialog's own key handling, where Enter would press the
    // default button and Escape would cancel the patch.
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return FALSE;
    return CDialog::PreTranslateMessage(pMsg);
}

LRESULT CLauncherDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The clock ticks for every message; a redraw "when due" happens only at a tick.
    const bool bDue = m_RedrawClock.Tick(timeGetTime());
    (void)patcher::ApplyTransferMessage(message, wParam, m_Transfer, m_Progress);
    // The new state must be in place before the redraw below, which picks its text by state and
    // starts the updater when complete.
    m_nState = LauncherStateAfter(message, m_nState);
    if (message == WM_PATCH_DONE) {
        // The worker has ended its procedure; the redraw below starts the updater, and this
        // message then finds the dialog closed.
        Sleep(kStartPauseMs);
        if (GetSafeHwnd()) (void)PostMessage(WM_START_UPDATER);
    } else if (message == WM_START_UPDATER) {
        StartUpdater();
    }
    const ELauncherRedraw redraw = LauncherRedrawFor(message);
    if (redraw == ELauncherRedraw::Always || (redraw == ELauncherRedraw::WhenDue && bDue)) RedrawStatus();
    return CDialog::WindowProc(message, wParam, lParam);
}

void CLauncherDlg::RedrawStatus() {
    UpdateStatusText();
    patcher::InvalidateMade(m_Progress, FALSE);
}

void CLauncherDlg::UpdateStatusText() {
    const CString strPercent = m_Progress.GetText();
    // Only a failure shows a queued text, one per redraw.
    std::unique_ptr<char[]> queued;
    if (m_nState == kLauncherStateFailed) queued = m_StatusQueue.Take();
    // strPercent and queued own texts whose pointers go into parts, so both must live until
    // FormatLauncherStatus has run.
    CLauncherStatusParts parts;
    parts.nState = m_nState;
    parts.szDone = m_Transfer.GetDoneText();
    parts.szTotal = m_Transfer.GetTotalText();
    parts.szPercent = strPercent.GetString();
    parts.szQueued = queued.get();
    parts.nErrorCode = m_nErrorCode.load();
    parts.szDownloadError = m_Downloader.m_szLastError;
    FormatLauncherStatus(parts, m_szStatus);
    m_StatusLine.SetLineText(0, m_szStatus);
    patcher::InvalidateMade(m_StatusLine, TRUE);
    if (m_nState == kLauncherStateComplete) StartUpdater();
}

void CLauncherDlg::StartUpdater(BOOL) {
    // Both a redraw in the complete state and WM_START_UPDATER lead here. The flag is set before
    // the launch, so later calls return at once and only one updater starts.
    if (m_bUpdaterStarted) return;
    m_bUpdaterStarted = true;
    if (m_nState != kLauncherStateComplete)
        patcher::AbortUntilIdle(m_Downloader, m_Zip, m_Thread, 10,
                                [this] { return m_nState == kLauncherStateComplete; });
    (void)SetCurrentDirectoryA(g_szExeDir);
    // "KVUpdater.exe ", the kept command line (at most 1023) and the terminator. The arguments are
    // split, never given to a shell: whatever they hold reaches the updater as it is.
    char szCommandLine[14 + kExeDirBytes] = {};
    // With the default arguments this gives "KVUpdater.exe 0 0"; snprintf cuts a longer text at
    // the buffer's end.
    std::snprintf(szCommandLine, sizeof szCommandLine, "KVUpdater.exe %s", g_szCmdLine);
    (void)patcher::StartPatchProgram(szCommandLine, g_szExeDir, GetSafeHwnd(), "Korvane Launcher");
    EndDialog(IDOK);
}

void CLauncherDlg::OnCancel() {
    patcher::AbortUntilIdle(m_Downloader, m_Zip, m_Thread, 100);
    EndDialog(IDOK);
}

HCURSOR CLauncherDlg::OnQueryDragIcon() {
    return reinterpret_cast<HCURSOR>(m_hIcon);
}

void CLauncherDlg::OnLButtonDown(UINT nFlags, CPoint point) {
    CDialog::OnLButtonDown(nFlags, point);
    // Reports the click as one on the title bar, so Windows lets the user drag the window by its
    // client area.
    PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
}

// The launcher's procedure for its own dialog. Defined beside the dialog, so every program that
// holds one links it.
bool CPatchThread::DoPatch() {
    if (!m_pOwner) return false;
    // The cast is unchecked, so m_pOwner must point to a CLauncherDlg, as OnInitDialog sets it.
    return RunLauncherProcedure(*static_cast<CLauncherDlg*>(m_pOwner));
}
