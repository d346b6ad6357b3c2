// The process list and the guarded end of processes, on real child processes run from a copy of
// sleep(1) named like the updater, inside and outside a throw-away installation.
#include <kv/cmdline/CommandLine.h>
#include <kv/base/LastError.h>
#include <kv/fs/CurrentDir.h>
#include <kv/testing/TempInstallTree.h>
#include <kv/win32/ProcStat.h>
#include <kv/win32/Process.h>
#include <kv/win32/Shell.h>
#include <kv/win32/Handle.h>

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/types.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The copy's file name is what the process list will show. The shell sees the paths in single
// quotes, so spaces are fine but a quote inside a path is not.
bool CopyExecutable(const std::string& from, const std::string& to) {
    return std::system(("cp '" + from + "' '" + to + "' && chmod 755 '" + to + "'").c_str()) == 0;
}

// The argument makes sleep end by itself after 30 seconds, so a test that fails early leaves no
// lasting process. If exec fails, _exit keeps the child from running on as a second copy of the
// test program.
pid_t Spawn(const std::string& exe) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl(exe.c_str(), exe.c_str(), "30", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

// Waits (bounded) until /proc shows the child running its new executable.
bool WaitForExe(pid_t pid, const std::string& exe) {
    // Between fork and exec the link still names the test program, so looking at once could miss
    // the new name. 400 rounds of 5 ms bound the wait to about 2 seconds.
    for (int i = 0; i < 400; ++i) {
        char buffer[4096];
        const ssize_t n =
            ::readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), buffer, sizeof buffer);
        // readlink writes no terminating zero, so the string is built from the returned length.
        if (n > 0 && std::string(buffer, static_cast<std::size_t>(n)).find(exe) != std::string::npos)
            return true;
        ::usleep(5000);
    }
    return false;
}

// Walks the whole snapshot and compares the name of the one entry with this pid. A pid that is not
// listed gives false.
bool ListHas(DWORD pid, const char* szExe) {
    HANDLE hSnap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    bool bFound = false;
    // The loop does not stop at a match, because the error that marks the end of the list is
    // checked as well. That check comes before CloseHandle, which might change the last error.
    for (BOOL b = Process32First(hSnap, &entry); b; b = Process32Next(hSnap, &entry))
        if (entry.th32ProcessID == pid) bFound = std::string(entry.szExeFile) == szExe;
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    CloseHandle(hSnap);
    return bFound;
}

// With WNOHANG, waitpid returns 0 while the child runs. An ended child gives its pid and is
// reaped, and a later call gives -1, so both count as not alive. It works for children of this
// process only.
bool Alive(pid_t pid) {
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) == 0;
}

// Both copies carry the same file name, so only their place can explain why one may be opened and
// the other may not.
TEST(ProcessTest, AnUpdaterInsideTheInstallationIsListedAndEndedOneOutsideIsNot) {
    platform::testing::TempInstallTree tree;
    char szOutside[] = "/tmp/kv-outside-XXXXXX";
    ASSERT_NE(::mkdtemp(szOutside), nullptr);
    const std::string inside = tree.NativePath("KVUpdater.exe");
    const std::string outside = std::string(szOutside) + "/KVUpdater.exe";
    ASSERT_TRUE(CopyExecutable("/bin/sleep", inside));
    ASSERT_TRUE(CopyExecutable("/bin/sleep", outside));
    const pid_t pidInside = Spawn(inside);
    const pid_t pidOutside = Spawn(outside);
    ASSERT_TRUE(WaitForExe(pidInside, inside));
    ASSERT_TRUE(WaitForExe(pidOutside, outside));

    // Listing is not restricted to the installation; the restriction starts at OpenProcess.
    EXPECT_TRUE(ListHas(static_cast<DWORD>(pidInside), "KVUpdater.exe"));
    EXPECT_TRUE(ListHas(static_cast<DWORD>(pidOutside), "KVUpdater.exe"));

    SetLastError(0);
    EXPECT_EQ(OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pidOutside)), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(OpenProcess(PROCESS_TERMINATE, FALSE, 1), nullptr);  // another user's, or outside

    HANDLE h = OpenProcess(PROCESS_ALL_ACCESS, FALSE, static_cast<DWORD>(pidInside));
    ASSERT_NE(h, nullptr);
    DWORD dwCode = 0;
    EXPECT_TRUE(GetExitCodeProcess(h, &dwCode));
    EXPECT_EQ(dwCode, STILL_ACTIVE);
    // Before the end the process handle must look unsignalled and report STILL_ACTIVE. After
    // TerminateProcess a wait of 0 must succeed at once, and the exit code must be the 7 passed
    // in.
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(TerminateProcess(h, 7));
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(GetExitCodeProcess(h, &dwCode));
    EXPECT_EQ(dwCode, 7u);
    EXPECT_TRUE(CloseHandle(h));
    // The namesake outside must have survived the end of the inner one.
    EXPECT_TRUE(Alive(pidOutside));

    ::kill(pidOutside, SIGKILL);
    // The outer child is killed and waited for, so it leaves no zombie. The inner one has already
    // ended, so WNOHANG merely collects it if nothing else has.
    int status = 0;
    ::waitpid(pidOutside, &status, 0);
    ::waitpid(pidInside, &status, WNOHANG);
    EXPECT_EQ(std::system(("rm -rf '" + std::string(szOutside) + "'").c_str()), 0);
}

