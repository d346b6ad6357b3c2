#include "engine/console/ConsoleCore.h"

#include "engine/console/ConsoleCommand.h"
#include "engine/file/DataFolders.h"
#include "engine/services/CharData.h"
#include "engine/services/GameData.h"
#include "engine/services/LevelPanel.h"
#include "engine/services/LoadingThread.h"
#include "engine/services/RoomScreens.h"

#include <kv/crt/Stdio.h>
#include <kv/crt/StrCompat.h>
#include <kv/fs/CurrentDir.h>
#include <kv/win32/Time.h>

#include <cstring>

namespace {

constexpr int kSystemFolder = 1;  // entry of the data-folder table
constexpr int kCurrentDirectorySize = 512;

}  // namespace

CConsoleCore::CConsoleCore() = default;

CConsoleCore::~CConsoleCore() {
    if (m_pLogFile) WriteStampedLine("Log file closed");
}

bool CConsoleCore::OpenLogFile() {
    // A console made again starts a new log: the old file is closed without a closing line.
    SetCurrentDataFolder(kSystemFolder);
    m_pLogFile.reset(kv_fopen("Debug.txt", "wt+"));
    if (m_pLogFile) WriteStampedLine("Log file opened");
    return m_pLogFile != nullptr;
}

void CConsoleCore::WriteStampedLine(const char* szWhat) {
    SYSTEMTIME st{};
    GetLocalTime(&st);
    // The minute stands before the hour in every stamp of this file; readers of old logs rely on
    // the order, so it stays.
    std::fprintf(m_pLogFile.get(), "[System ]  %d/%d/%d %d:%d:%d : %s\n", st.wDay, st.wMonth, st.wYear,
                 st.wMinute, st.wHour, st.wSecond, szWhat);
    std::fflush(m_pLogFile.get());
}

const char* CConsoleCore::GetLine(int nIndex) const {
    return m_szLines[(m_nFirstLine + nIndex) % kMaxLines];
}

void CConsoleCore::ShowLine(const char*) {}

int CConsoleCore::AddLine(const char* szText, bool bToFile) {
    if (szText == nullptr || strnlen(szText, kMaxLineLength + 1) > static_cast<std::size_t>(kMaxLineLength))
        return 0;
    char* szKept = m_szLines[(m_nFirstLine + m_nLineCount) % kMaxLines];
    if (m_nLineCount == kMaxLines)
        m_nFirstLine = (m_nFirstLine + 1) % kMaxLines;  // the oldest line's slot takes the new one
    else
        ++m_nLineCount;
    std::memcpy(szKept, szText, std::strlen(szText) + 1);  // fits: checked against the slot above
    ShowLine(szKept);
    if (!bToFile || !m_pLogFile) return 0;

    char szSaved[kCurrentDirectorySize] = {};
    const DWORD nSaved = GetCurrentDirectoryA(sizeof szSaved, szSaved);
    SetCurrentDataFolder(kSystemFolder);
    const bool bWritten = std::fputs(szText, m_pLogFile.get()) != EOF &&
                          std::fputs("\n", m_pLogFile.get()) != EOF && std::fflush(m_pLogFile.get()) == 0;
    if (nSaved > 0 && nSaved < sizeof szSaved) (void)SetCurrentDirectoryA(szSaved);
    return bWritten ? 1 : 0;
}

int CConsoleCore::ExecuteCommand(const char* szText) {
    CConsoleCommand command;
    ParseConsoleCommand(szText != nullptr ? szText : "", command);
    const int nCompare = _stricmp(command.szCommand, "/map");
    if (nCompare != 0) return nCompare;

    // The name comes from the edit line and from server packets, and names a folder below Maps:
    // a name that could leave that folder starts nothing.
    const char* szName = command.szArgs[0];
    if (!IsSafeMapName(szName)) {
        char szLine[128];
        std::snprintf(szLine, sizeof szLine, "/map refused the map name \"%.64s\"", szName);
        (void)AddLine(szLine, true);
        return 0;
    }
    // While a loader runs the name waits for it: clearing the level now would free what the
    // loader is filling.
    if (QueueMapLoad(szName)) return 0;
    LoadMap(szName);
    return 0;
}

void CConsoleCore::LoadMap(const char* szName) {
    ClearGameData();
    CharData::Clear();
    std::snprintf(g_szMapName, sizeof g_szMapName, "%s", szName);
    (void)PrepareLoadingScreen(nullptr);
    StartLoadingThread(nullptr);
    HideLevelPanel();
    HideRoomLobby();
    HideRoomSettingPanel();
}

void CConsoleCore::PushHistory(const char* szText) {
    for (int i = kHistorySize - 1; i > 0; --i) std::memcpy(m_szHistory[i], m_szHistory[i - 1], kHistoryText);
    std::snprintf(m_szHistory[0], kHistoryText, "%s", szText != nullptr ? szText : "");
    m_nHistoryIndex = 0;
}

const char* CConsoleCore::RecallHistory(int nStep) {
    const char* szEntry = m_szHistory[m_nHistoryIndex];
    if (szEntry[0] == '\0') return nullptr;
    m_nHistoryIndex = (m_nHistoryIndex + nStep + kHistorySize) % kHistorySize;
    return szEntry;
}
