#pragma once
// The launcher's application: one launcher at a time, its folder and command line, and its dialog
// run modally. The program defines the one application object.
#include <kv/mfc/WinApp.h>
#include <kv/win32/Handle.h>

// Takes the named mutex "KV_LAUNCHER" for this process into hLock. False when another launcher
// holds it: this launcher then ends without a window. A lock that cannot be made at all (no usable
// runtime folder) leaves hLock null and gives true, as only a running launcher stops this one. The
// kernel lets the lock go when the process ends; the programs it starts do not inherit it.
[[nodiscard]] bool TakeLauncherLock(HANDLE& hLock);

// g_szCmdLine = szCmdLine, or "0 0" when it is null or empty; cut at 1023 bytes.
void SetLauncherCommandLine(const char* szCmdLine);

class CLauncherApp : public CWinApp {
public:
    // Ends at once (FALSE) when a launcher runs already; else fills g_szExeDir and g_szCmdLine and
    // runs the launcher's dialog. FALSE in every case: the program ends with the dialog.
    BOOL InitInstance() override;

    DECLARE_MESSAGE_MAP()
};
