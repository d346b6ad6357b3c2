// A dialog program for the entry test: prints the command line its application object received, in
// brackets, and ends from InitInstance. With the argument "--dialog" it first runs a plain dialog
// (template 201 of the window tests) and says when it is up and when a close request ended it.
#include <kv/mfc/Afx.h>

#include <cstdio>
#include <cstring>

namespace {

class CEntryProbeDialog : public CDialog {
public:
    CEntryProbeDialog() : CDialog(201) {}
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        std::printf("dialog up\n");
        std::fflush(stdout);
        return TRUE;
    }

protected:
    afx_msg void OnClose() {
        std::printf("close request\n");
        std::fflush(stdout);
        CDialog::OnClose();  // becomes IDCANCEL
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CEntryProbeDialog, CDialog)
ON_WM_CLOSE()
END_MESSAGE_MAP()

class CEntryProbeApp : public CWinApp {
public:
    BOOL InitInstance() override {
        AfxEnableControlContainer();
        Enable3dControlsStatic();
        std::printf("[%s]\n", m_lpCmdLine ? m_lpCmdLine : "(null)");
        std::fflush(stdout);
        if (m_lpCmdLine && std::strcmp(m_lpCmdLine, "--dialog") == 0) {
            CEntryProbeDialog dlg;
            m_pMainWnd = &dlg;
            const int result = dlg.DoModal();
            m_pMainWnd = nullptr;
            std::printf("dialog ended %d\n", result);
            std::fflush(stdout);
        }
        return FALSE;
    }
};

CEntryProbeApp theProbeApp;

}  // namespace
