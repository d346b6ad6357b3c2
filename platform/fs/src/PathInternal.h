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

// Name matching ignoring case (NameMatch.cpp): ASCII letters fold; a two-byte character of the ANSI
// code page is one character and its bytes compare exactly, its trail byte never folded.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
// Below 0, 0 or above 0 as a sorts before, with or after b ignoring case as above.
int CompareIgnoringCase(std::string_view a, std::string_view b);
// name with the ASCII letters outside two-byte characters in lower case.
std::string FoldCase(std::string_view name);
// '*' any run of characters, '?' one character (both bytes of a two-byte one), others as
// EqualsIgnoreCase. One backtrack point, so many stars cannot take exponential time.
bool MatchesWildcard(std::string_view pattern, std::string_view name);

}  // namespace platform::fs::detail
