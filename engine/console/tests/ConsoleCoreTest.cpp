/*
 * Drives CConsoleCore through a subclass that collects the shown lines, and checks what is shown,
 * kept and logged against each other. The fixture gives each test its own install tree, a clock
 * set by hand and reset seams, so time stamps and command steps can be compared exactly. Tests
 * that read the log destroy the console first, because its closing line is written at that point.
 * The command test compares recorded seam calls and the global map name, while the history test
 * needs only the core.
 */
#include "engine/console/ConsoleCore.h"
#include "engine/console/tests/ConsoleCommandTable.h"
#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "engine/services/LoadingThread.h"
#include "engine/services/fake/ConsoleSeamsFake.h"

#include <kv/crt/Stdio.h>
#include <kv/fs/CurrentDir.h>
#include <kv/testing/FakeClock.h>
#include <kv/testing/TempInstallTree.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// The engine half with its shown lines recorded, as the dialog would show them.
class RecordingConsole : public CConsoleCore {
public:
    std::vector<std::string> m_shown;

protected:
    void ShowLine(const char* szText) override { m_shown.emplace_back(szText); }
};

// Index 0 is the oldest kept line, so front() and back() of the result are the oldest and the
// newest.
std::vector<std::string> KeptLines(const CConsoleCore& console) {
    std::vector<std::string> lines;
    for (int i = 0; i < console.GetLineCount(); ++i) lines.emplace_back(console.GetLine(i));
    return lines;
}

// An installation with its data-folder table, a fake clock at 20 May 2006 08:04:05 and fresh
// recording seams.
class ConsoleCoreFixture : public ::testing::Test {
protected:
    // The folder is saved before anything that can fail: a failed ASSERT here skips the test body,
    // but TearDown still runs and needs m_strSavedDir.
    void SetUp() override {
        m_strSavedDir = platform::fs::GetThreadDirectory();
        fake::ResetConsoleSeams();
        ASSERT_EQ(SetupDataFolders(), 1);
        SYSTEMTIME st{};
        st.wYear = 2006;
        st.wMonth = 5;
        st.wDay = 20;
        st.wHour = 8;
        st.wMinute = 4;
        st.wSecond = 5;
        m_clock.SetWallTime(st);
    }
    void TearDown() override {
        (void)g_DataManager.finalize();
        // TearDown runs before the fixture's members are destroyed, so m_tree still exists when
        // the thread's folder is put back.
        platform::fs::SetThreadDirectory(m_strSavedDir);
    }

    // The lines of System\Debug.txt, read through the platform's file calls.
    std::vector<std::string> LogLines() const {
        std::vector<std::string> lines;
        FILE* pFile = kv_fopen((m_tree.WindowsRoot() + "\\System\\Debug.txt").c_str(), "rb");
        // A missing log reads as no lines, which the callers' comparisons then report as a
        // failure.
        if (pFile == nullptr) return lines;
        std::string all;
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pFile)) > 0) all.append(buffer, n);
        std::fclose(pFile);
        std::size_t start = 0;
        // Splits at each line feed and leaves an unfinished tail to the check below. "a\nb\n"
        // gives "a" and "b"; "a\nb" gives "a" and "b<no line end>", so a lost final line end shows
        // up in a comparison.
        for (std::size_t end; (end = all.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(all.substr(start, end - start));
        if (start < all.size()) lines.push_back(all.substr(start) + "<no line end>");
        return lines;
    }

    // Uses EXPECT because ASSERT works only in functions that return void; a console whose log
    // failed to open is therefore still returned.
    std::unique_ptr<RecordingConsole> MakeConsole() {
        auto pConsole = std::make_unique<RecordingConsole>();
        EXPECT_TRUE(pConsole->OpenLogFile());
        return pConsole;
    }

    platform::testing::TempInstallTree m_tree;
    platform::testing::FakeClock m_clock;
    std::string m_strSavedDir;
};

}  // namespace

// The inner scope destroys the first console, and so closes its log, before the second one opens
// the same file. Nothing of the first run may remain in the expected lines.
TEST_F(ConsoleCoreFixture, RecreatingTruncatesTheLog) {
    {
        auto pConsole = MakeConsole();
        EXPECT_NE(pConsole->AddLine("first run", true), 0);
    }
    m_clock.AdvanceMs(61 * 60 * 1000);  // 09:05:05
    auto pConsole = MakeConsole();
    EXPECT_NE(pConsole->AddLine("second run", true), 0);
    pConsole.reset();
    // Stamps are day/month/year and are not zero-padded; the hour stands in the middle of the
    // time, so 09:05:05 reads 5:9:5.
    const std::vector<std::string> expect = {
        "[System ]  20/5/2006 5:9:5 : Log file opened",
        "second run",
        "[System ]  20/5/2006 5:9:5 : Log file closed",
    };
    EXPECT_EQ(LogLines(), expect);
}

