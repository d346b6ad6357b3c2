// The updater dialog's status: the worker's messages fed straight into WindowProc on a dialog
// without a window, the clock driven by hand. Each case checks the state and the three lines the
// player would read.
#include "patcher/common/PatchErrors.h"
#include "patcher/common/PatchMessages.h"
#include "patcher/updater/UpdaterDlg.h"

#include <kv/mss/SndPlaySound.h>
#include <kv/testing/FakeClock.h>
#include <kv/win32/Input.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::testing::FakeClock;

// Well past the redraw clock's first tick (0), so the first message of a case is due.
constexpr uint64_t kStatusStartMs = 100000;

struct StatusLines {
    int nState;
    std::string line1, line2, line3;
};

StatusLines ReadStatus(const CUpdaterDlg& dlg) {
    return {dlg.m_nState, dlg.m_szLine1, dlg.m_szLine2, dlg.m_szLine3};
}

void Feed(CUpdaterDlg& dlg, UINT message, WPARAM wParam = 0) {
    dlg.WindowProc(message, wParam, 0);
}

struct StatusRow {
    const char* name;
    std::vector<std::pair<UINT, WPARAM>> messages;  // each 400 ms after the one before
    int nErrorCode;
    std::vector<const char*> queued;
    StatusLines expected;
};

TEST(UpdaterStatus, EachWorkerMessageSetsTheStateAndTheLines) {
    const std::vector<StatusRow> rows = {
        {"download begins",
         {{WM_DOWNLOAD_BEGIN, 2048}},
         kPatchComplete,
         {},
         {2, "* Downloading [0%]", "- Now 0.00 B / Total 2.00 KB [speed:0.00 B/s, time left:-- sec]",
          "- Progressing [Now 1 / Total 2]"}},
        {"download advances",
         {{WM_DOWNLOAD_BEGIN, 2048}, {WM_DOWNLOAD_PROGRESS, 1024}},
         kPatchComplete,
         {},
         {2, "* Downloading [50%]", "- Now 1024.00 B / Total 2.00 KB [speed:2.50 KB/s, time left:1 sec]",
          "- Progressing [Now 1 / Total 2]"}},
        {"download done",
         {{WM_DOWNLOAD_BEGIN, 2048}, {WM_DOWNLOAD_PROGRESS, 1024}, {WM_DOWNLOAD_DONE, 0}},
         kPatchComplete,
         {},
         {2, "* Downloading [100%]", "- Now 1024.00 B / Total 2.00 KB [speed:2.50 KB/s, time left:1 sec]",
          "- Progressing [Now 1 / Total 2]"}},
        {"extraction shows the queued entry names",
         {{WM_EXTRACT_BEGIN, 400}, {WM_EXTRACT_PROGRESS, 100}},
         kPatchComplete,
         {"System\\a.dat", "System\\b.dat"},
         {3, "* Extracting files [25%]", "- System\\b.dat", ""}},
        {"extraction done",
         {{WM_EXTRACT_BEGIN, 400}, {WM_EXTRACT_DONE, 0}},
         kPatchComplete,
         {"Maps\\one.map"},
         {3, "* Extracting files [100%]", "- Maps\\one.map", ""}},
        {"deleting", {{WM_PATCH_DELETING, 0}}, kPatchComplete, {}, {1, "Delete old version files!", "", ""}},
        {"completed after an extraction",
         {{WM_EXTRACT_BEGIN, 10}, {WM_EXTRACT_DONE, 0}, {WM_PATCH_DONE, 0}},
         kPatchComplete,
         {"x.dat"},
         {5, "* Completed ", "", ""}},
        {"failed opening",
         {{WM_PATCH_FAILED, 0}},
         kPatchOpenFailed,
         {"Cannot open [t.zip]"},
         {6, "Cannot open a target file!", "- Cannot open [t.zip]", ""}},
        {"failed writing, nothing queued",
         {{WM_PATCH_FAILED, 0}},
         kPatchWriteFailed,
         {},
         {6, "Cannot write to a target file!", "", ""}},
        {"a message of no meaning to the dialog",
         {{WM_DOWNLOAD_ABORT, 0}},
         kPatchComplete,
         {},
         {0, "", "", ""}},
    };
    for (const StatusRow& row : rows) {
        SCOPED_TRACE(row.name);
        FakeClock clock;
        clock.SetMs(kStatusStartMs);
        CUpdaterDlg dlg;
        dlg.m_nArchiveIndex = 1;
        dlg.m_nArchiveCount = 2;
        dlg.m_nErrorCode = row.nErrorCode;
        for (const char* text : row.queued) dlg.m_StatusQueue.Push(text);
        for (const auto& [message, wParam] : row.messages) {
            Feed(dlg, message, wParam);
            clock.AdvanceMs(400);
        }
        const StatusLines got = ReadStatus(dlg);
        EXPECT_EQ(got.nState, row.expected.nState);
        EXPECT_EQ(got.line1, row.expected.line1);
        EXPECT_EQ(got.line2, row.expected.line2);
        EXPECT_EQ(got.line3, row.expected.line3);
    }
}

