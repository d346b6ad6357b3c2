/*
 * Shows a patch run on screen while a worker thread carries it out. OnInitDialog builds the skin
 * and starts m_Thread, whose DoPatch hands this dialog to RunUpdaterProcedure; progress comes back
 * as window messages. WindowProc turns them into m_nState and m_Transfer, and UpdateStatusText
 * writes the lines from these, the atomic counters and m_StatusQueue. OnExit, OnCancel and
 * StartClient first stop the worker through WaitForIdleWorker, because it works on members of this
 * object, and the destructor waits for it once more.
 */
#include "patcher/updater/UpdaterDlg.h"

#include "patcher/common/ExeDirectory.h"
#include "patcher/common/PatchDialogParts.h"
#include "patcher/common/PatchMessages.h"
#include "patcher/common/PatchSteps.h"
#include "patcher/common/PatchText.h"
#include "patcher/updater/UpdaterPatch.h"

#include <kv/fs/CurrentDir.h>
#include <kv/mss/SndPlaySound.h>
#include <kv/res/Resource.h>
#include <kv/win32/Handle.h>
#include <kv/win32/Input.h>
#include <kv/win32/Time.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

constexpr int kIdBackground = 1000;
constexpr int kIdExit = 1001;
constexpr int kIdStop = 1002;
constexpr int kIdStart = 1003;
constexpr int kIdMin = 1004;
constexpr int kIdBgm = 1005;
constexpr UINT kBitmapBackground = 148;
constexpr UINT kBitmapBar = 159;
constexpr UINT kIconUpdater = 142;
constexpr UINT kWaveHover = 145;
// Matches the status line rectangles in InitSkin, which run from 20 to 470.
constexpr int kUpdaterLineWidth = 450;

}  // namespace

using patcher::InvalidateMade;
using patcher::ShowMade;

// Stop and Exit share one handler, so stopping the patch also closes the dialog.
BEGIN_MESSAGE_MAP(CUpdaterDlg, CDialog)
ON_WM_QUERYDRAGICON()
ON_WM_LBUTTONDOWN()
ON_BN_CLICKED(kIdExit, OnExit)
ON_BN_CLICKED(kIdStop, OnExit)
ON_BN_CLICKED(kIdMin, OnMinimize)
ON_BN_CLICKED(kIdStart, OnStart)
ON_WM_SETCURSOR()
ON_BN_CLICKED(kIdBgm, OnBgm)
END_MESSAGE_MAP()

CUpdaterDlg::CUpdaterDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

CUpdaterDlg::~CUpdaterDlg() {
    // The flags go up before the wait, which has no time limit: otherwise closing would last as
    // long as the rest of the run.
    AbortPatch();
    (void)m_Thread.WaitForEnd(INFINITE);
    if (m_hIcon) DestroyIcon(m_hIcon);
}

// nPart counts only for kDownloading; the other states with words have one text each. The callers
// below build strings from the result without a null check, so they must keep to states with words
// and to parts 0 to 6.
const char* CUpdaterDlg::GetStateText(int nState, int nPart) {
    static constexpr const char* kDownloadWords[] = {
        "* Downloading ", "- Now ", " Total ", " [speed:", " time left:", "- Progressing [Now ", "Total "};
    switch (nState) {
        case kDownloading:
            return nPart >= 0 && nPart < 7 ? kDownloadWords[nPart] : nullptr;
        case kDeleting:
            return "* Deleting prev client ";
        case kExtracting:
            return "* Extracting files ";
        case kChecking:
            return "* Checking files ";
        case kCompleted:
            return "* Completed ";
        case kFailed:
            return "* ERROR! ";
        default:
            return nullptr;
    }
}

BOOL CUpdaterDlg::OnInitDialog() {
    SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOSIZE);
    SetWindowText("Korvane Updater");
    // This runs DoDataExchange, which ties the button and background members to their controls.
    // InitSkin places those controls, so it has to come later.
    CDialog::OnInitDialog();
    if (!m_hIcon) m_hIcon = LoadIconA(nullptr, MAKEINTRESOURCEA(kIconUpdater));
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    m_nState = kIdle;
    m_nErrorCode = kPatchComplete;
    m_nArchiveCount = 0;
    m_nArchiveIndex = 0;
    InitSkin();
    LoadLocalVersion();
    Sleep(250);
    // The owner must be set before the thread starts, because DoPatch gives up when it is null.
    // The state, counters and local version are also filled in by now, so the worker never sees
    // them half prepared.
    m_Thread.m_pOwner = this;
    if (!m_Thread.IsRunning()) (void)m_Thread.Start();
    return TRUE;
}

