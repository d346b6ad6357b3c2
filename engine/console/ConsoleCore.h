#pragma once
// The engine half of the debug console: the last 100 log lines, the log file "Debug.txt" in the
// System folder, the five remembered commands and the one command, "/map <name>", typed in the
// console or issued by the network handlers to enter a game. It knows no window: the console's
// dialog (ui/console) derives from it and shows every line kept here. The map load reaches the
// game, the soldiers and the lobby screens through the seams of engine/services. Log lines are
// code-page bytes. Main thread only: log lines of other threads arrive through the window
// procedure.
#include <cstdio>
#include <memory>

class CConsoleCore {
public:
    static constexpr int kHistorySize = 5;
    static constexpr int kHistoryText = 256;
    static constexpr int kMaxLineLength = 511;  // longer lines are dropped
    static constexpr int kMaxLines = 100;       // beyond this the oldest kept line goes

    CConsoleCore();
    CConsoleCore(const CConsoleCore&) = delete;
    CConsoleCore& operator=(const CConsoleCore&) = delete;
    // Writes the closing line when the log file is open, then closes it.
    virtual ~CConsoleCore();

    // Opens "Debug.txt" in the System folder, truncating it, and writes the opening line; a file
    // open before is closed without a closing line. The System folder is the calling thread's
    // folder afterwards. False when the file cannot be opened: lines are then only kept and
    // shown. Needs the data-folder table.
    bool OpenLogFile();
    // Keeps and shows a line and, with bToFile, appends it to the log file. Non-zero when the line
    // was written to the file; 0 otherwise: a text of 512 characters or longer is dropped
    // (neither kept, shown nor written), and a line without bToFile, or without an open file, is
    // only kept and shown. The caller's current folder is left as it was.
    int AddLine(const char* szText, bool bToFile);
    // Runs a command line. 0 after "/map" (whatever its name), otherwise the comparison of the
    // first word with "/map" (non-zero). "/map" with a refused name logs one line and does
    // nothing else.
    // A "/map" with an accepted name while a loader runs is only queued (QueueMapLoad); the loader
    // then runs it through LoadMap once it has ended.
    int ExecuteCommand(const char* szText);
    // Loads a map in full: clears the level and the soldiers, stores the name in g_szMapName (cut
    // to fit), prepares the loading screen, starts the loading thread and hides the lobby's
    // panels. The name must have passed IsSafeMapName and no loader may run. Main thread.
    static void LoadMap(const char* szName);
    // Makes the text the newest of the five remembered commands; the next recall shows it.
    void PushHistory(const char* szText);
    // The remembered command to show for a step back (+1, VK_UP) or forward (-1, VK_DOWN), moving
    // the index on by the step; null, the index unchanged, while the current entry is empty.
    const char* RecallHistory(int nStep);

    [[nodiscard]] bool IsLogFileOpen() const { return m_pLogFile != nullptr; }
    [[nodiscard]] int GetHistoryIndex() const { return m_nHistoryIndex; }
    [[nodiscard]] const char* GetHistory(int nIndex) const { return m_szHistory[nIndex]; }
    // The kept lines, oldest first; nIndex from 0 to GetLineCount() - 1.
    [[nodiscard]] int GetLineCount() const { return m_nLineCount; }
    [[nodiscard]] const char* GetLine(int nIndex) const;

protected:
    // Called for every line kept, after it was kept; the dialog shows it in its list.
    virtual void ShowLine(const char* szText);

private:
    struct CFileCloser {
        void operator()(FILE* pFile) const noexcept { std::fclose(pFile); }
    };

    void WriteStampedLine(const char* szWhat);

    int m_nHistoryIndex = 0;
    char m_szHistory[kHistorySize][kHistoryText] = {};
    // A ring of the kept lines: m_nFirstLine is the oldest.
    char m_szLines[kMaxLines][kMaxLineLength + 1] = {};
    int m_nFirstLine = 0;
    int m_nLineCount = 0;
    std::unique_ptr<FILE, CFileCloser> m_pLogFile;
};