TEST(UpdaterStatus, StateWordsByStateAndPart) {
    EXPECT_STREQ(CUpdaterDlg::GetStateText(2, 0), "* Downloading ");
    EXPECT_STREQ(CUpdaterDlg::GetStateText(2, 6), "Total ");
    EXPECT_EQ(CUpdaterDlg::GetStateText(2, 7), nullptr);
    EXPECT_STREQ(CUpdaterDlg::GetStateText(1, 3), "* Deleting prev client ");
    EXPECT_STREQ(CUpdaterDlg::GetStateText(4, 0), "* Checking files ");
    EXPECT_STREQ(CUpdaterDlg::GetStateText(6, 9), "* ERROR! ");
    EXPECT_EQ(CUpdaterDlg::GetStateText(0, 0), nullptr);
    EXPECT_EQ(CUpdaterDlg::GetStateText(7, 0), nullptr);
}

// 42 percent of 3 MB, the second archive of three, 10.707 s after the download began.
TEST(UpdaterStatus, DownloadLinesReadAsThePlayerSeesThem) {
    FakeClock clock;
    clock.SetMs(kStatusStartMs);
    CUpdaterDlg dlg;
    dlg.m_nArchiveIndex = 2;
    dlg.m_nArchiveCount = 3;
    Feed(dlg, WM_DOWNLOAD_BEGIN, 3 * 1048576);
    clock.AdvanceMs(10707);
    Feed(dlg, WM_DOWNLOAD_PROGRESS, 1321206);
    EXPECT_STREQ(dlg.m_szLine1, "* Downloading [42%]");
    // The rest at the speed so far: 10.707 s x 1824522 / 1321206 = 14.8 s, rounded up.
    EXPECT_STREQ(dlg.m_szLine2, "- Now 1.26 MB / Total 3.00 MB [speed:120.50 KB/s, time left:15 sec]");
    EXPECT_STREQ(dlg.m_szLine3, "- Progressing [Now 2 / Total 3]");
}

TEST(UpdaterStatus, FailedDownloadOfTheVersionFileShowsTheServersWords) {
    FakeClock clock;
    clock.SetMs(kStatusStartMs);
    CUpdaterDlg dlg;
    std::snprintf(dlg.m_Downloader.m_szLastError, sizeof dlg.m_Downloader.m_szLastError, "%s",
                  "HTTP/1.1 404 Not Found");
    dlg.m_nErrorCode = kPatchDownloadFailed;
    dlg.m_StatusQueue.PushFormatted("Cannot get a file [%s] !", "vs.zip");
    Feed(dlg, WM_PATCH_FAILED);
    EXPECT_EQ(dlg.m_nState, 6);
    EXPECT_STREQ(dlg.m_szLine1, "HTTP/1.1 404 Not Found");
    EXPECT_STREQ(dlg.m_szLine2, "- Cannot get a file [vs.zip] !");
    EXPECT_STREQ(dlg.m_szLine3, "");
}