TEST_F(ConsoleCoreFixture, AddLineShowsAndLogsWhatFits) {
    auto pConsole = MakeConsole();
    // 511 characters is the longest line accepted. At 512 the line is dropped whole: it is neither
    // shown, kept nor logged, whatever the flag says.
    const std::string fits(511, 'a');
    const std::string tooLong(512, 'b');
    EXPECT_NE(pConsole->AddLine(fits.c_str(), true), 0);
    EXPECT_EQ(pConsole->AddLine(tooLong.c_str(), true), 0);
    EXPECT_EQ(pConsole->AddLine(tooLong.c_str(), false), 0);
    EXPECT_EQ(pConsole->AddLine(nullptr, true), 0);
    EXPECT_EQ(pConsole->AddLine("shown only", false), 0);  // without the flag nothing is written
    EXPECT_EQ(pConsole->m_shown, (std::vector<std::string>{fits, "shown only"}));
    EXPECT_EQ(KeptLines(*pConsole), (std::vector<std::string>{fits, "shown only"}));

    // 150 lines: every one shown in turn, the console keeps the last 100.
    for (int i = 0; i < 150; ++i) (void)pConsole->AddLine(("line " + std::to_string(i)).c_str(), false);
    const std::vector<std::string> lines = KeptLines(*pConsole);
    ASSERT_EQ(lines.size(), 100u);
    EXPECT_EQ(lines.front(), "line 50");
    EXPECT_EQ(lines.back(), "line 149");
    EXPECT_EQ(pConsole->m_shown.size(), 152u);

    // Writing leaves the caller's folder current.
    SetCurrentDataFolder(7);
    const std::string before = platform::fs::GetThreadDirectory();
    // Bytes above 0x7F must reach the file unchanged. The space after \xA1 also ends the hex
    // escape, which would otherwise swallow the "c" of "code".
    EXPECT_NE(pConsole->AddLine("\xB0\xA1 code-page bytes", true), 0);
    EXPECT_EQ(platform::fs::GetThreadDirectory(), before);

    pConsole.reset();
    const std::vector<std::string> log = LogLines();
    // Opening line, the 511 characters, the code-page line and the closing line: neither the
    // refused lines nor those added without the flag were written.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[1], fits);
    EXPECT_EQ(log[2], "\xB0\xA1 code-page bytes");
}

TEST_F(ConsoleCoreFixture, KeepsTheLastHundredLinesInOrder) {
    struct Case {
        int nAdded;
        int nKept;
        int nFirst;  // the number of the oldest kept line
    };
    // The counts sit on both sides of the limit and go round it more than once. The oldest kept
    // number is nAdded - 100, or 0 below that: 101 gives 1, 257 gives 157.
    for (const Case& c : {Case{0, 0, 0}, Case{1, 1, 0}, Case{99, 99, 0}, Case{100, 100, 0}, Case{101, 100, 1},
                          Case{200, 100, 100}, Case{257, 100, 157}}) {
        RecordingConsole console;  // no log file: lines are only kept and shown
        for (int i = 0; i < c.nAdded; ++i) (void)console.AddLine(std::to_string(i).c_str(), true);
        ASSERT_EQ(console.GetLineCount(), c.nKept) << c.nAdded;
        for (int i = 0; i < c.nKept; ++i)
            ASSERT_EQ(std::string(console.GetLine(i)), std::to_string(c.nFirst + i))
                << c.nAdded << " at " << i;
        EXPECT_EQ(console.m_shown.size(), static_cast<std::size_t>(c.nAdded));
    }
}

// A failed open must not stop the console from showing lines, but AddLine then returns 0 even with
// the log flag set, since nothing was written.
TEST_F(ConsoleCoreFixture, WithoutLogFileLinesAreOnlyShown) {
    // A folder where the file should be makes the open fail.
    ASSERT_EQ(_mkdir((m_tree.WindowsRoot() + "\\System\\Debug.txt").c_str()), 0);
    {
        RecordingConsole console;
        EXPECT_FALSE(console.OpenLogFile());
        EXPECT_FALSE(console.IsLogFileOpen());
        EXPECT_EQ(console.AddLine("shown", true), 0);
        EXPECT_EQ(console.m_shown, (std::vector<std::string>{"shown"}));
    }  // no closing line, no crash
}

