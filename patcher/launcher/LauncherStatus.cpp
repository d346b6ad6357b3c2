/*
 * Turns a message of the worker into a state number, a redraw decision and the text of the status
 * line, with nothing kept between calls. LauncherStateAfter and LauncherRedrawFor each switch on
 * the same messages, so a new one has to be added to both or the state changes without a redraw.
 * The resulting state then picks the branch in FormatLauncherStatus, which uses the other parts
 * only where that state needs them.
 */
#include "patcher/launcher/LauncherStatus.h"

#include "patcher/common/PatchErrors.h"
#include "patcher/common/PatchMessages.h"

#include <cstdio>

namespace {

// A null pointer for %s is undefined behaviour in snprintf, so optional texts pass through here
// first.
const char* OrEmpty(const char* sz) {
    return sz ? sz : "";
}

}  // namespace

int LauncherStateAfter(UINT nMessage, int nState) {
    switch (nMessage) {
        case WM_DOWNLOAD_BEGIN:
        case WM_DOWNLOAD_PROGRESS:
        case WM_DOWNLOAD_DONE:
            return kLauncherStateDownload;
        case WM_EXTRACT_BEGIN:
        case WM_EXTRACT_PROGRESS:
        case WM_EXTRACT_DONE:
            return kLauncherStateExtract;
        case WM_PATCH_DELETING:
            return kLauncherStateDeleting;
        case WM_PATCH_DONE:
            return kLauncherStateComplete;
        case WM_PATCH_FAILED:
            return kLauncherStateFailed;
        default:
            return nState;
    }
}

ELauncherRedraw LauncherRedrawFor(UINT nMessage) {
    switch (nMessage) {
        case WM_DOWNLOAD_BEGIN:
        case WM_DOWNLOAD_PROGRESS:
        case WM_EXTRACT_BEGIN:
        case WM_EXTRACT_PROGRESS:
            return ELauncherRedraw::WhenDue;
        // A step's end is forced because its last progress may have been skipped: 700 bytes
        // reported 10 ms after a redraw at 600 would otherwise never show.
        case WM_DOWNLOAD_DONE:
        case WM_EXTRACT_DONE:
        case WM_PATCH_DELETING:
        case WM_PATCH_DONE:
        case WM_PATCH_FAILED:
            return ELauncherRedraw::Always;
        default:
            return ELauncherRedraw::None;
    }
}

void FormatLauncherStatus(const CLauncherStatusParts& parts, char (&szStatus)[kLauncherStatusBytes]) {
    const char* szStep = nullptr;
    switch (parts.nState) {
        case kLauncherStateDeleting:
            (void)std::snprintf(szStatus, sizeof szStatus, "Delete old version files!");
            return;
        case kLauncherStateDownload:
            szStep = "Download";
            break;
        case kLauncherStateExtract:
            szStep = "Extract";
            break;
        case kLauncherStateComplete:
            (void)std::snprintf(szStatus, sizeof szStatus, "Complete!");
            return;
        case kLauncherStateFailed: {
            // Only null means that nothing is queued; an empty queued text still wins over the
            // error code and gives a bare "* ".
            const char* szWhy = parts.szQueued;
            if (!szWhy)
                szWhy = parts.nErrorCode == kPatchConnectFailed || parts.nErrorCode == kPatchDownloadFailed
                            ? OrEmpty(parts.szDownloadError)
                            : GetErrorText(parts.nErrorCode);
            (void)std::snprintf(szStatus, sizeof szStatus, "* %s", szWhy);
            return;
        }
        // Idle and unlisted values such as 4 clear the buffer, so no earlier state's text stays in
        // it.
        default:
            szStatus[0] = '\0';
            return;
    }
    (void)std::snprintf(szStatus, sizeof szStatus, "%s : %s / %s (%s)", szStep, OrEmpty(parts.szDone),
                        OrEmpty(parts.szTotal), OrEmpty(parts.szPercent));
}