// Progress messages redraw at most every 300 ms; the done, deleting, finished and failed messages
// always do, and take one queued text each time.
TEST(UpdaterStatus, RedrawClockAndOneQueuedTextPerRedraw) {
    FakeClock clock;
    clock.SetMs(kStatusStartMs);
    CUpdaterDlg dlg;
    for (const char* name : {"a.dat", "b.dat", "c.dat", "d.dat", "e.dat"}) dlg.m_StatusQueue.Push(name);

    Feed(dlg, WM_EXTRACT_BEGIN, 1000);  // due: the first text
    EXPECT_STREQ(dlg.m_szLine2, "- a.dat");
    EXPECT_STREQ(dlg.m_szLine1, "* Extracting files [0%]");
    clock.AdvanceMs(299);
    Feed(dlg, WM_EXTRACT_PROGRESS, 500);  // 299 ms: not due
    EXPECT_STREQ(dlg.m_szLine1, "* Extracting files [0%]");
    EXPECT_STREQ(dlg.m_szLine2, "- a.dat");
    clock.AdvanceMs(1);
    Feed(dlg, WM_EXTRACT_PROGRESS, 600);  // 300 ms: due
    EXPECT_STREQ(dlg.m_szLine1, "* Extracting files [60%]");
    EXPECT_STREQ(dlg.m_szLine2, "- b.dat");
    clock.AdvanceMs(10);
    Feed(dlg, WM_EXTRACT_DONE);  // always
    EXPECT_STREQ(dlg.m_szLine1, "* Extracting files [100%]");
    EXPECT_STREQ(dlg.m_szLine2, "- c.dat");
    clock.AdvanceMs(10);
    Feed(dlg, WM_EXTRACT_BEGIN, 10);  // 20 ms after the last tick: not due
    EXPECT_STREQ(dlg.m_szLine2, "- c.dat");
    EXPECT_STREQ(dlg.m_szLine1, "* Extracting files [100%]");
    // Any message moves the clock's tick, even one the dialog does not handle.
    clock.AdvanceMs(300);
    Feed(dlg, WM_DOWNLOAD_ABORT);
    clock.AdvanceMs(100);
    Feed(dlg, WM_EXTRACT_PROGRESS, 5);
    EXPECT_STREQ(dlg.m_szLine1, "* Extracting files [100%]");
    EXPECT_STREQ(dlg.m_szLine2, "- c.dat");

    dlg.m_nErrorCode = kPatchArchiveFailed;
    Feed(dlg, WM_PATCH_FAILED);  // always, at once
    EXPECT_STREQ(dlg.m_szLine1, "Cannot extract a target file!");
    EXPECT_STREQ(dlg.m_szLine2, "- d.dat");
    Feed(dlg, WM_PATCH_FAILED);
    EXPECT_STREQ(dlg.m_szLine2, "- e.dat");
    Feed(dlg, WM_PATCH_FAILED);  // nothing left: line 2 stays
    EXPECT_STREQ(dlg.m_szLine2, "- e.dat");
    EXPECT_EQ(dlg.m_StatusQueue.Count(), 0u);
}

// An entry name of 1023 bytes of two-byte characters: the line holds what fits whole, ends in
// its terminator, and never splits a character.
TEST(UpdaterStatus, LongEntryNameIsCutToTheLineAtACharacterBoundary) {
    FakeClock clock;
    clock.SetMs(kStatusStartMs);
    CUpdaterDlg dlg;
    std::string name;
    while (name.size() + 2 <= 1022) name += "\xB0\xA1";
    name += "a";
    dlg.m_StatusQueue.Push(name.c_str());
    Feed(dlg, WM_EXTRACT_DONE);
    const std::string line = dlg.m_szLine2;
    ASSERT_LT(line.size(), sizeof dlg.m_szLine2);
    EXPECT_EQ(line.substr(0, 2), "- ");
    EXPECT_EQ(line.size() % 2, 0u) << "two bytes of the prefix and whole two-byte characters only";
    EXPECT_EQ(line.substr(2), name.substr(0, line.size() - 2));
}

TEST(UpdaterStatus, EnterAndEscapeAreNotTakenByTheDialog) {
    CUpdaterDlg dlg;
    for (WPARAM key : {static_cast<WPARAM>(VK_RETURN), static_cast<WPARAM>(VK_ESCAPE)}) {
        MSG msg{};
        msg.message = WM_KEYDOWN;
        msg.wParam = key;
        EXPECT_FALSE(dlg.PreTranslateMessage(&msg)) << key;
    }
}

}  // namespace

namespace {

std::vector<std::string> g_updaterHoverPlays;

BOOL RecordUpdaterHoverPlay(LPCSTR lpszSound, UINT fuSound) {
    g_updaterHoverPlays.push_back(std::string(lpszSound, 4) + (fuSound == SND_MEMORY ? " sync" : " other"));
    return TRUE;
}

// The cursor's way over the controls, as WM_SETCURSOR names them: one play per entry into a
// button, played to its end (SND_MEMORY alone), none while it stays, none for a hidden start button.
TEST(UpdaterHover, OnePlayPerEntryIntoAButton) {
    g_updaterHoverPlays.clear();
    platform::mss::SetSndPlaySoundHookForTests(RecordUpdaterHoverPlay);
    CUpdaterDlg dlg;
    const struct {
        int nId;
        std::size_t nPlaysAfter;
    } steps[] = {
        {1001, 1}, {1001, 1},  // onto exit, still on it
        {1004, 2},             // straight onto min: a new entry, exit keeps its hover look
        {1001, 2},             // back onto exit without crossing the rest: its flag is still set
        {1000, 2},             // the background: everything at rest
        {1001, 3}, {0, 3},     // exit again, then a line or the bar
        {1003, 3},             // start is hidden until the patch succeeds
        {1005, 3}, {1002, 4},  // bgm is no hover button; stop is
    };
    for (const auto& step : steps) {
        dlg.UpdateHoverButtons(step.nId);
        EXPECT_EQ(g_updaterHoverPlays.size(), step.nPlaysAfter) << step.nId;
    }
    platform::mss::SetSndPlaySoundHookForTests(nullptr);
    for (const std::string& play : g_updaterHoverPlays) EXPECT_EQ(play, "RIFF sync");
}

}  // namespace
