// The launcher dialog: the worker's messages fed straight into WindowProc on a dialog without a
// window, the clock driven by hand, checking the state and the status line the player reads; and
// the start of the updater in a throw-away installation whose "KVUpdater.exe" is a probe that
// writes its arguments, folder and open descriptors.
#include "patcher/common/ExeDirectory.h"
#include "patcher/common/PatchErrors.h"
#include "patcher/common/PatchMessages.h"
#include "patcher/common/PatchUrl.h"
#include "patcher/launcher/LauncherApp.h"
#include "patcher/launcher/LauncherDlg.h"
#include "patcher/testing/PatchVersionTexts.h"
#include "patcher/testing/ProbeLines.h"
#include "patcher/testing/WindowWords.h"
#include "patcher/testing/ZipWriter.h"

#include <kv/fs/CurrentDir.h>
#include <kv/sdl/SdlBridge.h>
#include <kv/fs/Path.h>
#include <kv/testing/FakeClock.h>
#include <kv/testing/FileBytes.h>
#include <kv/testing/ImageWriter.h>
#include <kv/testing/LoopbackHttpServer.h>
#include <kv/testing/MessageBoxRecorder.h>
#include <kv/testing/TempInstallTree.h>
#include <kv/win32/Input.h>
#include <kv/win32/Time.h>
#include <kv/wininet/HttpTestHooks.h>

#include <gtest/gtest.h>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace stdfs = std::filesystem;
using patcher::testing::DeflatedZipEntry;
using patcher::testing::LocalVersionText;
using patcher::testing::Numbers;
using patcher::testing::ServerVersionText;
using patcher::testing::WriteZip;
using platform::testing::FakeClock;
using platform::testing::LoopbackHttpServer;

// Well past the redraw clock's first tick (0), so the first message of a case is due.
constexpr uint64_t kLauncherStartMs = 100000;

struct LauncherStatusRow {
    const char* name;
    std::vector<std::pair<UINT, WPARAM>> messages;  // each 400 ms after the one before
    int nErrorCode;
    std::vector<const char*> queued;
    int nState;
    const char* szStatus;
};

TEST(LauncherDlgStatus, EachWorkerMessageSetsTheStateAndTheLine) {
    const std::vector<LauncherStatusRow> rows = {
        {"download begins", {{WM_DOWNLOAD_BEGIN, 2048}}, kPatchComplete, {}, 2, "Download : 0.00 B / 2.00 KB (0%)"},
        {"the example line: 120 KB of 310 KB",
         {{WM_DOWNLOAD_BEGIN, 310 * 1024}, {WM_DOWNLOAD_PROGRESS, 120 * 1024}},
         kPatchComplete,
         {},
         2,
         "Download : 120.00 KB / 310.00 KB (38%)"},
        {"download done",
         {{WM_DOWNLOAD_BEGIN, 2048}, {WM_DOWNLOAD_PROGRESS, 1024}, {WM_DOWNLOAD_DONE, 0}},
         kPatchComplete,
         {},
         2,
         "Download : 1024.00 B / 2.00 KB (100%)"},
        {"extraction", {{WM_EXTRACT_BEGIN, 400}, {WM_EXTRACT_PROGRESS, 100}}, kPatchComplete, {}, 3,
         "Extract : 100.00 B / 400.00 B (25%)"},
        {"deleting the old folders", {{WM_PATCH_DELETING, 0}}, kPatchComplete, {}, 1, "Delete old version files!"},
        {"a failure with its message queued", {{WM_PATCH_FAILED, 0}}, kPatchWriteFailed,
         {"Cannot delete a folder [Data] !"}, 6, "* Cannot delete a folder [Data] !"},
        {"a failed extraction, nothing queued", {{WM_EXTRACT_BEGIN, 10}, {WM_PATCH_FAILED, 0}}, kPatchArchiveFailed,
         {}, 6, "* Cannot extract a target file!"},
        {"a message of no meaning to the dialog", {{WM_DOWNLOAD_ABORT, 0}}, kPatchComplete, {}, 0, ""},
    };
    for (const LauncherStatusRow& row : rows) {
        SCOPED_TRACE(row.name);
        FakeClock clock;
        clock.SetMs(kLauncherStartMs);
        CLauncherDlg dlg;
        dlg.m_nErrorCode = row.nErrorCode;
        for (const char* text : row.queued) dlg.m_StatusQueue.Push(text);
        for (const auto& [message, wParam] : row.messages) {
            dlg.WindowProc(message, wParam, 0);
            clock.AdvanceMs(400);
        }
        EXPECT_EQ(dlg.m_nState, row.nState);
        EXPECT_STREQ(dlg.m_szStatus, row.szStatus);
        EXPECT_FALSE(dlg.HasStartedUpdater());
    }
}