// The stat line as the kernel writes it: a command name that holds ") " must not shift the fields.
TEST(ProcessTest, StatLinesGiveTheirFieldsWhateverTheCommandName) {
    // The two flags tell a field that was missing from one that really is zero.
    struct Case {
        const char* szWhat;
        const char* szText;
        bool bTaken;
        char state;
        DWORD parent, threads;
        unsigned long long startTime;
        bool bThreads, bStart;
    };
    // The name ends at the last closing parenthesis. In the second line the first one would give
    // state S and parent 2, while the last gives Z and 3. Counting the pid as field 1, threads are
    // field 20 and the start time field 22, which yields 7 and 98765 in the first line.
    const Case cases[] = {
        {"plain", "10 (Korvane.exe) S 1 10 10 0 -1 0 0 0 0 0 5 2 0 0 20 0 7 0 98765 1000 50", true, 'S', 1, 7,
         98765, true, true},
        {"name with ') '", "11 (a) S 2 b) Z 3 11 11 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 55 0", true, 'Z', 3, 1,
         55, true, true},
        {"cut before the threads", "12 (x) R 4 12", true, 'R', 4, 0, 0, false, false},
        {"no state", "13 (x)", false, 0, 0, 0, 0, false, false},
        {"no name", "14 x S 1", false, 0, 0, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        // A fresh object for each line, so a rejected line is also checked to leave the fields at
        // their zero defaults.
        platform::CProcStat stat;
        ASSERT_EQ(platform::ParseProcStat(c.szText, stat), c.bTaken) << c.szWhat;
        EXPECT_EQ(stat.state, c.state) << c.szWhat;
        EXPECT_EQ(stat.parent, c.parent) << c.szWhat;
        EXPECT_EQ(stat.threads, c.threads) << c.szWhat;
        EXPECT_EQ(stat.startTime, c.startTime) << c.szWhat;
        EXPECT_EQ(stat.bHasThreads, c.bThreads) << c.szWhat;
        EXPECT_EQ(stat.bHasStartTime, c.bStart) << c.szWhat;
    }
}

TEST(ProcessTest, SnapshotArgumentsAreChecked) {
    SetLastError(0);
    // Failure is INVALID_HANDLE_VALUE here, not null, so a null test would miss it.
    EXPECT_EQ(CreateToolhelp32Snapshot(0, 0), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    HANDLE hSnap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry{};
    EXPECT_FALSE(Process32First(hSnap, &entry));  // dwSize not set
    EXPECT_EQ(GetLastError(), ERROR_BAD_LENGTH);
    entry.dwSize = sizeof entry;
    ASSERT_TRUE(Process32First(hSnap, &entry));  // this test program at least
    EXPECT_TRUE(CloseHandle(hSnap));
    // The entry has its size by now, so the closed handle is the only thing left to object to.
    EXPECT_FALSE(Process32Next(hSnap, &entry));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// FO_DELETE inside the installation only, with a decoy beside every target.
TEST(ShellTest, DeleteRemovesNamedTreesInsideTheInstallationOnly) {
    platform::testing::TempInstallTree tree;
    ASSERT_TRUE(tree.WriteFile("Old/a/b.txt", "x"));
    ASSERT_TRUE(tree.WriteFile("Old/c.txt", "x"));
    ASSERT_TRUE(tree.WriteFile("Keep/d.txt", "x"));
    ASSERT_TRUE(tree.WriteFile("System/gone.dll", "x"));
    const std::string root = tree.WindowsRoot();

    // Each name ends with a zero character, added as a char because a "\0" literal would append
    // nothing. OLD differs in case from the folder on disk, and the missing name must not make the
    // whole call fail.
    const std::string list =
        root + "\\OLD" + '\0' + root + "\\System\\gone.dll" + '\0' + root + "\\missing" + '\0';
    SHFILEOPSTRUCTA op{};
    op.wFunc = FO_DELETE;
    op.pFrom = list.c_str();  // std::string adds the list's closing '\0'
    op.fFlags = FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
    EXPECT_EQ(SHFileOperationA(&op), 0);
    struct stat st {};
    EXPECT_NE(::stat(tree.NativePath("Old").c_str(), &st), 0);
    EXPECT_NE(::stat(tree.NativePath("System/gone.dll").c_str(), &st), 0);
    EXPECT_EQ(::stat(tree.NativePath("Keep/d.txt").c_str(), &st), 0);

    // The root itself, its parent, a path that climbs out through Keep, places on another drive
    // and an empty list must each be refused, and the decoy must still be there after each
    // attempt.
    const std::string refused[] = {root, root + "\\..", root + "\\Keep\\..\\..\\x", "Z:\\tmp", "", "Z:\\"};
    for (const std::string& name : refused) {
        // Kept in a named string because pFrom only points into it during the call.
        const std::string one = name + '\0';
        op.pFrom = one.c_str();
        EXPECT_NE(SHFileOperationA(&op), 0) << name;
        EXPECT_EQ(::stat(tree.NativePath("Keep/d.txt").c_str(), &st), 0) << name;
    }
    op.wFunc = FO_COPY;
    EXPECT_EQ(SHFileOperationA(&op), static_cast<int>(ERROR_INVALID_FUNCTION));
}

}  // namespace

namespace {

// The probe program beside this test program (SpawnProbeMain.cpp).
std::string SpawnProbePath() {
    // The path comes from the running program, not the current directory: /build/tests/all gives
    // /build/tests/kv_spawn_probe. If readlink fails, rfind gives npos, which plus 1 is 0, and the
    // bare name remains.
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    std::string self = n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
    return self.substr(0, self.rfind('/') + 1) + "kv_spawn_probe";
}

// A file that cannot be opened gives an empty list, so callers check the size before they index.
std::vector<std::string> ProbeLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Runs the command line in the tree with the thread in the root; the probe's lines once it ended.
std::vector<std::string> RunSpawnProbe(const platform::testing::TempInstallTree& tree, const std::string& line,
                                       const char* szFolder) {
    // The old output is removed first, so a probe that fails to write cannot pass with lines from
    // an earlier run. The child learns the path through the inherited environment.
    const std::string out = tree.NativePath("probe.txt");
    ::unlink(out.c_str());
    ::setenv("KV_SPAWN_PROBE_OUT", out.c_str(), 1);
    // CreateProcessA takes a writable command line, hence the copy.
    std::string buffer = line;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    const BOOL bStarted = CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, TRUE, 0, nullptr, szFolder, &si, &pi);
    EXPECT_TRUE(bStarted) << line << " error " << GetLastError();
    if (!bStarted) return {};
    // The output is complete only once the probe has ended, so the wait must come before reading.
    // Ten seconds keep a hanging probe from blocking the run.
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
    CloseHandle(pi.hProcess);
    return ProbeLines(out);
}

// Installs the probe as System/Korvane.exe and makes the tree's root the current directory, so the
// tests can use relative command lines.
class CreateProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before SetCurrentDirectoryA changes it, so that TearDown can put it back for the
        // tests that follow on this thread.
        m_strFolderBefore = platform::fs::GetThreadDirectory();
        ASSERT_TRUE(CopyExecutable(SpawnProbePath(), tree.NativePath("System/Korvane.exe")));
        ASSERT_TRUE(SetCurrentDirectoryA(tree.WindowsRoot().c_str()));
    }
    void TearDown() override {
        ::unsetenv("KV_SPAWN_PROBE_OUT");
        platform::fs::SetThreadDirectory(m_strFolderBefore);
    }
    platform::testing::TempInstallTree tree;
    std::string m_strFolderBefore;
};

