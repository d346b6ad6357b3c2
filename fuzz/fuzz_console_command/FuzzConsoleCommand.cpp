// Any bytes as a console command line, against the recording stand-ins of the console's seams.
// The console has no log file here (OpenLogFile is not called), so nothing touches disk.
#include "engine/console/ConsoleCommand.h"
#include "engine/console/ConsoleCore.h"
#include "engine/services/LoadingThread.h"
#include "engine/services/fake/ConsoleSeamsFake.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);  // cut at the first zero byte
    fake::ResetConsoleSeams();
    CConsoleCore console;
    const int nResult = console.ExecuteCommand(text.c_str());

    CConsoleCommand command;
    ParseConsoleCommand(text.c_str(), command);
    if (command.nArgs < 0 || command.nArgs > CConsoleCommand::kMaxArgs) std::abort();
    if (std::memchr(g_szMapName, '\0', sizeof g_szMapName) == nullptr) std::abort();
    const std::vector<std::string>& steps = fake::ConsoleSteps();
    const bool bLoadStarted = !steps.empty();
    // A load starts exactly for "/map" with a name that stays inside the Maps folder.
    if (bLoadStarted != (nResult == 0 && IsSafeMapName(command.szArgs[0]))) std::abort();
    // No loader runs here: the name is offered to the queue first, then loaded in seven steps.
    if (bLoadStarted &&
        (steps.size() != 8 || steps[0].rfind("QueueMapLoad ", 0) != 0 || !IsSafeMapName(g_szMapName)))
        std::abort();
    if (!bLoadStarted && g_szMapName[0] != '\0') std::abort();
    return 0;
}
