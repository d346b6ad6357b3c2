// The updater's start of the client: the program's command line kept and cut, and the start
// button's run of "System\Korvane.exe" in a throw-away installation whose client is a probe that
// writes its arguments, folder and open descriptors.
#include "patcher/common/ExeDirectory.h"
#include "patcher/testing/ProbeLines.h"
#include "patcher/updater/UpdaterApp.h"
#include "patcher/updater/UpdaterDlg.h"

#include <kv/fs/CurrentDir.h>
#include <kv/testing/MessageBoxRecorder.h>
#include <kv/testing/TempInstallTree.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace stdfs = std::filesystem;

class UpdaterStartTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(GetExeDirectory(g_szExeDir)); }
    void TearDown() override { g_szCmdLine[0] = '\0'; }
    void InstallClient(stdfs::perms perms) { ASSERT_TRUE(probe.Install(perms)); }
    platform::testing::TempInstallTree tree{"KVUpdater.exe"};
    platform::testing::MessageBoxRecorder boxes;
    patcher::testing::CProbeProgram probe{tree.NativeRoot(), "System/Korvane.exe"};
    const std::string m_strOut = probe.OutPath();
};

TEST_F(UpdaterStartTest, CommandLineIsKeptCutAndRefusedWhenEmpty) {
    EXPECT_FALSE(CUpdaterApp::KeepCommandLine(nullptr));
    EXPECT_FALSE(CUpdaterApp::KeepCommandLine(""));
    EXPECT_STREQ(g_szCmdLine, "");
    const std::string longLine(1200, 'x');
    EXPECT_TRUE(CUpdaterApp::KeepCommandLine(longLine.c_str()));
    EXPECT_EQ(std::string(g_szCmdLine), longLine.substr(0, 1023));
}

TEST_F(UpdaterStartTest, StartRunsTheClientFromTheRootWithTheUpdatersArguments) {
    InstallClient(stdfs::perms::owner_all);
    // Taken whole by the app, then split by the system's rules in the child: nothing is interpreted.
    const struct {
        std::string line;
        std::vector<std::string> args;
    } rows[] = {
        {"0 0", {"0", "0"}},
        {"a \"b c\" d\\e ; $(id) |", {"a", "b c", "d\\e", ";", "$(id)", "|"}},
        {std::string(1200, 'y'), {std::string(1023, 'y')}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line.substr(0, 40));
        stdfs::remove(m_strOut);
        ASSERT_TRUE(CUpdaterApp::KeepCommandLine(row.line.c_str()));
        // The thread stands elsewhere: the start makes the root current first.
        ASSERT_TRUE(SetCurrentDirectoryA((tree.WindowsRoot() + "\\System").c_str()));
        CUpdaterDlg dlg;
        dlg.StartClient();
        std::string strWhy;
        EXPECT_TRUE(probe.RanWith(row.args, strWhy)) << strWhy;
    }
    EXPECT_TRUE(boxes.Entries().empty());
}

TEST_F(UpdaterStartTest, AClientThatCannotStartGivesItsMessageBox) {
    const struct {
        bool bInstall;
        stdfs::perms perms;
        const char* szText;
    } rows[] = {
        {false, stdfs::perms::none, "ERROR: Cannot find exeute file!"},
        {true, stdfs::perms::owner_read | stdfs::perms::owner_write, "ERROR: Cannot launch child process (code:5)\n"},
    };
    ASSERT_TRUE(CUpdaterApp::KeepCommandLine("0 0"));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.szText);
        boxes.Clear();
        if (row.bInstall) InstallClient(row.perms);
        CUpdaterDlg dlg;
        dlg.StartClient();
        const auto entries = boxes.Entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].text, row.szText);
        EXPECT_FALSE(stdfs::exists(m_strOut));
    }
}

}  // namespace