// A failed download shows the downloader's own words until a queued message comes; each redraw
// of a failure takes one queued message.
TEST(LauncherDlgStatus, FailureShowsOneQueuedMessagePerRedrawThenTheDownloadersWords) {
    FakeClock clock;
    clock.SetMs(kLauncherStartMs);
    CLauncherDlg dlg;
    std::snprintf(dlg.m_Downloader.m_szLastError, sizeof dlg.m_Downloader.m_szLastError, "%s", "HTTP/1.1 404 Not Found");
    dlg.m_nErrorCode = kPatchDownloadFailed;
    dlg.m_StatusQueue.Push("Cannot get a file [vs.zip] !");
    dlg.m_StatusQueue.Push("second");
    const char* expected[] = {"* Cannot get a file [vs.zip] !", "* second", "* HTTP/1.1 404 Not Found"};
    for (const char* szStatus : expected) {
        dlg.WindowProc(WM_PATCH_FAILED, 0, 0);  // always redraws, whatever the clock says
        EXPECT_EQ(dlg.m_nState, 6);
        EXPECT_STREQ(dlg.m_szStatus, szStatus);
    }
}

// Progress redraws at most every 300 ms; the done messages always redraw.
TEST(LauncherDlgStatus, ProgressRedrawsOnlyWhenTheClockIsDue) {
    FakeClock clock;
    clock.SetMs(kLauncherStartMs);
    CLauncherDlg dlg;
    dlg.WindowProc(WM_EXTRACT_BEGIN, 1000, 0);
    EXPECT_STREQ(dlg.m_szStatus, "Extract : 0.00 B / 1000.00 B (0%)");
    clock.AdvanceMs(299);
    dlg.WindowProc(WM_EXTRACT_PROGRESS, 500, 0);
    EXPECT_STREQ(dlg.m_szStatus, "Extract : 0.00 B / 1000.00 B (0%)");
    clock.AdvanceMs(1);
    dlg.WindowProc(WM_EXTRACT_PROGRESS, 600, 0);
    EXPECT_STREQ(dlg.m_szStatus, "Extract : 600.00 B / 1000.00 B (60%)");
    clock.AdvanceMs(10);
    dlg.WindowProc(WM_EXTRACT_PROGRESS, 700, 0);
    EXPECT_STREQ(dlg.m_szStatus, "Extract : 600.00 B / 1000.00 B (60%)");
    dlg.WindowProc(WM_EXTRACT_DONE, 0, 0);
    EXPECT_STREQ(dlg.m_szStatus, "Extract : 700.00 B / 1000.00 B (100%)");
}

TEST(LauncherDlgStatus, EnterAndEscapeAreNotTakenByTheDialog) {
    CLauncherDlg dlg;
    for (WPARAM key : {static_cast<WPARAM>(VK_RETURN), static_cast<WPARAM>(VK_ESCAPE)}) {
        MSG msg{};
        msg.message = WM_KEYDOWN;
        msg.wParam = key;
        EXPECT_FALSE(dlg.PreTranslateMessage(&msg)) << key;
    }
}

class LauncherStartTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(GetExeDirectory(g_szExeDir)); }
    void TearDown() override { g_szCmdLine[0] = '\0'; }
    void InstallUpdater(stdfs::perms perms) { ASSERT_TRUE(probe.Install(perms)); }
    void ExpectProbeRanWith(const std::vector<std::string>& args) {
        std::string strWhy;
        EXPECT_TRUE(probe.RanWith(args, strWhy)) << strWhy;
    }
    platform::testing::TempInstallTree tree{"KVLauncher.exe"};
    platform::testing::MessageBoxRecorder boxes;
    patcher::testing::CProbeProgram probe{tree.NativeRoot(), "KVUpdater.exe"};
    const std::string m_strOut = probe.OutPath();
};

