// The process entry of the client: the command line as the system would hand it to WinMain, and
// SIGINT and SIGTERM turned into a close of the main window so the program ends in order.
#include <kv/app/WinMain.h>
#include <kv/win32/Window.h>

#include <string>
#include <vector>

int main(int argc, char** argv) {
    platform::QuitOnTerminateSignals();
    std::string line = platform::app::BuildCommandLine(argc, argv);
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back('\0');
    constexpr int kShowDefault = 10;  // SW_SHOWDEFAULT
    return WinMain(nullptr, nullptr, buffer.data(), kShowDefault);
}
