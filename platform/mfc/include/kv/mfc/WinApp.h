#pragma once
// CWinApp: the program's one application object, a global of the program. The entry of kv_app_mfc
// stores the command line (without the program's name) in m_lpCmdLine and calls InitInstance; a
// program that runs one modal dialog returns FALSE there, and the process then ends with 0.
#include <kv/mfc/CmdTarget.h>

class CWnd;

class CWinApp : public CCmdTarget {
public:
    explicit CWinApp(LPCSTR lpszAppName = nullptr);
    ~CWinApp() override;
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitInstance();
    // The message loop of a program whose InitInstance returned TRUE; WM_QUIT's code.
    virtual int Run();

    // There are no 3D control libraries to load: does nothing, TRUE.
    BOOL Enable3dControlsStatic();
    // There is no help system: does nothing.
    afx_msg void OnHelp();

    LPSTR m_lpCmdLine = nullptr;
    CWnd* m_pMainWnd = nullptr;
    LPCSTR m_pszAppName = nullptr;
};

// The program's application object (the last constructed), or null.
[[nodiscard]] CWinApp* AfxGetApp();
// There is no control container to enable: does nothing.
void AfxEnableControlContainer();
