// The process entry of the dialog programs: the command line (without the program's name) goes to
// the application object's m_lpCmdLine, SIGINT and SIGTERM become a close of the dialog, and the
// application's InitInstance runs. A program that returns FALSE there (it ran its dialog) ends
// with 0.
#include <kv/app/WinMain.h>
#include <kv/mfc/WinApp.h>
#include <kv/win32/Window.h>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    platform::QuitOnTerminateSignals();
    CWinApp* app = AfxGetApp();
    if (!app) {
        std::fprintf(stderr, "the program has no application object\n");
        return 1;
    }
    const std::string line = platform::app::BuildCommandLine(argc, argv);
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back('\0');
    app->m_lpCmdLine = buffer.data();
    if (!app->InitInstance()) return 0;
    return app->Run();
}
