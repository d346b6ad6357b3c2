/*
 * Turns the worker's posted messages into the bar and size figures, places the picture controls,
 * stops the worker and starts the next program. A begin message restarts the figures and sets the
 * bar's range; later progress messages move both within that range, and a done message completes
 * the bar. Downloads and extractions share the same figures and bar, so each begin replaces what
 * the previous transfer left.
 */
#include "patcher/common/PatchDialogParts.h"

#include "patcher/common/HttpDownloader.h"
#include "patcher/common/PatchMessages.h"
#include "patcher/common/PatchThread.h"
#include "patcher/common/SkinProgressCtrl.h"
#include "patcher/common/SkinStatic.h"
#include "patcher/common/TransferStat.h"
#include "patcher/common/ZipReader.h"

#include <kv/base/LastError.h>
#include <kv/mfc/BitmapButton.h>
#include <kv/win32/Handle.h>
#include <kv/win32/MessageBox.h>
#include <kv/win32/Process.h>
#include <kv/win32/Time.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace patcher {

bool CRedrawClock::Tick(DWORD dwNow) {
    // With the last tick at 0xFFFFFF00 and dwNow at 0x64 the difference is 0x164, 356 ms, so a
    // tick is due. A refused call leaves m_dwTick alone, so frequent calls cannot push the next
    // tick back.
    if (dwNow - m_dwTick < kIntervalMs) return false;
    m_dwTick = dwNow;
    return true;
}

ETransferMessage ApplyTransferMessage(UINT message, WPARAM wParam, CTransferStat& transfer, CSkinProgressCtrl& bar) {
    // Going through uint32_t keeps sizes from 2^31 up positive: 0x80000000 becomes 2147483648.
    const auto nValue = static_cast<int64_t>(static_cast<uint32_t>(wParam));
    switch (message) {
        case WM_DOWNLOAD_BEGIN:
        case WM_EXTRACT_BEGIN:
            transfer.Reset();
            transfer.Begin(nValue);
            bar.SetRange(0, nValue);
            InvalidateMade(bar, TRUE);
            return ETransferMessage::Begin;
        case WM_DOWNLOAD_PROGRESS:
        case WM_EXTRACT_PROGRESS:
            transfer.Update(nValue);
            bar.SetPos(nValue);
            return ETransferMessage::Progress;
        case WM_DOWNLOAD_DONE:
        case WM_EXTRACT_DONE:
            bar.SetComplete();
            return ETransferMessage::Done;
        default:
            return ETransferMessage::None;
    }
}

void InvalidateMade(CWnd& wnd, BOOL bErase) {
    if (wnd.GetSafeHwnd()) wnd.Invalidate(bErase);
}

void ShowMade(CWnd& wnd, int nCmdShow) {
    if (wnd.GetSafeHwnd()) wnd.ShowWindow(nCmdShow);
}

void PlaceSkinButton(CBitmapButton& btn, int x, int y, UINT nNormal, UINT nPressed, UINT nFocused) {
    btn.LoadBitmaps(nNormal, nPressed, nFocused);
    btn.SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // Takes its size from the loaded normal picture, so LoadBitmaps has to come first; the zero
    // sizes above are ignored under SWP_NOSIZE.
    btn.SizeToContent();
}

void MakeSkinStatusLine(CSkinStatic& line, CWnd* pParent, const RECT& rc, COLORREF crText, int nLineWidth) {
    line.Create(rc, pParent, 0);
    line.AddLine("Tohoma", 11, 600, crText, RECT{0, 0, nLineWidth, 20}, DT_SINGLELINE);
}

void AbortUntilIdle(CHttpDownloader& downloader, CZipReader& zip, const CPatchThread& thread, DWORD dwStepMs,
                    const std::function<bool()>& stopWaiting) {
    for (;;) {
        // Repeated on every pass: Abort closes only the session live at that moment, so one opened
        // later is caught by a later pass.
        downloader.Abort();
        zip.m_bAbort = true;
        // An empty stopWaiting is tested first, because calling an empty std::function throws.
        if (thread.m_bIdle || (stopWaiting && stopWaiting())) return;
        Sleep(dwStepMs);
    }
}

bool StartPatchProgram(const char* szCommandLine, const char* szFolder, HWND hOwner, const char* szCaption) {
    // CreateProcessA may write into the line it is given: a copy of its own.
    std::vector<char> line(szCommandLine, szCommandLine + std::char_traits<char>::length(szCommandLine) + 1);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW | STARTF_FORCEONFEEDBACK;
    si.wShowWindow = SW_SHOW;
    PROCESS_INFORMATION pi{};
    if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, szFolder, &si, &pi)) {
        CloseHandle(pi.hProcess);  // nothing waits for the program
        return true;
    }
    // Read before any other call can overwrite the thread's last error.
    const DWORD dwError = GetLastError();
    char szText[96];
    if (dwError == ERROR_FILE_NOT_FOUND)
        std::snprintf(szText, sizeof szText, "ERROR: Cannot find exeute file!");
    else
        std::snprintf(szText, sizeof szText, "ERROR: Cannot launch child process (code:%u)\n", dwError);
    MessageBoxA(hOwner, szText, szCaption, MB_OK);
    return false;
}

}  // namespace patcher