// Success: the status reads "Complete!" and the updater starts from the installation root with
// "0 0", after the 500 ms pause on the dialog's thread; the WM_START_UPDATER posted before the
// start, or a second redraw, starts nothing more.
TEST_F(LauncherStartTest, SuccessStartsTheUpdaterOnceAfterThePause) {
    InstallUpdater(stdfs::perms::owner_all);
    SetLauncherCommandLine(nullptr);
    FakeClock clock;
    clock.SetMs(kLauncherStartMs);
    // The thread stands elsewhere: the start makes the root current first.
    ASSERT_TRUE(SetCurrentDirectoryA((tree.WindowsRoot() + "\\System").c_str()));
    CLauncherDlg dlg;
    dlg.WindowProc(WM_PATCH_DONE, 0, 0);
    EXPECT_EQ(timeGetTime(), kLauncherStartMs + CLauncherDlg::kStartPauseMs) << "the pause before the start";
    EXPECT_EQ(dlg.m_nState, 5);
    EXPECT_STREQ(dlg.m_szStatus, "Complete!");
    EXPECT_TRUE(dlg.HasStartedUpdater());
    ExpectProbeRanWith({"0", "0"});

    // A program that can no longer start would give a message box if anything tried again.
    stdfs::permissions(tree.NativePath("KVUpdater.exe"), stdfs::perms::owner_read | stdfs::perms::owner_write);
    dlg.WindowProc(WM_START_UPDATER, 0, 0);
    dlg.UpdateStatusText();
    dlg.StartUpdater();
    EXPECT_TRUE(boxes.Entries().empty());
}

// The launcher's command line reaches the updater as it is: split by the system's rules, never
// interpreted.
TEST_F(LauncherStartTest, TheCommandLineReachesTheUpdaterUnchanged) {
    InstallUpdater(stdfs::perms::owner_all);
    const struct {
        std::string line;
        std::vector<std::string> args;
    } rows[] = {
        {"", {"0", "0"}},
        {"1 \"two words\"  \"C:\\Program Files\\x\"", {"1", "two words", "C:\\Program Files\\x"}},
        {"a ; $(id) | `b`", {"a", ";", "$(id)", "|", "`b`"}},
        {std::string(1200, 'y'), {std::string(1023, 'y')}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line.substr(0, 40));
        stdfs::remove(m_strOut);
        SetLauncherCommandLine(row.line.c_str());
        CLauncherDlg dlg;
        dlg.m_nState = 5;
        dlg.StartUpdater();
        ExpectProbeRanWith(row.args);
    }
    EXPECT_TRUE(boxes.Entries().empty());
}

// A failed run starts nothing; an updater that cannot start gives its message box once.
TEST_F(LauncherStartTest, AFailedRunStartsNothingAndAMissingUpdaterIsSaidOnce) {
    InstallUpdater(stdfs::perms::owner_all);
    SetLauncherCommandLine("0 0");
    {
        CLauncherDlg dlg;
        dlg.m_nErrorCode = kPatchDownloadFailed;
        dlg.WindowProc(WM_PATCH_FAILED, 0, 0);
        EXPECT_FALSE(dlg.HasStartedUpdater());
    }
    const struct {
        bool bInstall;
        stdfs::perms perms;
        const char* szText;
    } rows[] = {
        {false, stdfs::perms::none, "ERROR: Cannot find exeute file!"},
        {true, stdfs::perms::owner_read | stdfs::perms::owner_write, "ERROR: Cannot launch child process (code:5)\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.szText);
        boxes.Clear();
        InstallUpdater(row.bInstall ? row.perms : stdfs::perms::none);
        FakeClock clock;
        CLauncherDlg dlg;
        dlg.WindowProc(WM_PATCH_DONE, 0, 0);
        dlg.WindowProc(WM_START_UPDATER, 0, 0);
        const auto entries = boxes.Entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].text, row.szText);
        EXPECT_EQ(entries[0].caption, "Korvane Launcher");
    }
    EXPECT_FALSE(stdfs::exists(m_strOut));
}