void CUpdaterDlg::InitSkin() {
    // The member keeps the bitmap for as long as the background control shows it.
    m_hBackgroundBitmap.reset(LoadBitmapA(nullptr, MAKEINTRESOURCEA(kBitmapBackground)));
    m_Background.SetBitmap(m_hBackgroundBitmap.get());
    m_Background.MoveWindow(0, 0, 500, 367);

    m_Progress.Create(RECT{60, 300, 475, 315}, this, 0);
    m_Progress.SetBitmap(kBitmapBar);
    m_Progress.SetBkColor(64, 64, 64);

    patcher::MakeSkinStatusLine(m_Line1, this, RECT{20, 230, 470, 245}, RGB(204, 204, 204),
                                kUpdaterLineWidth);
    patcher::MakeSkinStatusLine(m_Line2, this, RECT{20, 255, 470, 270}, RGB(204, 204, 204),
                                kUpdaterLineWidth);
    patcher::MakeSkinStatusLine(m_Line3, this, RECT{20, 270, 470, 285}, RGB(204, 204, 108),
                                kUpdaterLineWidth);

    patcher::PlaceSkinButton(m_btnExit, 478, 7, 152, 151, 151);
    patcher::PlaceSkinButton(m_btnMin, 458, 7, 155, 156, 156);
    patcher::PlaceSkinButton(m_btnBgm, 371, 8, 153, 154, 153);
    patcher::PlaceSkinButton(m_btnStop, 434, 336, 150, 149, 149);
    // Start lies exactly on top of Stop and is hidden at first; WM_PATCH_DONE swaps the two.
    patcher::PlaceSkinButton(m_btnStart, 434, 336, 157, 158, 158);
    m_btnStart.ShowWindow(SW_HIDE);

    MoveWindow(0, 0, 500, 367);
}

void CUpdaterDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, kIdStop, m_btnStop);
    DDX_Control(pDX, kIdStart, m_btnStart);
    DDX_Control(pDX, kIdMin, m_btnMin);
    DDX_Control(pDX, kIdExit, m_btnExit);
    DDX_Control(pDX, kIdBgm, m_btnBgm);
    DDX_Control(pDX, kIdBackground, m_Background);
}

BOOL CUpdaterDlg::PreTranslateMessage(MSG* pMsg) {
    // FALSE lets the key go on as an ordinary message but skips the dialog's own key handling,
    // which would turn Enter into the default button and Escape into OnCancel.
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return FALSE;
    return CDialog::PreTranslateMessage(pMsg);
}

LRESULT CUpdaterDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The clock ticks for every message; a redraw "when due" happens only at a tick.
    const bool bDue = m_RedrawClock.Tick(timeGetTime());
    bool bRedraw = false;
    // This first switch takes in the transfer figures and decides how urgent a redraw is. Begin
    // and progress wait for the clock, so a fast transfer cannot flood the window with repaints,
    // while the end of a transfer is drawn at once so that its final figures show.
    switch (patcher::ApplyTransferMessage(message, wParam, m_Transfer, m_Progress)) {
        case patcher::ETransferMessage::Begin:
        case patcher::ETransferMessage::Progress:
            bRedraw = bDue;
            break;
        case patcher::ETransferMessage::Done:
            bRedraw = true;
            break;
        case patcher::ETransferMessage::None:
            break;
    }
    // The state is set even when no redraw is due, so the next redraw, whatever causes it, finds
    // the right words.
    switch (message) {
        case WM_DOWNLOAD_BEGIN:
        case WM_DOWNLOAD_PROGRESS:
        case WM_DOWNLOAD_DONE:
            m_nState = kDownloading;
            break;
        case WM_EXTRACT_BEGIN:
        case WM_EXTRACT_PROGRESS:
        case WM_EXTRACT_DONE:
            m_nState = kExtracting;
            break;
        case WM_PATCH_DELETING:
            m_nState = kDeleting;
            bRedraw = true;
            break;
        case WM_PATCH_DONE:
            m_nState = kCompleted;
            ShowMade(m_btnStart, SW_SHOWNORMAL);
            ShowMade(m_btnStop, SW_HIDE);
            bRedraw = true;
            break;
        case WM_PATCH_FAILED:
            m_nState = kFailed;
            bRedraw = true;
            break;
        case WM_START_CLIENT:  // nothing posts it; kept for a caller that would
            StartClient();
            bRedraw = bDue;
            break;
        default:
            break;
    }
    // Comes after both switches, so the text is made from the new state and figures.
    if (bRedraw) RedrawStatus();
    return CDialog::WindowProc(message, wParam, lParam);
}

void CUpdaterDlg::RedrawStatus() {
    UpdateStatusText();
    InvalidateMade(m_Progress, FALSE);
}

