#pragma once
// Splitting a console command line, and the check of a "/map" name. Command lines come from the
// edit line and from server packets, so any bytes must be safe here.
#include <cstddef>

struct CConsoleCommand {
    static constexpr int kMaxArgs = 4;
    static constexpr std::size_t kWordSize = 256;  // a longer word is cut at 255 bytes

    char szCommand[kWordSize] = {};
    char szArgs[kMaxArgs][kWordSize] = {};
    int nArgs = 0;
};

// The command is the first blank-separated word; the arguments are read from the text that
// follows it and one further character, at most four words, later words ignored. A word is cut
// at a character boundary of the ANSI code page, never inside a two-byte character. Blank or
// empty text gives an empty command.
void ParseConsoleCommand(const char* szText, CConsoleCommand& out);

// False for a map name that could name something outside its folder below Maps: one holding
// '\', '/' or ':', or "..". An empty name is allowed (the loader then finds no map).
[[nodiscard]] bool IsSafeMapName(const char* szName);
