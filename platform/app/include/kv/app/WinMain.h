#pragma once
// The entry of a Windows-shaped program: kv_app's main calls WinMain with the command line
// rebuilt from argv (the program name left out), as the system hands it to a GUI program.
#include <kv/base/Win32Types.h>
#include <kv/cmdline/CommandLine.h>

// Defined by the program. The instances are null; nShowCmd is SW_SHOWDEFAULT.
int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nShowCmd);
