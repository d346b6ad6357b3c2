#pragma once
// The updater program's application: it refuses to run without a command line, keeps the command
// line for the client and runs the updater dialog as its main window. The program defines the one
// global instance.
#include <kv/mfc/WinApp.h>

class CUpdaterApp : public CWinApp {
public:
    CUpdaterApp() = default;
    // Runs the dialog when the command line is not empty; FALSE in every case, so the program ends
    // when the dialog has closed (or at once, without a window).
    BOOL InitInstance() override;
    // Copies szCmdLine into g_szCmdLine, cut at 1023 bytes. False, and g_szCmdLine emptied, for
    // a null or empty line.
    static bool KeepCommandLine(const char* szCmdLine);

    DECLARE_MESSAGE_MAP()
};
