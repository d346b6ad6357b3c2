#pragma once
// The fields of /proc/<pid>/stat that the process calls use. The file is outside text: the command
// name in parentheses may hold blanks and ')' (the last ')' ends it), and the fields after it are
// read with bounds, never past the text.
#include <kv/base/Win32Types.h>

#include <string_view>

namespace platform {

struct CProcStat {
    char state = 0;                    // field 3: 'R', 'S', 'Z' (zombie), 'X' (dead), ...
    DWORD parent = 0;                  // field 4
    DWORD threads = 0;                 // field 20
    unsigned long long startTime = 0;  // field 22, clock ticks after boot
    bool bHasThreads = false;          // fields up to 20 present
    bool bHasStartTime = false;        // fields up to 22 present
};

// Reads text as /proc/<pid>/stat. False, with out untouched, when no ')' ends a command name or
// no state follows it; otherwise true, with the fields the text holds (a number that is not one
// reads as its leading digits, none as 0).
[[nodiscard]] bool ParseProcStat(std::string_view text, CProcStat& out);

}  // namespace platform