TEST_F(ConsoleCoreFixture, CommandTable) {
    // One console serves all the cases, so its log gathers the refusals of the whole table for the
    // count at the end.
    auto pConsole = MakeConsole();
    // The two empty entries are filled in for each case, because those steps carry the map name.
    const std::vector<std::string> loadSteps = {"",
                                                "ClearGameData",
                                                "CharData::Clear",
                                                "",
                                                "StartLoadingThread",
                                                "hide LevelPanel",
                                                "hide RoomLobby",
                                                "hide RoomSetting"};
    for (const ConsoleCommandCase& c : ConsoleCommandTable()) {
        SCOPED_TRACE(c.szWhat);
        fake::ResetConsoleSeams();
        pConsole->m_shown.clear();
        // A marker value: if it is still there after the command, the map name was not touched.
        std::snprintf(g_szMapName, sizeof g_szMapName, "%s", "Before");
        const int nResult = pConsole->ExecuteCommand(c.text.c_str());
        if (c.bStartsLoad) {
            EXPECT_EQ(nResult, 0);
            std::vector<std::string> expect = loadSteps;
            expect[0] = "QueueMapLoad " + c.mapName;          // asked first: no loader runs here
            expect[3] = "PrepareLoadingScreen " + c.mapName;  // the name is copied before this step
            EXPECT_EQ(fake::ConsoleSteps(), expect);
            EXPECT_EQ(std::string(g_szMapName), c.mapName);

            // While a loader runs the accepted name is only queued: nothing is cleared or started.
            fake::ResetConsoleSeams();
            fake::SetLoaderRuns(true);
            std::snprintf(g_szMapName, sizeof g_szMapName, "%s", "Before");
            EXPECT_EQ(pConsole->ExecuteCommand(c.text.c_str()), 0);
            EXPECT_EQ(fake::ConsoleSteps(), (std::vector<std::string>{"QueueMapLoad " + c.mapName}));
            EXPECT_EQ(std::string(g_szMapName), "Before");
        } else {
            EXPECT_TRUE(fake::ConsoleSteps().empty());
            EXPECT_EQ(std::string(g_szMapName), "Before");
            // In this branch a result of 0 marks a refused "/map", which also shows one line;
            // other text returns non-zero and shows nothing.
            EXPECT_EQ(nResult == 0, c.bLogsRefusal);  // 0 only after "/map"
        }
        // m_shown is not cleared between the two runs of an accepted command, so this covers both:
        // neither may show a line.
        EXPECT_EQ(pConsole->m_shown.size(), c.bLogsRefusal ? 1u : 0u);
    }
    pConsole.reset();
    // The four refusals went to the log file as well.
    EXPECT_EQ(LogLines().size(), 2u + 4u);
}

TEST_F(ConsoleCoreFixture, RecallWalksTheFiveCommandsAndStopsAtAnEmptyEntry) {
    RecordingConsole console;
    EXPECT_EQ(console.RecallHistory(+1), nullptr);  // empty history: nothing, the index stays
    EXPECT_EQ(console.GetHistoryIndex(), 0);
    // Six pushes into five places: "1" drops out, leaving 6, 5, 4, 3, 2 from index 0 on, newest
    // first.
    for (const char* sz : {"1", "2", "3", "4", "5", "6"}) console.PushHistory(sz);
    struct Step {
        int nStep;
        const char* szShown;
        int nIndexAfter;
    };
    // Recall returns the entry at the index and then moves the index, wrapping at both ends. From
    // 0, -1 returns "6" and moves to 4; the next -1 returns "2" from place 4 and moves to 3.
    for (const Step& s :
         {Step{-1, "6", 4}, Step{-1, "2", 3}, Step{+1, "3", 4}, Step{+1, "2", 0}, Step{+1, "6", 1}}) {
        const char* szShown = console.RecallHistory(s.nStep);
        ASSERT_NE(szShown, nullptr);
        EXPECT_STREQ(szShown, s.szShown);
        EXPECT_EQ(console.GetHistoryIndex(), s.nIndexAfter);
    }
    // The walk left the index at 1. Getting nothing with the index at 0 shows that a push goes
    // back to the newest entry and that an empty entry does not move the index.
    console.PushHistory(nullptr);  // an empty entry
    EXPECT_EQ(console.RecallHistory(+1), nullptr);
    EXPECT_EQ(console.GetHistoryIndex(), 0);
}