TEST_F(CreateProcessTest, ArgumentsArriveAsTheyWereQuotedAndNothingIsInterpreted) {
    // The rows go from no arguments to spaces, an empty argument, trailing backslashes and
    // embedded quotes, then to text a shell would act on.
    const std::vector<std::vector<const char*>> rows = {
        {},
        {"0", "0"},
        {"a b", "", "c\\"},
        {"say \"hi\"", "C:\\my dir\\", "x\\\"y"},
        {"; echo gone > x", "$(id)", "`id`", "|", "&&", "*"},
    };
    for (const auto& row : rows) {
        // The program name only fills the first slot: BuildCommandLine returns the arguments after
        // it, and the test puts the program in front itself, in another case than on disk.
        std::vector<const char*> argv{"System\\Korvane.exe"};
        argv.insert(argv.end(), row.begin(), row.end());
        const std::string line = platform::app::BuildCommandLine(static_cast<int>(argv.size()), argv.data());
        const std::vector<std::string> lines =
            RunSpawnProbe(tree, "system\\KORVANE.exe" + (line.empty() ? std::string() : " " + line), nullptr);
        ASSERT_GE(lines.size(), row.size() + 1) << line;
        EXPECT_EQ(lines[0], "arg:" + tree.NativePath("System/Korvane.exe")) << "found ignoring case";
        for (std::size_t i = 0; i < row.size(); ++i) EXPECT_EQ(lines[i + 1], std::string("arg:") + row[i]) << line;
        // The folder line must follow directly, so an argument split in two would show up here.
        EXPECT_EQ(lines[row.size() + 1].rfind("cwd:", 0), 0u) << "no further argument";
    }
    // A shell would have created x in the current directory from the redirection in the last row.
    EXPECT_FALSE(std::ifstream(tree.NativePath("x")).good()) << "no shell ran the line";
}