void CUpdaterDlg::UpdateStatusText() {
    // Line 2 in states 3 and 6 shows the next queued text; without one it stays as it is.
    bool bLine2Changed = true;
    std::string line;
    const auto setLine = [](char(&szLine)[kLineSize], const std::string& text) {
        patcher::CopyPatchTextWhole(szLine, text.c_str());
    };
    const auto takeQueued = [&]() {
        std::unique_ptr<char[]> text = m_StatusQueue.Take();
        if (!text) {
            bLine2Changed = false;
            return;
        }
        setLine(m_szLine2, std::string("- ") + text.get());
    };
    switch (m_nState) {
        case kIdle:
            m_szLine1[0] = m_szLine2[0] = m_szLine3[0] = '\0';
            break;
        case kDeleting:
            setLine(m_szLine1, "Delete old version files!");
            break;
        case kDownloading: {
            setLine(m_szLine1, std::string(GetStateText(kDownloading, 0)) + "[" +
                                   m_Progress.GetText().GetString() + "]");
            // Before the first bytes arrive there is no speed yet: it reads as nothing moving.
            const char* szSpeed = m_Transfer.m_szSpeed[0] ? m_Transfer.m_szSpeed : "0.00 B/s";
            // With D done, T in total, L left and no speed yet, this reads: - Now D / Total T
            // [speed:0.00 B/s, time left:L]
            line = std::string(GetStateText(kDownloading, 1)) + m_Transfer.GetDoneText() + " /" +
                   GetStateText(kDownloading, 2) + m_Transfer.GetTotalText() + GetStateText(kDownloading, 3) +
                   szSpeed + "," + GetStateText(kDownloading, 4) + m_Transfer.GetTimeLeftText() + "]";
            setLine(m_szLine2, line);
            char szProgress[96];
            // The second of three archives gives: - Progressing [Now 2 / Total 3]. The worker
            // changes both counters while this thread reads them, hence the atomic loads.
            std::snprintf(szProgress, sizeof szProgress, "%s%d / %s%d]", GetStateText(kDownloading, 5),
                          m_nArchiveIndex.load(), GetStateText(kDownloading, 6), m_nArchiveCount.load());
            setLine(m_szLine3, szProgress);
            break;
        }
        case kExtracting:
            setLine(m_szLine1,
                    std::string(GetStateText(kExtracting, 0)) + "[" + m_Progress.GetText().GetString() + "]");
            takeQueued();
            break;
        case kCompleted:
            setLine(m_szLine1, GetStateText(kCompleted, 0));
            m_szLine2[0] = m_szLine3[0] = '\0';
            break;
        case kFailed: {
            // Read once, so that the test and the sentence chosen below use the same code even if
            // the worker stores another in between.
            const int nCode = m_nErrorCode.load();
            // The downloader's own words say more than the code's sentence.
            if (nCode == kPatchDownloadFailed || nCode == kPatchConnectFailed)
                setLine(m_szLine1, m_Downloader.m_szLastError);
            else
                setLine(m_szLine1, GetErrorText(nCode));
            takeQueued();
            m_szLine3[0] = '\0';
            break;
        }
        default:
            break;
    }
    m_Line1.SetLineText(0, m_szLine1);
    InvalidateMade(m_Line1, TRUE);
    m_Line3.SetLineText(0, m_szLine3);
    InvalidateMade(m_Line3, TRUE);
    InvalidateMade(m_Progress, TRUE);
    if (bLine2Changed) {
        m_Line2.SetLineText(0, m_szLine2);
        InvalidateMade(m_Line2, TRUE);
    }
}

void CUpdaterDlg::WaitForIdleWorker() {
    patcher::AbortUntilIdle(m_Downloader, m_Zip, m_Thread, 10);
}

void CUpdaterDlg::OnCancel() {
    WaitForIdleWorker();
    CDialog::OnCancel();
}

HCURSOR CUpdaterDlg::OnQueryDragIcon() {
    return reinterpret_cast<HCURSOR>(m_hIcon);
}

void CUpdaterDlg::OnLButtonDown(UINT nFlags, CPoint point) {
    CDialog::OnLButtonDown(nFlags, point);
    // Passes a press inside the window off as one on the title bar, so that the system's own
    // window move begins and the player can drag the dialog by its body.
    PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
}

void CUpdaterDlg::OnExit() {
    WaitForIdleWorker();
    OnOK();
}

