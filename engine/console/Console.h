#pragma once
// The in-game debug console and the writer of the log file: a dialog of the UI toolkit with a
// list that shows the last 100 log lines and an edit line that takes commands. Every log line
// the window procedure formats arrives in AddLine, which shows it and, when asked, appends it to
// "Debug.txt" in the System folder. The one instance is g_pConsole. Main thread only: log lines
// of other threads reach it through the window procedure.
//
// The one command is "/map <name>", typed here or issued by the network handlers to enter a game.
// Log lines are code-page bytes.
#include "ui/toolkit/GUIDialog.h"
#include "ui/toolkit/GUIEditBox.h"
#include "ui/toolkit/GUIListBox.h"

#include <cstdio>
#include <memory>

class CRenderer;

class CConsole : public CGUIDialog {
public:
    static constexpr int kHistorySize = 5;
    static constexpr int kHistoryText = 256;
    static constexpr int kMaxLineLength = 511;  // longer lines are dropped
    static constexpr int kDialogId = 7777;

    CConsole();
    // Writes the closing line when the log file is open, then closes it.
    ~CConsole() override;

    // Builds the dialog, its list and edit line (width x height, hidden, centred on the back
    // buffer) and opens "Debug.txt" in the System folder, truncating it, with an opening line.
    // The System folder is the calling thread's folder afterwards. 1, or -1 when the dialog
    // cannot be created. A log file that cannot be opened is no failure: lines are then only
    // shown. Needs the data-folder table.
    [[nodiscard]] int Create(CRenderer* pRenderer, int nWidth, int nHeight);
    // Shows a line and, with bToFile, appends it to the log file. Non-zero when the line was
    // written to the file; 0 otherwise: a text of 512 characters or longer is dropped (neither
    // shown nor written), and a line without bToFile, or without an open file, is only shown.
    int AddLine(const char* szText, bool bToFile);
    // Runs a command line. 0 after "/map" (whatever its name), otherwise the comparison of the
    // first word with "/map" (non-zero). "/map" with a refused name logs one line and does
    // nothing else.
    int ExecuteCommand(const char* szText);
    // Makes the text the newest of the five remembered commands; the next VK_UP shows it.
    void PushHistory(const char* szText);
    // The console's keys (VK_NUMPAD5 hides it, VK_RETURN focuses and runs the edit line, VK_UP and
    // VK_DOWN walk the history), then the dialog's handling. 0, 1 or 2 (consumed).
    int MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Centres the console in width x height, its size unchanged. 1, or -1 for a null console.
    static int CenterOnScreen(CConsole* pConsole, int nWidth, int nHeight);

    // For tests and the window procedure's checks.
    [[nodiscard]] bool IsLogFileOpen() const { return m_pLogFile != nullptr; }
    [[nodiscard]] int GetHistoryIndex() const { return m_nHistoryIndex; }
    [[nodiscard]] const char* GetHistory(int nIndex) const { return m_szHistory[nIndex]; }

private:
    struct CFileCloser {
        void operator()(FILE* pFile) const noexcept { std::fclose(pFile); }
    };

    void WriteStampedLine(const char* szWhat);
    void RecallHistory(int nStep);

    CGUIEditBox m_EditLine;
    CGUIListBox m_TextList;
    int m_nHistoryIndex = 0;
    char m_szHistory[kHistorySize][kHistoryText] = {};
    std::unique_ptr<FILE, CFileCloser> m_pLogFile;
};

// The console of the running client; null before the entry function makes it.
extern CConsole* g_pConsole;
