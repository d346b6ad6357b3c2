// The pure parts of the entry: the login mode, updater processes and old files.
#include "game/client/ClientEntry.h"
#include "game/client/LoginMode.h"

#include "engine/file/DataFolders.h"
#include "engine/script/Script.h"

#include <kv/base/LastError.h>
#include <kv/testing/TempInstallTree.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The rows pin down the edges of the parse. A leading space or tab gives 0 instead of the number
// behind it, a sign is taken once ("-1" is -1, "--1" is 0), and digits count up to the first other
// character, so "12abc" is 12. A value one past either end of a 32-bit int gives 0 and is not
// clamped: 2147483647 is kept, 2147483648 becomes 0.
TEST(LoginMode, ComesFromTheFirstFieldAsASignedDecimal) {
    const std::string strDigits600(600, '7');
    struct CRow {
        std::string strLine;
        int nExpected;
    };
    const CRow rows[] = {
        {"1", 1},
        {"0 0", 0},
        {"1\tx y", 1},
        {"1 x\ty", 1},
        {" 1", 0},
        {"\t1", 0},
        {"   ", 0},
        {"abc", 0},
        {"-1", -1},
        {"+5", 5},
        {"12abc", 12},
        {"--1", 0},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", 0},
        {"-2147483649", 0},
        {strDigits600, 0},
        {"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 32 33 34 35 36 "
         "37 "
         "38 39 40 41 42 43 44 45 46 47 48 49 50 51 52 53",
         1},
    };
    for (const CRow& row : rows) EXPECT_EQ(ParseLoginMode(row.strLine.c_str()), row.nExpected) << row.strLine;
    // Null stands outside the table because a std::string row cannot be built from it.
    EXPECT_EQ(ParseLoginMode(nullptr), 0);
}

// A scripted process list: names, which can be opened and ended, and what happened.
class CScriptedProcesses final : public IProcessCalls {
public:
    // Both flags default to true, so a row holding just a name is a process that can be opened and
    // ended.
    struct CProcess {
        std::string strName;
        bool bOpens = true;
        bool bEnds = true;
    };
    std::vector<CProcess> processes;
    std::vector<std::string> ended;
    // Names are noted before the open is refused or granted, so a refused process appears here
    // too.
    std::vector<std::string> opened;
    // Snapshot and each granted Open add one, Close takes one away. A test that ends at 0 shows
    // that the code under test closed as many handles as it got, on its failure paths as well.
    int nOpenHandles = 0;
    DWORD dwError = 0;

    HANDLE Snapshot() override {
        ++nOpenHandles;
        return reinterpret_cast<HANDLE>(1);
    }
    BOOL First(HANDLE, PROCESSENTRY32* p) override {
        m_nNext = 0;
        return Next(nullptr, p);
    }
    BOOL Next(HANDLE, PROCESSENTRY32* p) override {
        if (m_nNext >= processes.size()) return FALSE;
        std::memset(p->szExeFile, 0, sizeof p->szExeFile);
        std::strncpy(p->szExeFile, processes[m_nNext].strName.c_str(), sizeof p->szExeFile - 1);
        // The id is the index plus 100, and Open and Terminate subtract 100 to find the process
        // again: the third entry has id 102 and leads back to index 2.
        p->th32ProcessID = static_cast<DWORD>(100 + m_nNext);
        ++m_nNext;
        return TRUE;
    }
    HANDLE Open(DWORD dwId) override {
        const CProcess& process = processes[dwId - 100];
        opened.push_back(process.strName);
        if (!process.bOpens) {
            dwError = ERROR_ACCESS_DENIED;
            return nullptr;
        }
        ++nOpenHandles;
        // The handle carries the id itself, which is how Terminate knows the process without a
        // table of handles.
        return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(dwId));
    }
    BOOL Terminate(HANDLE h, UINT) override {
        const CProcess& process = processes[reinterpret_cast<uintptr_t>(h) - 100];
        if (!process.bEnds) {
            dwError = 5;
            return FALSE;
        }
        ended.push_back(process.strName);
        return TRUE;
    }
    // Reports 0 and not STILL_ACTIVE, so a process asked about looks finished at once.
    BOOL GetExitCode(HANDLE, DWORD* p) override {
        *p = 0;
        return TRUE;
    }
    void Close(HANDLE) override { --nOpenHandles; }
    DWORD LastError() override { return dwError; }

private:
    std::size_t m_nNext = 0;
};

// The near misses are one name that goes on after the wanted one and one that stops a letter
// short: the whole name has to match, with letter case ignored.
TEST(KillUpdaterProcess, EndsEveryProcessOfTheNameInAnyLetterCase) {
    CScriptedProcesses list;
    list.processes = {
        {"kvupdater.EXE"}, {"KVUpdater.exe.bak"}, {"bash"}, {"KVUPDATER.EXE"}, {"KVUpdater.ex"}};
    EXPECT_EQ(KillUpdaterProcess("KVUpdater.exe", list), 0);
    EXPECT_EQ(list.ended, (std::vector<std::string>{"kvupdater.EXE", "KVUPDATER.EXE"}));
    EXPECT_EQ(list.opened, list.ended);  // other processes are never opened
    EXPECT_EQ(list.nOpenHandles, 0);
}

