#pragma once
// What the launcher's dialog shows: the status state a message of the worker leaves, whether that
// message redraws the status line, and the status line's text for a state.
#include <kv/base/Win32Types.h>

#include <cstddef>

enum ELauncherState : int {
    kLauncherStateIdle = 0,
    kLauncherStateDeleting = 1,
    kLauncherStateDownload = 2,
    kLauncherStateExtract = 3,
    kLauncherStateComplete = 5,
    kLauncherStateFailed = 6,
};

enum class ELauncherRedraw {
    None,     // not a status message
    WhenDue,  // progress: only when the redraw clock says so
    Always,
};

// The state after nMessage; nState itself for a message that leaves it.
[[nodiscard]] int LauncherStateAfter(UINT nMessage, int nState);
[[nodiscard]] ELauncherRedraw LauncherRedrawFor(UINT nMessage);

// What the status text of a state is made of. Null texts count as empty.
struct CLauncherStatusParts {
    int nState = kLauncherStateIdle;
    const char* szDone = nullptr;      // the transfer's done and total sizes ("120.00 KB")
    const char* szTotal = nullptr;
    const char* szPercent = nullptr;   // the bar's percentage ("38%")
    const char* szQueued = nullptr;    // the next failure message off the queue, when one waits
    int nErrorCode = 0;
    const char* szDownloadError = nullptr;  // the downloader's own wording of its failure
};

constexpr std::size_t kLauncherStatusBytes = 1024;

// Writes the status line's text into szStatus, cut to fit: empty, "Delete old version files!",
// "Download : <done> / <total> (<percent>)", "Extract : ...", "Complete!", or "* " and the failure:
// the queued message, else for 5000 and 5100 the downloader's wording, else the code's sentence.
void FormatLauncherStatus(const CLauncherStatusParts& parts, char (&szStatus)[kLauncherStatusBytes]);