// The launcher in its own window under the offscreen driver, run by DoModal against a loopback
// HTTPS patch server: it fetches "updater.zip", records the new Updater number, starts the
// updater once with "0 0" and closes. The window as it stood when the run ended, under the
// program's title and with the cancel button's word, is kept as a PNG.
class CWatchedLauncherDlg : public CLauncherDlg {
public:
    std::function<void(CWatchedLauncherDlg&, UINT)> m_watch;  // before the dialog's own handling
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (m_watch) m_watch(*this, message);
        return CLauncherDlg::WindowProc(message, wParam, lParam);
    }
};

TEST_F(LauncherStartTest, ARunInItsWindowUpdatesTheUpdaterStartsItAndCloses) {
    LoopbackHttpServer server{LoopbackHttpServer::Transport::Https};
    ASSERT_FALSE(server.CaFile().empty());
    platform::SetHttpCaFileForTests(server.CaFile().c_str());
    patcher::SetPatchBaseUrlForTests(server.Url("/").c_str());
    ASSERT_TRUE(tree.WriteFile("version.cfg", LocalVersionText(Numbers(1, 1, 1, 0, 0, 0))));
    server.Serve("/vs.zip", {200, "", ServerVersionText(Numbers(1, 1, 2, 0, 0, 0))});
    server.Serve("/updater.zip", {200, "", WriteZip({DeflatedZipEntry("Docs\\updater-notes.txt", "notes\r\n")})});
    InstallUpdater(stdfs::perms::owner_all);
    SetLauncherCommandLine(nullptr);

    CWatchedLauncherDlg dlg;
    std::string statusAtDone;
    std::vector<std::string> titleWords, cancelWords;
    int nMessagesAfterDone = 0;
    bool bDone = false;
    dlg.m_watch = [&](CWatchedLauncherDlg& d, UINT message) {
        if (bDone && message >= WM_USER) ++nMessagesAfterDone;
        if (message != WM_PATCH_DONE) return;
        bDone = true;
        statusAtDone = d.m_szStatus;
        // The paints that wait (nothing else does: the worker has ended), then the window's pixels.
        MSG waiting;
        while (::PeekMessageA(&waiting, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&waiting);
        int cx = 0, cy = 0;
        std::vector<uint32_t> argb;
        ASSERT_TRUE(platform::sdl::ReadWindowSurface(d.m_hWnd, cx, cy, argb));
        EXPECT_EQ(cx, 400);
        EXPECT_EQ(cy, 100);
        titleWords = patcher::testing::ReadLightWords(argb, cx, {1, 1, 399, 50});
        cancelWords = patcher::testing::ReadLightWords(argb, cx, {334, 68, 386, 89});
        const stdfs::path dir = stdfs::current_path() / "test-output" / "patcher";
        stdfs::create_directories(dir);
        const std::string png = kvcontent::WritePng(static_cast<uint32_t>(cx), static_cast<uint32_t>(cy), argb, false);
        EXPECT_TRUE(platform::testing::WriteBytes(platform::fs::NativeToWindows((dir / "launcher-extracted.png").string()), png));
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
    platform::SetHttpCaFileForTests(nullptr);
    patcher::SetPatchBaseUrlForTests(nullptr);
    EXPECT_TRUE(bDone);
    EXPECT_EQ(statusAtDone.rfind("Extract : ", 0), 0u) << statusAtDone;
    EXPECT_STREQ(dlg.m_szStatus, "Complete!");
    EXPECT_EQ(titleWords, (std::vector<std::string>{"KORVANE", "LAUNCHER"}));
    EXPECT_EQ(cancelWords, std::vector<std::string>{"CANCEL"});
    EXPECT_EQ(nMessagesAfterDone, 0) << "the posted start reached a closed dialog";
    EXPECT_TRUE(dlg.m_Thread.m_bIdle);
    EXPECT_EQ(dlg.m_nErrorCode.load(), kPatchComplete);
    ExpectProbeRanWith({"0", "0"});
    EXPECT_TRUE(stdfs::is_regular_file(tree.NativePath("Docs/updater-notes.txt")));
    EXPECT_FALSE(stdfs::exists(tree.NativePath("updater.zip")));
    EXPECT_TRUE(boxes.Entries().empty());
}

}  // namespace
