#pragma once
// "kvdump zip FILE": a patch archive as the patch programs' zip reader sees it.
#include <cstdio>

namespace kvdump {

// Prints the entry count and comment length, then one line per entry: its number, name (bytes
// below 0x20 as \xNN), method, compressed and uncompressed sizes, CRC-32 and external attributes,
// and the result of reading it whole ("ok", or "not all data read"). An exception ends the listing
// with a line naming the step, the code and the cause. FILE is a Windows path relative to the
// current folder or a native absolute path. Returns 0 when every entry reads well, 1 otherwise.
int DumpZip(const char* szPath, FILE* pOut);

}  // namespace kvdump