TEST_F(CreateProcessTest, ChildRunsInTheGivenFolderWithOnlyTheStandardDescriptors) {
    ASSERT_TRUE(tree.WriteFile("Data/keep.txt", "x"));
    // A descriptor the layer did not make close-on-exec, as a library's own file would be.
    const int fdLeaked = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(fdLeaked, 0);
    // dup2 leaves the copy without close-on-exec too, and the high number shows that closing does
    // not stop after the first few descriptors.
    const int fdHigh = ::dup2(fdLeaked, 57);
    ASSERT_EQ(fdHigh, 57);
    const std::vector<std::string> lines =
        RunSpawnProbe(tree, "System\\Korvane.exe 1", (tree.WindowsRoot() + "\\data").c_str());
    ::close(fdLeaked);
    ::close(fdHigh);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], "arg:1");
    // The folder was passed as data in lower case, and the child must report the name as it is on
    // disk.
    EXPECT_EQ(lines[2], "cwd:" + tree.NativePath("Data"));
    // Program, argument and folder take the first three lines, and the rest must be descriptors.
    // An inherited fd:57 would fail the limit of 2.
    for (std::size_t i = 3; i < lines.size(); ++i) {
        ASSERT_EQ(lines[i].rfind("fd:", 0), 0u) << lines[i];
        EXPECT_LE(std::stoi(lines[i].substr(3)), 2) << "the child keeps only 0, 1 and 2";
    }
}

// Plain.exe lacks the execute permission, while Text.exe has it but holds nothing the kernel can
// load, so the two must give different errors. A folder named as the program counts as denied, not
// as missing.
TEST_F(CreateProcessTest, ProgramsThatCannotStartGiveTheirErrors) {
    ASSERT_TRUE(tree.WriteFile("System/Plain.exe", "not a program"));
    ASSERT_EQ(::chmod(tree.NativePath("System/Plain.exe").c_str(), 0644), 0);
    ASSERT_TRUE(tree.WriteFile("System/Text.exe", "no header"));
    ASSERT_EQ(::chmod(tree.NativePath("System/Text.exe").c_str(), 0755), 0);
    const struct {
        const char* szLine;
        const char* szFolder;
        DWORD dwError;
    } rows[] = {
        {"System\\Missing.exe 0 0", nullptr, ERROR_FILE_NOT_FOUND},
        {"Nowhere\\Korvane.exe", nullptr, ERROR_FILE_NOT_FOUND},
        {"System\\Plain.exe 0 0", nullptr, ERROR_ACCESS_DENIED},
        {"System", nullptr, ERROR_ACCESS_DENIED},
        {"System\\Text.exe", nullptr, ERROR_BAD_EXE_FORMAT},
        {"System\\Korvane.exe", "Z:\\no\\such\\folder", ERROR_DIRECTORY},
        {"", nullptr, ERROR_INVALID_PARAMETER},
        {"   ", nullptr, ERROR_INVALID_PARAMETER},
    };
    // The last error is cleared in every round, so a code left by the row before cannot satisfy
    // the check.
    for (const auto& row : rows) {
        std::string buffer = row.szLine;
        STARTUPINFOA si{};
        PROCESS_INFORMATION pi{};
        SetLastError(0);
        EXPECT_FALSE(CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, TRUE, 0, nullptr, row.szFolder, &si, &pi))
            << row.szLine;
        EXPECT_EQ(GetLastError(), row.dwError) << row.szLine;
    }
}

}  // namespace
