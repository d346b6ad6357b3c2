/*
 * Runs the console window, its log file and its command. Create builds the controls and opens the
 * log; until then AddLine has no file to write to. Key messages enter through MsgProc, which on
 * Return sends the edit text through AddLine, PushHistory and ExecuteCommand in that order.
 * ExecuteCommand either starts a map load or reports a refused name back through AddLine.
 */
#include "engine/console/Console.h"

#include "engine/console/BackBufferSize.h"
#include "engine/console/ConsoleCommand.h"
#include "engine/file/DataFolders.h"
#include "game/loading/LoadingThread.h"
#include "game/world/GameData.h"
#include "soldier/chars/CharData.h"
#include "ui/toolkit/LevelPanel.h"
#include "ui/toolkit/RoomScreens.h"

#include <kv/crt/Stdio.h>
#include <kv/crt/StrCompat.h>
#include <kv/fs/CurrentDir.h>
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>
#include <kv/win32/Time.h>

#include <cstring>

CConsole* g_pConsole = nullptr;

namespace {

// Entries of the data-folder table.
constexpr int kRootFolder = 0;
constexpr int kSystemFolder = 1;
constexpr int kTextureFolder = 2;

constexpr DWORD kListStyle = 0x100;
constexpr int kEditMaxLength = 100;
constexpr int kCurrentDirectorySize = 512;

}  // namespace

CConsole::CConsole() = default;

CConsole::~CConsole() {
    // The body runs before the members are destroyed, so the file is still open here; m_pLogFile
    // closes it afterwards.
    if (m_pLogFile) WriteStampedLine("Log file closed");
}

int CConsole::Create(CRenderer* pRenderer, int nWidth, int nHeight) {
    SetCurrentDataFolder(kTextureFolder);  // the toolkit loads the skins from there
    CRectangle rcDialog(0, 0, nWidth, nHeight);
    if (CGUIDialog::Create("Console", kStyleCloseButton, &rcDialog, nullptr, kDialogId, pRenderer) == 0)
        return -1;

    CRectangle rcList(3, 30, nWidth - 3, nHeight - 29);
    (void)m_TextList.Create("", kListStyle, &rcList, this, 0, pRenderer);
    CRectangle rcEdit(3, nHeight - 28, nWidth - 3, nHeight - 3);
    (void)m_EditLine.Create("", 0, &rcEdit, this, 0, pRenderer);
    m_EditLine.SetMaxLength(kEditMaxLength);

    SetCurrentDataFolder(kRootFolder);
    SetState(kStateHidden);
    int nScreenWidth = 0;
    int nScreenHeight = 0;
    // When the back buffer size is not available the dialog stays at the top left, where rcDialog
    // put it.
    if (GetBackBufferSize(pRenderer, nScreenWidth, nScreenHeight))
        (void)CenterOnScreen(this, nScreenWidth, nScreenHeight);

    // A console made again starts a new log: the old file is closed without a closing line.
    SetCurrentDataFolder(kSystemFolder);
    // kv_fopen runs before reset closes the old file. The writers here flush after each line, so
    // closing the old stream has no buffered text left to write.
    m_pLogFile.reset(kv_fopen("Debug.txt", "wt+"));
    if (m_pLogFile) WriteStampedLine("Log file opened");
    return 1;
}

void CConsole::WriteStampedLine(const char* szWhat) {
    SYSTEMTIME st{};
    GetLocalTime(&st);
    // The minute stands before the hour in every stamp of this file; readers of old logs rely on
    // the order, so it stays.
    std::fprintf(m_pLogFile.get(), "[System ]  %d/%d/%d %d:%d:%d : %s\n", st.wDay, st.wMonth, st.wYear,
                 st.wMinute, st.wHour, st.wSecond, szWhat);
    std::fflush(m_pLogFile.get());
}

int CConsole::AddLine(const char* szText, bool bToFile) {
    // The bounded count reads at most 512 bytes, even of a much longer text: 511 characters pass,
    // 512 are dropped.
    if (szText == nullptr || strnlen(szText, kMaxLineLength + 1) > static_cast<std::size_t>(kMaxLineLength))
        return 0;
    (void)m_TextList.AddString(szText);
    m_TextList.ScrollTo(CGUIListBox::kScrollToLast);
    if (!bToFile || !m_pLogFile) return 0;

    char szSaved[kCurrentDirectorySize] = {};
    const DWORD nSaved = GetCurrentDirectoryA(sizeof szSaved, szSaved);
    SetCurrentDataFolder(kSystemFolder);
    // The chain stops at the first failure, and the flush is part of the result, so 1 means the
    // line has left the stream's buffer.
    const bool bWritten = std::fputs(szText, m_pLogFile.get()) != EOF &&
                          std::fputs("\n", m_pLogFile.get()) != EOF && std::fflush(m_pLogFile.get()) == 0;
    // GetCurrentDirectoryA returns 0 on failure and the needed size when the buffer is too small.
    // In both cases szSaved holds no usable path, so the folder is not restored from it.
    if (nSaved > 0 && nSaved < sizeof szSaved) (void)SetCurrentDirectoryA(szSaved);
    return bWritten ? 1 : 0;
}

