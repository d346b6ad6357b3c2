// Any bytes as a console command line, against the recording stand-ins of the toolkit, the game
// and the soldier code. The console has no log file here (no Create), so nothing touches disk.
#include "engine/console/Console.h"
#include "engine/console/ConsoleCommand.h"
#include "engine/console/tests/fakes/ConsoleFakes.h"
#include "game/loading/LoadingThread.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);  // cut at the first zero byte
    console_fakes::Reset();
    CConsole console;
    const int nResult = console.ExecuteCommand(text.c_str());

    CConsoleCommand command;
    ParseConsoleCommand(text.c_str(), command);
    if (command.nArgs < 0 || command.nArgs > CConsoleCommand::kMaxArgs) std::abort();
    if (std::memchr(g_szMapName, '\0', sizeof g_szMapName) == nullptr) std::abort();
    const console_fakes::Recorder& record = console_fakes::Record();
    const bool bLoadStarted = !record.steps.empty();
    // A load starts exactly for "/map" with a name that stays inside the Maps folder.
    if (bLoadStarted != (nResult == 0 && IsSafeMapName(command.szArgs[0]))) std::abort();
    if (bLoadStarted && (record.steps.size() != 7 || !IsSafeMapName(g_szMapName))) std::abort();
    if (!bLoadStarted && g_szMapName[0] != '\0') std::abort();
    return 0;
}
