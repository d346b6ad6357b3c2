#pragma once
// "kvdump version FILE" and "kvdump fetch URL OUT": a version file as the patch programs read it,
// and one file fetched from a patch server by the patch programs' downloader.
#include <cstdio>

namespace kvdump {

// Prints the six numbers ReadVersionFile gives for FILE (a Windows path relative to the current
// folder, or a native absolute path) and whether the record was complete. Returns 0 when it was,
// 1 otherwise.
int DumpVersion(const char* szPath, FILE* pOut);

// Fetches szUrl into szOutPath (the same kinds of path) with the updater's downloader and no
// window, then prints the result, the announced and received sizes, the last response, and the
// version record read back from the file. Returns 0 when the download succeeded, 1 otherwise.
int FetchPatchFile(const char* szUrl, const char* szOutPath, FILE* pOut);

}  // namespace kvdump