int CConsole::ExecuteCommand(const char* szText) {
    CConsoleCommand command;
    ParseConsoleCommand(szText != nullptr ? szText : "", command);
    // The comparison ignores case and covers the whole word: "/MAP" matches, "/mapx" does not and
    // its non-zero result goes back to the caller.
    const int nCompare = _stricmp(command.szCommand, "/map");
    if (nCompare != 0) return nCompare;

    // The name comes from the edit line and from server packets, and names a folder below Maps:
    // a name that could leave that folder starts nothing.
    const char* szName = command.szArgs[0];
    if (!IsSafeMapName(szName)) {
        char szLine[128];
        // At most 64 bytes of the name are printed, so the line needs no more than 93 bytes with
        // its terminator and fits the buffer.
        std::snprintf(szLine, sizeof szLine, "/map refused the map name \"%.64s\"", szName);
        (void)AddLine(szLine, true);
        return 0;
    }
    // The old level and characters are cleared and the name is stored before the loading thread
    // starts, so these steps do not run alongside it.
    ClearGameData();
    CharData::Clear();
    std::snprintf(g_szMapName, sizeof g_szMapName, "%s", szName);  // the parser already cut it to fit
    (void)PrepareLoadingScreen(nullptr);
    StartLoadingThread(nullptr);
    (void)g_LevelPanel.SetState(kStateHidden);
    if (g_pRoomLobbyDlg != nullptr) (void)g_pRoomLobbyDlg->SetState(kStateHidden);
    if (g_pRoomSettingPanel != nullptr) (void)g_pRoomSettingPanel->SetState(kStateHidden);
    return 0;
}

void CConsole::PushHistory(const char* szText) {
    // Copies from the oldest slot down; going upwards would spread entry 0 over all the slots.
    for (int i = kHistorySize - 1; i > 0; --i) std::memcpy(m_szHistory[i], m_szHistory[i - 1], kHistoryText);
    std::snprintf(m_szHistory[0], kHistoryText, "%s", szText != nullptr ? szText : "");
    m_nHistoryIndex = 0;
}

void CConsole::RecallHistory(int nStep) {
    // An empty entry leaves both the edit line and the index unchanged.
    if (m_szHistory[m_nHistoryIndex][0] == '\0') return;
    m_EditLine.SetEditText(m_szHistory[m_nHistoryIndex]);
    (void)m_EditLine.SetFocus(true);
    // The index moves after the entry is shown, so it names the one the next key will show. Adding
    // kHistorySize keeps the remainder from going negative: from 0 a step of -1 gives (0 - 1 + 5)
    // % 5 = 4.
    m_nHistoryIndex = (m_nHistoryIndex + nStep + kHistorySize) % kHistorySize;
}

int CConsole::MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    const bool bKeyDown = msg == WM_KEYDOWN;
    if (bKeyDown && wParam == VK_NUMPAD5 && IsVisible()) {
        (void)SetFocus(false);
        (void)SetState(kStateHidden);
        return 2;
    }
    const bool bReturn = bKeyDown && wParam == VK_RETURN;
    if (bReturn && IsFocused() && IsVisible() && !m_EditLine.IsFocused()) {
        (void)m_EditLine.SetFocus(true);
        // Returning here keeps the key press that only moves the focus from also running the edit
        // line's text below.
        return 2;
    }
    if (!IsEnabled() || m_nState == kStateHidden) return 1;

    // The dialog and its controls get the message first; if they consume it, the Return and
    // history keys below do nothing.
    const int nResult = CGUIDialog::MsgProc(msg, wParam, lParam);
    if (nResult == 2) return 2;

    if (bReturn && m_EditLine.IsFocused()) {
        char szText[CGUIEditBox::kMaxTextLength + 1] = {};
        m_EditLine.GetEditText(szText);
        szText[CGUIEditBox::kMaxTextLength] = '\0';
        // The typed line is shown before it runs, so a refusal appears beneath it. An empty line
        // is neither remembered nor run.
        if (szText[0] != '\0') {
            (void)AddLine(szText, false);
            PushHistory(szText);
            (void)ExecuteCommand(szText);
            m_EditLine.SetEditText("");
        }
    }
    if (bKeyDown && wParam == VK_UP) RecallHistory(+1);
    if (bKeyDown && wParam == VK_DOWN) RecallHistory(-1);
    if (bReturn && IsFocused()) return 2;
    return nResult;
}

int CConsole::CenterOnScreen(CConsole* pConsole, int nWidth, int nHeight) {
    if (pConsole == nullptr) return -1;
    CRectangle rc;
    (void)pConsole->GetRect(&rc);
    const int nConsoleWidth = rc.right - rc.left;
    const int nConsoleHeight = rc.bottom - rc.top;
    // Half the spare space goes on each side: a console 400 wide on a screen 1024 wide spans 312
    // to 712. If it is larger than the screen, the left or top edge becomes negative.
    const int nLeft = (nWidth - nConsoleWidth) / 2;
    const int nTop = (nHeight - nConsoleHeight) / 2;
    CRectangle moved(nLeft, nTop, nLeft + nConsoleWidth, nTop + nConsoleHeight);
    (void)pConsole->SetRect(&moved);
    return 1;
}