void CUpdaterDlg::StartClient(BOOL) {
    // Has to come before the launch, so that the client does not start while the worker is still
    // changing the installation.
    WaitForIdleWorker();
    (void)SetCurrentDirectoryA(g_szExeDir);
    // The program's 19 characters, the kept command line (at most 1023) and the terminator. The
    // arguments are split, never given to a shell: whatever they hold reaches the client as it is.
    char szCommandLine[19 + kExeDirBytes] = {};
    std::snprintf(szCommandLine, sizeof szCommandLine, "System\\Korvane.exe %s", g_szCmdLine);
    (void)patcher::StartPatchProgram(szCommandLine, g_szExeDir, GetSafeHwnd(), "Korvane Updater");
    EndDialog(IDOK);
}

bool CUpdaterDlg::PlayWaveResource(LPCSTR lpszName, LPCSTR lpszType) {
    const HRSRC hInfo = FindResourceA(nullptr, lpszName, lpszType);
    if (!hInfo) return false;
    const HGLOBAL hData = LoadResource(nullptr, hInfo);
    // The pointer is not freed: resource memory stays valid while the module is loaded.
    const LPVOID pWave = hData ? LockResource(hData) : nullptr;
    if (!pWave) return false;
    return sndPlaySoundA(static_cast<LPCSTR>(pWave), SND_MEMORY) != FALSE;
}

void CUpdaterDlg::UpdateHoverButtons(int nId) {
    struct HoverButton {
        int nId;
        CBitmapButton& btn;
        bool& bHover;
        UINT nHover[3];  // normal, pressed, focused while the cursor is on it
        UINT nRest[3];
        BOOL bErase;
    };
    // The hover row is the rest row with its two pictures swapped: Exit rests on 152 and shows 151
    // under the cursor. The references let one loop change the real buttons and flags. The music
    // button has no row, so the cursor over it counts as being off the buttons.
    HoverButton buttons[] = {
        {kIdExit, m_btnExit, m_bHoverExit, {151, 152, 151}, {152, 151, 152}, FALSE},
        {kIdStop, m_btnStop, m_bHoverStop, {149, 150, 149}, {150, 149, 150}, FALSE},
        {kIdStart, m_btnStart, m_bHoverStart, {158, 157, 158}, {157, 158, 157}, TRUE},
        {kIdMin, m_btnMin, m_bHoverMin, {156, 155, 156}, {155, 156, 155}, FALSE},
    };
    // Cursor messages keep coming while the mouse moves over a button. The flag lets only the
    // first one through; without it each move would play the sound and load the pictures again.
    for (HoverButton& b : buttons) {
        if (b.nId != nId) continue;
        if (b.bHover) return;  // still on it
        // The start button counts only while it shows.
        if (b.nId == kIdStart && !(b.btn.GetSafeHwnd() && b.btn.IsWindowVisible())) return;
        b.bHover = true;
        (void)PlayWaveResource(MAKEINTRESOURCEA(kWaveHover), "WAVE");
        if (b.btn.GetSafeHwnd()) {
            b.btn.LoadBitmaps(b.nHover[0], b.nHover[1], b.nHover[2]);
            b.btn.Invalidate(b.bErase);
        }
        return;
    }
    // Any other control, the background included: every button at rest. Moving from one button
    // straight onto another leaves both in their hover looks until the cursor crosses the rest.
    for (HoverButton& b : buttons) {
        b.bHover = false;
        // Without a window only the flag is cleared.
        if (b.btn.GetSafeHwnd()) {
            b.btn.LoadBitmaps(b.nRest[0], b.nRest[1], b.nRest[2]);
            b.btn.Invalidate(FALSE);
        }
    }
}

BOOL CUpdaterDlg::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
    // The dialog gets this message for its child controls too, with pWnd naming the one under the
    // cursor. Id 0 stands for no window; it matches no row and so puts the buttons at rest.
    UpdateHoverButtons(pWnd ? pWnd->GetDlgCtrlID() : 0);
    return CDialog::OnSetCursor(pWnd, nHitTest, message);
}

void CUpdaterDlg::OnStart() {
    StartClient();
}

void CUpdaterDlg::OnMinimize() {
    ShowWindow(SW_SHOWMINIMIZED);
}

void CUpdaterDlg::OnBgm() {}

void CUpdaterDlg::LoadLocalVersion() {
    LoadLocalVersionFile(m_LocalVersion);
}

void CUpdaterDlg::AbortPatch() {
    // Both flags are raised because either step may be running. This only asks and returns at
    // once; callers that need the worker gone must wait for it themselves.
    m_Downloader.Abort();
    m_Zip.m_bAbort = true;
}

// The updater's procedure for its own dialog. Defined beside the dialog, so every program that
// holds one links it.
bool CPatchThread::DoPatch() {
    if (!m_pOwner) return false;
    // The cast is unchecked, so whoever sets m_pOwner must give it a CUpdaterDlg, as OnInitDialog
    // does.
    return RunUpdaterProcedure(*static_cast<CUpdaterDlg*>(m_pOwner));
}