// In both rows the first process fails and the second would end normally. The refused open still
// returns its error although the second process was ended after it.
TEST(KillUpdaterProcess, AFailureReturnsItsCodeAndOnlyARefusedOpenLetsTheRestBeEnded) {
    struct CRow {
        bool bOpens, bEnds;
        int nExpected;
        std::vector<std::string> ended;
    };
    // A process the system will not let this client open (outside its installation) is passed
    // over; one that was opened but could not be ended leaves the rest alone.
    for (const CRow& row : {CRow{false, true, static_cast<int>(ERROR_ACCESS_DENIED), {"kvupdater.exe"}},
                            CRow{true, false, 5, {}}}) {
        CScriptedProcesses list;
        list.processes = {{"KVUpdater.exe", row.bOpens, row.bEnds}, {"kvupdater.exe"}};
        EXPECT_EQ(KillUpdaterProcess("KVUpdater.exe", list), row.nExpected);
        EXPECT_EQ(list.ended, row.ended);
        EXPECT_EQ(list.nOpenHandles, 0);
    }
}

// "..x" passes because dots are refused just as the whole names "." and "..", while a separator or
// a drive colon is refused wherever it stands.
TEST(ObsoleteFiles, PlainFolderNamesOnly) {
    for (const char* szName : {"Old", "Texture2005", "a b", "..x"})
        EXPECT_TRUE(IsPlainFolderName(szName)) << szName;
    for (const char* szName : {"", ".", "..", "a\\b", "Z:\\x", "/x", "a/b", "C:"})
        EXPECT_FALSE(IsPlainFolderName(szName)) << szName;
    EXPECT_FALSE(IsPlainFolderName(nullptr));
}

class ObsoleteFilesTest : public ::testing::Test {
protected:
    // Beside the entries to be deleted lie neighbours that must survive, so a deletion that
    // reaches too far shows up. A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(InitEngine());
        for (const char* szFile :
             {"System/mssmp3.asi", "System/keep.asi", "Texture/Sprite/a.dds", "Texture/InGame/b/c.dds",
              "Texture/Decal/d.dds", "Texture/Old/e.dds", "Texture/Keep/f.dds", "Texture/keep.dds",
              "Data/items.scp", "Data/branch.scp", "Data/gg.fpk", "Data/items.bin", "x/outside.txt"})
            ASSERT_TRUE(m_tree.WriteFile(szFile, "x"));
    }
    bool Exists(const char* szRelative) const {
        return std::filesystem::exists(m_tree.NativePath(szRelative));
    }
    // Backslashes and quotes are escaped so that the name reaches the script variable unchanged:
    // a\b is written as "a\\b" between the script's quotes.
    static void SetOldFolderText(const std::string& strName) {
        std::string script = "m410 = \"";
        for (char c : strName) {
            if (c == '\\' || c == '"') script += '\\';
            script += c;
        }
        (void)RunScriptString((script + "\"").c_str());
    }

    // Each test gets its own tree, since googletest builds a new fixture object for every test.
    platform::testing::TempInstallTree m_tree;
};

// The folders go with all they hold, such as Texture/InGame with its nested b/c.dds. Texture/Old
// goes because the script names it, while Texture/Keep beside it stays.
TEST_F(ObsoleteFilesTest, RemovesTheListedFilesAndFoldersAndKeepsTheRest) {
    SetOldFolderText("Old");
    DeleteObsoleteFiles();
    for (const char* szGone : {"System/mssmp3.asi", "Texture/Sprite", "Texture/InGame", "Texture/Decal",
                               "Texture/Old", "Data/items.scp", "Data/branch.scp", "Data/gg.fpk"})
        EXPECT_FALSE(Exists(szGone)) << szGone;
    for (const char* szKept :
         {"System/keep.asi", "Texture/Keep/f.dds", "Texture/keep.dds", "Data/items.bin", "x/outside.txt"})
        EXPECT_TRUE(Exists(szKept)) << szKept;
    // Everything already gone: no error, nothing else touched.
    DeleteObsoleteFiles();
    EXPECT_TRUE(Exists("Texture/keep.dds"));
}

// Joined to the Texture folder, an empty name or "." would mean Texture itself and ".." the folder
// above it, so one bad name could take far more than an old folder. The files checked are ones
// that also survive a valid name. The tree is shared by all the names, and the checks run after
// each so that a loss is reported with the name that caused it.
TEST_F(ObsoleteFilesTest, AnOldFolderNameThatIsNoPlainNameDeletesNothing) {
    for (const char* szName : {"", "..", "a\\b", "Z:\\x", "/x", "."}) {
        SetOldFolderText(szName);
        DeleteObsoleteFiles();
        EXPECT_TRUE(Exists("Texture/Keep/f.dds")) << szName;
        EXPECT_TRUE(Exists("Texture/keep.dds")) << szName;
        EXPECT_TRUE(Exists("System/keep.asi")) << szName;
        EXPECT_TRUE(Exists("x/outside.txt")) << szName;
        EXPECT_TRUE(Exists("Data/items.bin")) << szName;
    }
}

}  // namespace
