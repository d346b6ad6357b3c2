// A dialog program without a dialog: prints the command line its application object received, in
// brackets, and ends from InitInstance.
#include <kv/mfc/WinApp.h>

#include <cstdio>

namespace {

class CEntryProbeApp : public CWinApp {
public:
    BOOL InitInstance() override {
        AfxEnableControlContainer();
        Enable3dControlsStatic();
        std::printf("[%s]\n", m_lpCmdLine ? m_lpCmdLine : "(null)");
        std::fflush(stdout);
        return FALSE;
    }
};

CEntryProbeApp theProbeApp;

}  // namespace
