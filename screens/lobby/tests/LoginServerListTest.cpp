// The login screen's two sources of the server list: the local file and the download named by the
// options file, into the server list screen.
#include <kv/testing/LoopbackHttpServer.h>
#include <kv/testing/TempInstallTree.h>
#include <kv/wininet/HttpTestHooks.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/file/DataFolders.h"
#include "screens/lobby/LoginDlg.h"
#include "screens/lobby/ServerListDlg.h"
#include "screens/lobby/ServerListDownload.h"

namespace {

using platform::testing::CHttpReply;
using platform::testing::LoopbackHttpServer;
using platform::testing::TempInstallTree;

// The tests call the two static loaders of the login screen directly and read the result from the
// entries of a server list screen, which the loaders reach through g_pServerListDlg. The system
// folder is moved into a temporary tree, where the list files and the options file are written
// before each call. A test that loads more than once calls ResetServers in between, so that a
// count belongs to the last load. This list opens with two comment lines, one with slashes and one
// with a semicolon, that must not become servers.
const char kDemoList[] =
    "// Korvane demo servers\r\n; one record a line: tag name address value second third load\r\n"
    "ADDSERVER KV Local-Quiet 127.0.0.1 1 0 0 100\r\nADDSERVER KV Local-Normal 127.0.0.1 2 0 0 1400\r\n"
    "ADDSERVER KV Local-Full 127.0.0.1 3 0 0 3451\r\n";

class LoginServerListTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_pServerListDlg = &m_screen;  // not created: the entries are all these tests read
        std::snprintf(m_szSavedSystemDir, sizeof m_szSavedSystemDir, "%s", g_szSystemDir);
        std::snprintf(g_szSystemDir, sizeof g_szSystemDir, "%s\\System\\", m_tree.WindowsRoot().c_str());
    }
    void TearDown() override {
        // The screen is a member of the fixture and dies with it, so the global must not keep
        // pointing at it.
        g_pServerListDlg = nullptr;
        std::snprintf(g_szSystemDir, sizeof g_szSystemDir, "%s", m_szSavedSystemDir);
        platform::SetHttpCaFileForTests(nullptr);
    }
    std::string SystemFile(const char* szName) const {
        return m_tree.WindowsRoot() + "\\System\\" + szName;
    }
    int CountServers() const {
        int n = 0;
        // An entry is in use when its free field is 0, so this counts the servers held and not the
        // slots.
        for (int i = 0; i < CServerListDlg::kEntryCount; ++i) n += m_screen.GetEntry(i).free == 0 ? 1 : 0;
        return n;
    }
    // No file of that name was left anywhere in the installation.
    bool LeftNowhere(const char* szName) const {
        // Walks the whole tree and not just the System folder, so a file dropped anywhere in the
        // installation is found.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_tree.NativeRoot()))
            if (entry.path().filename() == szName) return false;
        return true;
    }

    TempInstallTree m_tree;
    CServerListDlg m_screen;
    char m_szSavedSystemDir[kDataFolderSize] = {};
};

TEST_F(LoginServerListTest, TheLocalFileAddsItsServersInOrder) {
    // A file that cannot be opened and a null name both give -1 and add nothing; a file that was
    // read gives 1.
    EXPECT_EQ(CLoginDlg::LoadServerListFile(SystemFile("Serverlist.list").c_str()), -1) << "no file";
    EXPECT_EQ(CLoginDlg::LoadServerListFile(nullptr), -1);
    EXPECT_EQ(CountServers(), 0);
    ASSERT_TRUE(m_tree.WriteFile("System/Serverlist.list", kDemoList));
    EXPECT_EQ(CLoginDlg::LoadServerListFile(SystemFile("Serverlist.list").c_str()), 1);
    ASSERT_EQ(CountServers(), 3);
    const int loads[3] = {100, 1400, 3451};
    for (int i = 0; i < 3; ++i) {
        // The two numbers agree here but have different sources: the index counts the records from
        // 1, and the value is the first number behind the address.
        EXPECT_EQ(m_screen.GetEntry(i).index, i + 1);
        EXPECT_EQ(m_screen.GetEntry(i).value, i + 1);
        EXPECT_EQ(m_screen.GetEntry(i).load, loads[i]);
        EXPECT_EQ(m_screen.GetEntry(i).status, 0);
        EXPECT_STREQ(m_screen.GetEntry(i).address, "127.0.0.1");
    }
    EXPECT_STREQ(m_screen.GetEntry(2).name, "Local-Full");
    // Twelve records: the screen keeps the first ten, numbered as in the file.
    m_screen.ResetServers();
    std::string twelve;
    for (int i = 1; i <= 12; ++i) twelve += "ADDSERVER t S" + std::to_string(i) + " 10.0.0.1 0 0 0 0\n";
    ASSERT_TRUE(m_tree.WriteFile("System/twelve.list", twelve));
    // The result is still 1 although two of the twelve records found no slot. The last entry kept
    // has index 10, so the numbering starts at 1 again after the reset.
    EXPECT_EQ(CLoginDlg::LoadServerListFile(SystemFile("twelve.list").c_str()), 1);
    EXPECT_EQ(CountServers(), 10);
    EXPECT_EQ(m_screen.GetEntry(9).index, 10);
}

