// The updater's start of the client: the program's command line kept and cut, and the start
// button's run of "System\Korvane.exe" in a throw-away installation whose client is a probe that
// writes its arguments, folder and open descriptors.
#include "patcher/common/ExeDirectory.h"
#include "patcher/updater/UpdaterApp.h"
#include "patcher/updater/UpdaterDlg.h"

#include <kv/fs/CurrentDir.h>
#include <kv/fs/Path.h>
#include <kv/testing/FileBytes.h>
#include <kv/testing/MessageBoxRecorder.h>
#include <kv/testing/TempInstallTree.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace stdfs = std::filesystem;

// The probe program beside this test program (platform/win32/tests/SpawnProbeMain.cpp).
std::string UpdaterStartProbePath() {
    return (stdfs::read_symlink("/proc/self/exe").parent_path() / "kv_spawn_probe").string();
}

// The probe's lines once it has written them (it renames its file into place whole); empty when
// nothing came within 10 s.
std::vector<std::string> AwaitProbeLines(const std::string& path) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!stdfs::exists(path) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::string bytes;
    std::vector<std::string> lines;
    if (!platform::testing::ReadBytes(platform::fs::NativeToWindows(path), bytes)) return lines;
    for (std::size_t nStart = 0; nStart < bytes.size();) {
        std::size_t nEnd = bytes.find('\n', nStart);
        if (nEnd == std::string::npos) nEnd = bytes.size();
        lines.push_back(bytes.substr(nStart, nEnd - nStart));
        nStart = nEnd + 1;
    }
    return lines;
}

class UpdaterStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_strFolderBefore = platform::fs::GetThreadDirectory();
        ASSERT_TRUE(GetExeDirectory(g_szExeDir));
        m_strOut = tree.NativePath("probe.txt");
        ::setenv("KV_SPAWN_PROBE_OUT", m_strOut.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("KV_SPAWN_PROBE_OUT");
        platform::fs::SetThreadDirectory(m_strFolderBefore);
        g_szCmdLine[0] = '\0';
    }
    void InstallClient(stdfs::perms perms) {
        const stdfs::path client = tree.NativePath("System/Korvane.exe");
        ASSERT_TRUE(stdfs::copy_file(UpdaterStartProbePath(), client, stdfs::copy_options::overwrite_existing));
        stdfs::permissions(client, perms);
    }
    platform::testing::TempInstallTree tree{"KVUpdater.exe"};
    platform::testing::MessageBoxRecorder boxes;
    std::string m_strFolderBefore;
    std::string m_strOut;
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
        const std::vector<std::string> lines = AwaitProbeLines(m_strOut);
        ASSERT_EQ(lines.size() >= row.args.size() + 2, true) << lines.size();
        EXPECT_EQ(lines[0], "arg:" + tree.NativePath("System/Korvane.exe"));
        for (std::size_t i = 0; i < row.args.size(); ++i) EXPECT_EQ(lines[i + 1], "arg:" + row.args[i]);
        EXPECT_EQ(lines[row.args.size() + 1], "cwd:" + tree.NativeRoot());
        for (std::size_t i = row.args.size() + 2; i < lines.size(); ++i) {
            ASSERT_EQ(lines[i].rfind("fd:", 0), 0u) << lines[i];
            EXPECT_LE(std::stoi(lines[i].substr(3)), 2) << "only the standard descriptors reach the client";
        }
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
