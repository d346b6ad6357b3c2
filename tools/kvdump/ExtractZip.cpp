/*
 * Unpacks an archive into a folder and prints the progress messages that the extraction sends to a
 * window. The window exists only to own a message queue: ExtractFile posts to it, and
 * PrintExtractMessages empties it after each entry on the same thread. The window must therefore
 * exist before the first entry and outlive the last one. Refused entries are counted and skipped,
 * whereas an exception ends the archive.
 */
#include "tools/kvdump/ExtractZip.h"

#include "patcher/common/PatchMessages.h"
#include "patcher/common/ZipException.h"
#include "patcher/common/ZipExtractPaths.h"
#include "patcher/common/ZipReader.h"

#include <kv/fs/Path.h>
#include <kv/win32/Message.h>
#include <kv/win32/Window.h>

#include <stdlib.h>

#include <string>

namespace kvdump {

namespace {

constexpr const char* kExtractWindowClass = "KvDumpExtractWindow";

// The extraction's messages are taken from the queue and never dispatched, so this procedure needs
// only the default handling.
LRESULT ExtractWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hWnd, uMsg, wParam, lParam);
}

std::string ExtractToolPath(const char* szPath) {
    return szPath[0] == '/' ? platform::fs::NativeToWindows(szPath) : std::string(szPath);
}

// Prints what the extraction of one entry posted to the window.
void PrintExtractMessages(HWND hWnd, FILE* pOut) {
    MSG msg;
    // Holds the size from the latest begin message, since a progress message carries only the
    // bytes written. After a begin of 150000, a progress of 65535 prints as "65535 / 150000". It
    // starts at 0 again on each call.
    WPARAM nSize = 0;
    // PM_REMOVE empties the queue without waiting, so the next entry's lines cannot include
    // messages from this one.
    while (PeekMessageA(&msg, hWnd, 0, 0, PM_REMOVE)) {
        switch (msg.message) {
            case WM_EXTRACT_BEGIN:
                nSize = msg.wParam;
                std::fprintf(pOut, "  begin %lu bytes\n", static_cast<unsigned long>(msg.wParam));
                break;
            case WM_EXTRACT_PROGRESS:
                std::fprintf(pOut, "  progress %lu / %lu bytes\n", static_cast<unsigned long>(msg.wParam),
                             static_cast<unsigned long>(nSize));
                break;
            case WM_EXTRACT_DONE:
                std::fprintf(pOut, "  done\n");
                break;
            case WM_EXTRACT_ABORT:
                std::fprintf(pOut, "  abort\n");
                break;
            default:
                break;  // the window's own messages
        }
    }
}

}  // namespace

int ExtractZip(const char* szPath, const char* szDirectory, FILE* pOut) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);  // a window nobody sees, only for its queue
    // The instance handle stays null here, and null is also given when the window is created and
    // when the class is unregistered.
    WNDCLASSA wc{};
    wc.lpfnWndProc = &ExtractWindowProc;
    wc.lpszClassName = kExtractWindowClass;
    (void)RegisterClassA(&wc);
    const HWND hWnd = CreateWindowExA(0, kExtractWindowClass, "kvdump", WS_POPUP, 0, 0, 8, 8, nullptr, nullptr,
                                      nullptr, nullptr);
    if (!hWnd) {
        std::fprintf(pOut, "no window for the extraction's messages\n");
        return 1;
    }
    const std::string path = ExtractToolPath(szPath);
    const std::string directory = ExtractToolPath(szDirectory);
    int nFaults = 0;
    CZipReader reader;
    // The target folder is made first; when that fails the archive is not opened, but the cleanup
    // at the end still runs.
    if (!ForceDirectories(directory.c_str())) {
        std::fprintf(pOut, "%s: the folder cannot be made\n", szDirectory);
        ++nFaults;
    } else {
        try {
            (void)reader.Open(path.c_str(), 0, 0);
            std::fprintf(pOut, "archive %s: %d entries into %s\n", szPath, reader.GetCount(), szDirectory);
            for (int i = 0; i < reader.GetCount(); ++i) {
                const bool bDone = reader.ExtractFile(static_cast<uint16_t>(i), directory.c_str(), hWnd, true,
                                                      nullptr, 65535);
                std::fprintf(pOut, "#%d %s\n", i, reader.m_szCurrentFile);
                PrintExtractMessages(hWnd, pOut);
                std::fprintf(pOut, "  %s\n", bDone ? "extracted" : "refused or failed");
                if (!bDone) ++nFaults;
            }
        } catch (CZipException* e) {
            // Messages posted before the throw are still queued, so they are printed ahead of the
            // exception they led up to.
            PrintExtractMessages(hWnd, pOut);
            std::fprintf(pOut, "  CZipException: code %d\n", ZipErrorCodeOfCause(e->m_iCause));
            e->Delete();
            ++nFaults;
        } catch (CFileException* e) {
            PrintExtractMessages(hWnd, pOut);
            char szText[512];
            e->GetErrorMessage(szText, sizeof szText);
            std::fprintf(pOut, "  CFileException: cause %d, error %d (%s)\n", e->m_cause,
                         static_cast<int>(e->m_lOsError), szText);
            e->Delete();
            ++nFaults;
        }
    }
    reader.Close();
    // The window goes first, because a class cannot be unregistered while a window of it exists.
    DestroyWindow(hWnd);
    UnregisterClassA(kExtractWindowClass, nullptr);
    return nFaults == 0 ? 0 : 1;
}

}  // namespace kvdump
