#pragma once
// The in-game debug console as the player sees it: a dialog of the UI toolkit with a list that
// shows the log lines the console keeps (the last 100) and an edit line that takes commands. The
// log, the log file, the history and the "/map" command are the engine half, CConsoleCore; every
// log line the window procedure formats arrives in AddLine. The one instance is g_pConsole. Main
// thread only.
#include "engine/console/ConsoleCore.h"
#include "ui/toolkit/GUIDialog.h"
#include "ui/toolkit/GUIEditBox.h"
#include "ui/toolkit/GUIListBox.h"

class CRenderer;

class CConsole : public CGUIDialog, public CConsoleCore {
public:
    static constexpr int kDialogId = 7777;

    CConsole();
    ~CConsole() override;

    // Builds the dialog, its list and edit line (width x height, hidden, centred on the back
    // buffer) and opens the log file (CConsoleCore::OpenLogFile). The System folder is the
    // calling thread's folder afterwards. 1, or -1 when the dialog cannot be created. A log file
    // that cannot be opened is no failure: lines are then only shown. Needs the data-folder table.
    using CGUIDialog::Create;  // the base's overloads stay callable
    [[nodiscard]] int Create(CRenderer* pRenderer, int nWidth, int nHeight);
    // The console's keys (VK_NUMPAD5 hides it, VK_RETURN focuses and runs the edit line, VK_UP and
    // VK_DOWN walk the history), then the dialog's handling. 0, 1 or 2 (consumed).
    int MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // A shown console centres itself again before it draws when the back buffer's size is no
    // longer the one it was last centred in: the game switches the display mode when a map loads,
    // and a console centred in the start-up size would hang off a smaller screen with its edit
    // line. A console the player moved stays where it is while the size holds. Then the dialog's.
    int Render(CRenderer* pDevice) override;

    // Centres the console in width x height, its size unchanged. 1, or -1 for a null console.
    static int CenterOnScreen(CConsole* pConsole, int nWidth, int nHeight);

    // The list that shows the kept lines and the edit line that takes the commands.
    [[nodiscard]] CGUIListBox& GetTextList() { return m_TextList; }
    [[nodiscard]] CGUIEditBox& GetEditLine() { return m_EditLine; }

protected:
    // Appends the kept line to the list and scrolls to it.
    void ShowLine(const char* szText) override;

private:
    void RecallHistoryLine(int nStep);
    // Centres the console in the renderer's back buffer and remembers that size.
    void CenterOnBackBuffer(const CRenderer* pRenderer);

    CGUIEditBox m_EditLine;
    CGUIListBox m_TextList;
    int m_nCentredWidth = 0;
    int m_nCentredHeight = 0;
};

// The console of the running client; null before the entry function makes it.
extern CConsole* g_pConsole;
