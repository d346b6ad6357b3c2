// The launcher dialog's status: which state each message of the worker leaves, which messages
// redraw the line, and the line's text for every state and failure.
#include "patcher/common/PatchErrors.h"
#include "patcher/common/PatchMessages.h"
#include "patcher/launcher/LauncherStatus.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Both functions work from the message number alone, plus the state before it, so no dialog or
// window is needed.
TEST(LauncherStatus, EachMessageLeavesItsStateAndRedraw) {
    struct Case {
        UINT nMessage;
        int nState;
        ELauncherRedraw redraw;
    };
    constexpr int kBefore = 4;  // no state of its own: shows what a message leaves unchanged
    // Begin and progress messages redraw only when due; those that end a step, announce the delete
    // or end the run redraw at once. The last four rows neither change the state nor redraw,
    // WM_PAINT standing for a message that is not the worker's.
    const Case cases[] = {
        {WM_DOWNLOAD_BEGIN, kLauncherStateDownload, ELauncherRedraw::WhenDue},
        {WM_DOWNLOAD_PROGRESS, kLauncherStateDownload, ELauncherRedraw::WhenDue},
        {WM_DOWNLOAD_DONE, kLauncherStateDownload, ELauncherRedraw::Always},
        {WM_EXTRACT_BEGIN, kLauncherStateExtract, ELauncherRedraw::WhenDue},
        {WM_EXTRACT_PROGRESS, kLauncherStateExtract, ELauncherRedraw::WhenDue},
        {WM_EXTRACT_DONE, kLauncherStateExtract, ELauncherRedraw::Always},
        {WM_PATCH_DELETING, kLauncherStateDeleting, ELauncherRedraw::Always},
        {WM_PATCH_DONE, kLauncherStateComplete, ELauncherRedraw::Always},
        {WM_PATCH_FAILED, kLauncherStateFailed, ELauncherRedraw::Always},
        {WM_START_UPDATER, kBefore, ELauncherRedraw::None},
        {WM_DOWNLOAD_ABORT, kBefore, ELauncherRedraw::None},
        {WM_START_CLIENT, kBefore, ELauncherRedraw::None},
        {WM_PAINT, kBefore, ELauncherRedraw::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nMessage);
        EXPECT_EQ(LauncherStateAfter(c.nMessage, kBefore), c.nState);
        EXPECT_EQ(LauncherRedrawFor(c.nMessage), c.redraw);
    }
}

// A failure line prefers the text handed over. Without one the code decides: download and connect
// failures show the connection's reason, or nothing after "* " if there is none, while archive and
// write failures have fixed sentences and ignore the reason.
TEST(LauncherStatus, TheLineReadsByStateAndFailure) {
    struct Case {
        CLauncherStatusParts parts;
        const char* szText;
    };
    // The amounts and the percentage arrive as finished text and are only inserted. They are also
    // passed in states that must not show them.
    const char* kDone = "120.00 KB";
    const char* kTotal = "310.00 KB";
    const char* kPercent = "38%";
    const char* kWhy = "The server's certificate is not trusted";
    // The idle row has a text, a code and a reason and still reads empty. Missing amounts leave
    // gaps, as in "Extract :  /  ()", and do not fail.
    const Case cases[] = {
        {{kLauncherStateIdle, kDone, kTotal, kPercent, "queued", 5100, kWhy}, ""},
        {{kLauncherStateDeleting, kDone, kTotal, kPercent, nullptr, 0, nullptr}, "Delete old version files!"},
        {{kLauncherStateDownload, kDone, kTotal, kPercent, nullptr, 0, nullptr},
         "Download : 120.00 KB / 310.00 KB (38%)"},
        {{kLauncherStateExtract, "1.00 KB", "2.00 KB", "50%", nullptr, 0, nullptr},
         "Extract : 1.00 KB / 2.00 KB (50%)"},
        {{kLauncherStateExtract, nullptr, nullptr, nullptr, nullptr, 0, nullptr}, "Extract :  /  ()"},
        {{kLauncherStateComplete, kDone, kTotal, kPercent, nullptr, 0, nullptr}, "Complete!"},
        {{kLauncherStateFailed, kDone, kTotal, kPercent, "Cannot delete a folder [Data] !", kPatchWriteFailed, kWhy},
         "* Cannot delete a folder [Data] !"},
        {{kLauncherStateFailed, nullptr, nullptr, nullptr, nullptr, kPatchDownloadFailed, kWhy},
         "* The server's certificate is not trusted"},
        {{kLauncherStateFailed, nullptr, nullptr, nullptr, nullptr, kPatchConnectFailed, kWhy},
         "* The server's certificate is not trusted"},
        {{kLauncherStateFailed, nullptr, nullptr, nullptr, nullptr, kPatchDownloadFailed, nullptr}, "* "},
        {{kLauncherStateFailed, nullptr, nullptr, nullptr, nullptr, kPatchArchiveFailed, kWhy},
         "* Cannot extract a target file!"},
        {{kLauncherStateFailed, nullptr, nullptr, nullptr, nullptr, kPatchWriteFailed, kWhy},
         "* Cannot write to a target file!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szText);
        char sz[kLauncherStatusBytes];
        // Filled with a visible letter, so a formatter that left the buffer alone or did not end
        // the text would be noticed, above all in the idle row, which expects an empty line.
        std::memset(sz, 'x', sizeof sz);
        FormatLauncherStatus(c.parts, sz);
        EXPECT_STREQ(sz, c.szText);
    }
}

TEST(LauncherStatus, ALongFailureIsCutToTheLine) {
    // Longer than the line buffer, so the text cannot fit.
    const std::string longWhy(3000, 'w');
    char sz[kLauncherStatusBytes];
    FormatLauncherStatus({kLauncherStateFailed, nullptr, nullptr, nullptr, longWhy.c_str(), 5200, nullptr}, sz);
    // The text fills the buffer up to its last byte, which holds the terminator. The "* " in front
    // survives, as the cut is made at the end.
    EXPECT_EQ(std::strlen(sz), kLauncherStatusBytes - 1);
    EXPECT_EQ(std::string(sz, 2), "* ");
}

}  // namespace
