#pragma once
// The debugger output channel. There is no debugger to attach to here, so the text goes to stderr
// as it stands (no line end is added). Any thread may call it.
#include <kv/base/Win32Types.h>

void OutputDebugStringA(const char* lpOutputString);

namespace platform {

using DebugOutputHandler = void (*)(const char* szText);

// Replaces where the text goes for the whole process (tests record it); nullptr restores stderr.
void SetDebugOutputHandler(DebugOutputHandler handler);

}  // namespace platform
