#pragma once
// The entry of a Windows-shaped program: kv_app's main calls WinMain with the command line
// rebuilt from argv (the program name left out), as the system hands it to a GUI program.
#include <kv/base/Win32Types.h>

#include <string>

// Defined by the program. The instances are null; nShowCmd is SW_SHOWDEFAULT.
int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nShowCmd);

namespace platform::app {

// Joins the arguments with one blank each. An argument that is empty or holds a blank, a tab or
// a double quote is quoted, with the backslashes before a quote doubled and the quote escaped,
// so that the system's argument splitting gives back the same arguments.
[[nodiscard]] std::string BuildCommandLine(int argc, const char* const* argv);

}  // namespace platform::app
