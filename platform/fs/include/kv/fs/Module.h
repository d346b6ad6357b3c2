#pragma once
// The executable's own path in Windows form: "Z:\<native path with backslashes>".
#include <kv/base/Win32Types.h>

#include <string>

// hModule must be nullptr (the executable). Copies the path and returns its length. When nSize is
// too small the copy is cut at nSize - 1, terminated, nSize is returned and the last error is
// ERROR_INSUFFICIENT_BUFFER. 0 with the last error on failure.
DWORD GetModuleFileNameA(HMODULE hModule, char* lpFilename, DWORD nSize);

namespace platform::fs {
// Makes GetModuleFileNameA report win (an absolute Windows path) instead of /proc/self/exe, for
// tests that build a throw-away installation. nullptr restores the real path. Thread-safe.
void SetModuleFileNameForTests(const char* win);
}  // namespace platform::fs

namespace platform::fs {
// The installation's root folder in Windows form, without a trailing '\': the executable's
// folder, or its parent when that folder is "System" (the client lives in System\, the patch
// programs in the root). False when the module path is unknown.
[[nodiscard]] bool GetInstallationRoot(std::string& win);
}  // namespace platform::fs
