#pragma once
// "kvdump zip FILE --extract DIR": a patch archive unpacked as the patch procedures unpack it.
#include <cstdio>

namespace kvdump {

// Extracts every entry of FILE below DIR (made when missing) with the patch procedures' pieces of
// 65535 bytes, printing for each entry its number and name, one line per message the extraction
// posted (begin with the entry's size, progress with the bytes written of that size, done, abort)
// and its result: "extracted", "refused or failed" (a name that leaves DIR, an entry that cannot
// be opened), or the exception that ended the archive. FILE and DIR are Windows paths relative to
// the current folder or native absolute paths. The messages need a window: without a display the
// tool uses SDL's offscreen driver. Returns 0 when every entry was extracted, 1 otherwise.
int ExtractZip(const char* szPath, const char* szDirectory, FILE* pOut);

}  // namespace kvdump