TEST_F(LoginServerListTest, AFileLargerThanTheBoundLosesOnlyItsCutWord) {
    // The bound falls inside the last record's load: "3451" would be read as "34".
    const std::string record = "ADDSERVER t Last 127.0.0.1 1 0 0 3451\n";
    // The record is 38 bytes long, so 35 of them lie before the bound.
    const std::size_t nCutInside = record.size() - 3;  // "34" before the bound, "51\n" after it
    // Fills the file up to 35 bytes before the bound with one long comment line. Its last byte is
    // made a line end, because the record would otherwise be part of the comment. The whole file
    // is 3 bytes longer than the bound.
    std::string text(kMaxServerListBody - nCutInside, ';');
    text[0] = ';';
    text[text.size() - 1] = '\n';
    text += record;
    ASSERT_TRUE(m_tree.WriteFile("System/big.list", text));
    EXPECT_EQ(CLoginDlg::LoadServerListFile(SystemFile("big.list").c_str()), 1);
    ASSERT_EQ(CountServers(), 1);
    // The record itself is kept, since its name and address came before the cut.
    EXPECT_EQ(m_screen.GetEntry(0).load, 0) << "the cut number is dropped, never read as 34";
}

TEST_F(LoginServerListTest, TheDownloadIsNamedByTheOptionsFileAndLeavesNoFile) {
    LoopbackHttpServer server{LoopbackHttpServer::Transport::Https};
    ASSERT_FALSE(server.CaFile().empty());
    platform::SetHttpCaFileForTests(server.CaFile().c_str());
    server.Serve("/lists/kv.txt", {200, "", kDemoList});
    // The default path serves a list of one server and the named path one of three, so the count
    // shows which was fetched.
    server.Serve("/kv_patch/serverlist.txt", {200, "", "ADDSERVER t Default 127.0.0.1 0 0 0 0\n"});
    const std::string host = "127.0.0.1:" + std::to_string(server.Port());
    struct Case {
        const char* label;
        std::string ini;  // System/Korvane.ini; empty: no file
        int nServers;
        const char* szRequest;  // the path asked for; null: nothing
    };
    // The last case puts an "x" behind the port number, which must stop the download before a
    // request is sent.
    const Case cases[] = {
        {"no options file", "", 0, nullptr},
        {"no host set up", "[KVWeb]\r\nFileName=/lists/kv.txt\r\n", 0, nullptr},
        {"host and path", "[KVWeb]\r\nUrl=" + host + "\r\nFileName=/lists/kv.txt\r\n", 3, "/lists/kv.txt"},
        {"the default path", "[KVWeb]\r\nUrl=" + host + "\r\n", 1, "/kv_patch/serverlist.txt"},
        {"a host that is no host", "[KVWeb]\r\nUrl=" + host + "x\r\n", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        m_screen.ResetServers();
        std::filesystem::remove(m_tree.NativePath("System/Korvane.ini"));
        if (!c.ini.empty()) {
            ASSERT_TRUE(m_tree.WriteFile("System/Korvane.ini", c.ini));
        }
        // The server's record of requests runs on through all cases, so each case is measured
        // against the count before it.
        const std::size_t nBefore = server.Requests().size();
        // The result is 1 even where nothing was downloaded, so the server count and the requests
        // have to tell the cases apart.
        EXPECT_EQ(CLoginDlg::DownloadServerList(), 1);
        EXPECT_EQ(CountServers(), c.nServers);
        ASSERT_EQ(server.Requests().size(), nBefore + (c.szRequest ? 1 : 0));
        if (c.szRequest) {
            EXPECT_EQ(server.Requests().back(), c.szRequest);
        }
        EXPECT_TRUE(LeftNowhere("ts.list"));
    }
}

}  // namespace
