#pragma once
// Shared by the fs sources: a Windows path split into its drive and folded components.
#include <kv/base/Win32Types.h>

#include <string>
#include <string_view>
#include <vector>

namespace platform::fs::detail {

struct WinPath {
    char cDrive = 'Z';               // upper case, always a mapped drive
    std::vector<std::string> parts;  // no empty, "." or ".." entries
};

// Splits win, made absolute against the calling thread's directory. False with the last error
// set (ERROR_PATH_NOT_FOUND, ERROR_FILENAME_EXCED_RANGE) when the path is refused.
[[nodiscard]] bool Parse(std::string_view win, WinPath& out);
// Native folder a mapped drive stands for, without a trailing '/' ("" for Z:, which is "/").
std::string DriveRoot(char cDrive);
std::string ToNativeString(const WinPath& path);
std::string ToWindowsString(const WinPath& path);
// Replaces each component that exists on disk under another case with the disk's spelling.
// False with ERROR_INVALID_NAME when a component matches two entries that differ only in case.
[[nodiscard]] bool MatchCase(WinPath& path);
// Parse + MatchCase + ToNativeString in one step.
[[nodiscard]] bool ResolveToNative(const char* win, std::string& native);
// The Windows last error for a failed POSIX call's errno.
DWORD ErrorFromErrno(int err);
// The real location of an existing native path (links followed), empty when it cannot be found.
std::string RealNativePath(const std::string& native);
// ASCII-only case-insensitive equality, so code-page bytes are compared exactly.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace platform::fs::detail
