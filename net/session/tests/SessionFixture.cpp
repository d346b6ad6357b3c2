/*
 * Brings the session's globals to a known state before a test and takes them down afterwards.
 * SetUp goes in order: recorders and folders, then the console, the script texts, the item table
 * and last the plain globals and the clock. The fixture owns the console while g_pConsole merely
 * points to it. TearDown removes the session while the console still exists, then clears the
 * pointer before destroying the console. The helpers read back the log, the console and the
 * message queue, so tests can check effects from outside.
 */
#include "net/session/tests/SessionFixture.h"

#include "ui/console/Console.h"
#include "engine/services/fake/ConsoleSeamsFake.h"
#include "ui/console/tests/fakes/ConsoleFakes.h"
#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "engine/script/Script.h"
#include "game/datakey/DataTableKey.h"
#include "game/options/GameOption.h"
#include "game/tables/DataScriptFile.h"
#include "game/tables/ItemTable.h"
#include "net/session/AuthConnection.h"
#include "net/session/LoginRecord.h"
#include "net/session/NetProgramState.h"
#include "tools/kvcontent/ContentTexts.h"
#include "tools/kvcontent/ContentTree.h"

#include <kv/crt/Stdio.h>
#include <kv/fs/CurrentDir.h>
#include <kv/win32/Message.h>

#include <cstdio>

namespace {

// Failures are recorded without stopping, because the fatal assertions of GoogleTest need a
// function returning void. An unknown name therefore yields empty bytes and a failed test.
std::string GeneratedData(const std::string& strName) {
    for (const kvcontent::CContentRow& row : kvcontent::BuildContentTree()) {
        if (row.strFolder != "Data" || row.strName != strName) continue;
        std::string bytes;
        EXPECT_TRUE(row.make(bytes)) << strName;
        return bytes;
    }
    ADD_FAILURE() << "the generator writes no Data\\" << strName;
    return {};
}

}  // namespace

std::string Xor(std::string bytes, unsigned char byKey) {
    for (char& c : bytes) c = static_cast<char>(c ^ static_cast<char>(byKey));
    return bytes;
}

void SessionFixture::SetUp() {
    // Noted before the data folders are set up, so that TearDown can return the thread to where it
    // was.
    m_strSavedDir = platform::fs::GetThreadDirectory();
    session_fakes::Reset();
    room_fakes::Reset();
    console_fakes::Reset();
    fake::ResetConsoleSeams();
    ASSERT_EQ(SetupDataFolders(), 1);
    m_pConsole = std::make_unique<CConsole>();
    ASSERT_EQ(m_pConsole->Create(nullptr, 500, 500), 1);
    g_pConsole = m_pConsole.get();

    ASSERT_TRUE(InitScript());
    for (const kvcontent::CTextRow& row : kvcontent::TextRows()) {
        // Each row becomes an assignment such as ID = [[text]]. The double brackets let a text
        // hold quotes and backslashes unescaped, but a text containing ]] would end early.
        const std::string chunk =
            std::string(row.szId) + " = [[" + reinterpret_cast<const char*>(row.szEnglish) + "]]";
        ASSERT_STREQ(RunScriptString(chunk.c_str()), "::PROCESS SUCCESS") << chunk;
    }

    // The table is global, so rows left by an earlier test go before the generated file is loaded.
    g_ItemTable.Clear();
    ASSERT_TRUE(m_tree.WriteFile("Data/items.bin", GeneratedData("items.bin")));
    const std::string strItems = m_tree.WindowsRoot() + "\\Data\\items.bin";
    ASSERT_EQ(LoadDataByScriptFile(strItems.c_str(), kDataScriptItems, kDataTableKey), 1);

    g_LoginRecord = CLoginRecord{};
    g_nLoginMode = 0;
    g_nAgeValue = 33;
    g_ServerCount = 0;
    g_bLobbyConnectStarted = false;
    g_NetProgramState = CNetProgramState{};
    g_Option = GameOption{};
    HardwarePoint = 0;
    ResetAllSlots(nullptr);
    g_pClientSession = nullptr;
    g_pAuthConnection = nullptr;
    // A start other than 0 lets a stamped time be told from one that was not set.
    m_clock.SetMs(1000000);
    (void)TakePostedCloses();
}

void SessionFixture::TearDown() {
    // A session put into this global belongs to the fixture from then on, so a test must create it
    // with new and not delete it without clearing the pointer. The auth connection below is only
    // forgotten, not deleted.
    if (g_pClientSession != nullptr) {
        g_pClientSession->Reset();
        delete g_pClientSession;
        g_pClientSession = nullptr;
    }
    g_pAuthConnection = nullptr;
    g_pConsole = nullptr;
    m_pConsole.reset();
    g_ItemTable.Clear();
    (void)g_DataManager.finalize();
    platform::fs::SetThreadDirectory(m_strSavedDir);
}

// A missing file gives no lines. Only text closed by a line feed counts: "a\nb" yields just "a".
// The file is read as binary, so a carriage return before the line feed stays in the line.
std::vector<std::string> SessionFixture::LogLines() const {
    std::vector<std::string> lines;
    FILE* pFile = kv_fopen((m_tree.WindowsRoot() + "\\System\\Debug.txt").c_str(), "rb");
    if (pFile == nullptr) return lines;
    std::string all;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pFile)) > 0) all.append(buffer, n);
    std::fclose(pFile);
    std::size_t start = 0;
    for (std::size_t end; (end = all.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(all.substr(start, end - start));
    return lines;
}

std::vector<std::string> SessionFixture::ConsoleLines() {
    const auto lines = console_fakes::ListLines();
    return {lines.begin(), lines.end()};
}

std::string SessionFixture::Text(const char* szId) {
    return GetScriptString(szId);
}

// Taking the messages out makes a second call return 0 until another close is posted. SetUp calls
// this to drop closes left by an earlier test.
int SessionFixture::TakePostedCloses() {
    int n = 0;
    MSG msg{};
    while (PeekMessageA(&msg, nullptr, WM_CLOSE, WM_CLOSE, PM_REMOVE)) ++n;
    return n;
}
