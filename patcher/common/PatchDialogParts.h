#pragma once
// What the two patch dialogs share: the 300 ms redraw clock, the transfer messages that feed the
// bar and the size figures, the layout of picture buttons and status lines, the wait for an idle
// worker and the start of the next program. Each dialog keeps its own states, texts and controls.
#include <kv/base/Win32Types.h>
#include <kv/gdi/Gdi.h>  // COLORREF

#include <functional>

class CBitmapButton;
class CHttpDownloader;
class CPatchThread;
class CSkinProgressCtrl;
class CSkinStatic;
class CTransferStat;
class CWnd;
class CZipReader;

namespace patcher {

// A redraw "when due" happens only at a tick of this clock: at most one every 300 ms.
class CRedrawClock {
public:
    static constexpr DWORD kIntervalMs = 300;
    // True, and the tick moved to dwNow, when 300 ms or more passed since the last tick (unsigned,
    // so right across the 32-bit clock's wrap). Every message of the dialog reads it.
    bool Tick(DWORD dwNow);

private:
    DWORD m_dwTick = 0;
};

// What a transfer message did to the figures.
enum class ETransferMessage {
    None,      // not a transfer message
    Begin,     // WM_DOWNLOAD_BEGIN, WM_EXTRACT_BEGIN: figures restarted with the size wParam
    Progress,  // WM_DOWNLOAD_PROGRESS, WM_EXTRACT_PROGRESS: figures and bar at wParam
    Done,      // WM_DOWNLOAD_DONE, WM_EXTRACT_DONE: the bar complete
};

// Feeds a download or extraction message of the worker to the figures and the bar (sizes are the
// low 32 bits of wParam); the bar is invalidated with erase at a begin.
ETransferMessage ApplyTransferMessage(UINT message, WPARAM wParam, CTransferStat& transfer, CSkinProgressCtrl& bar);

// Invalidates or shows a control only once it has a window: the dialogs work on their members
// without windows as well.
void InvalidateMade(CWnd& wnd, BOOL bErase);
void ShowMade(CWnd& wnd, int nCmdShow);

// Loads the button's three pictures, moves it to x, y and sizes it to its normal picture.
void PlaceSkinButton(CBitmapButton& btn, int x, int y, UINT nNormal, UINT nPressed, UINT nFocused);

// A status panel of one line in rc: "Tohoma" 11, weight 600, in 0,0 to nLineWidth,20, single line.
void MakeSkinStatusLine(CSkinStatic& line, CWnd* pParent, const RECT& rc, COLORREF crText, int nLineWidth);

// Raises the downloader's and the reader's abort flags until the worker is idle or stopWaiting
// says so, sleeping dwStepMs between two looks. Never while the worker waits for the calling thread.
void AbortUntilIdle(CHttpDownloader& downloader, CZipReader& zip, const CPatchThread& thread, DWORD dwStepMs,
                    const std::function<bool()>& stopWaiting = {});

// Starts szCommandLine (split by the system's rules, never by a shell) in szFolder with only the
// standard descriptors, and lets it run. When it cannot start, a message box of hOwner with
// szCaption says why: "ERROR: Cannot find exeute file!" for a missing program, else "ERROR: Cannot
// launch child process (code:N)\n". True when it started.
bool StartPatchProgram(const char* szCommandLine, const char* szFolder, HWND hOwner, const char* szCaption);

}  // namespace patcher
