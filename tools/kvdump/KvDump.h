#pragma once
// kvdump: prints what the readers make of a content file, for developers checking a file by
// hand. One function per file kind; main.cpp dispatches on the command word.
#include <cstdio>
#include <string>
#include <vector>

namespace kvdump {

// "kvdump phy FILE": the part set, the info block and their records. Returns 0, or 1 (with a
// line on stderr) when the file cannot be opened or either block is refused.
int DumpPhy(const char* szPath, FILE* pOut);
// "kvdump afl FILE ANGLE...": the row count, then for each angle the looked-up row or "none".
// Returns 0, or 1 (with a line on stderr) when the file cannot be opened, holds no row or has a
// row the reader refuses (a word, a row cut short).
int DumpAirfoil(const char* szPath, const std::vector<float>& angles, FILE* pOut);

// A path from the command line as the file layer wants it: a native absolute path ("/tmp/x")
// becomes its Windows form; anything else is used as given.
std::string ToWindowsPath(const char* szPath);

}  // namespace kvdump
