#pragma once
// Windows paths on the Linux file system.
//
// Drive map: "Z:" is the native root "/", "C:" is the folder of the KV_DRIVE_C setting (by default
// $XDG_DATA_HOME/korvane/drive_c); other letters are unmapped. A path without a drive is relative
// to the calling thread's current directory (kv/fs/CurrentDir.h); a leading separator means the
// root of that directory's drive. '\' and '/' both separate, doubled separators count once, and
// "." and ".." are folded (".." above a drive root is an error, never a climb out of the map).
//
// Errors (SetLastError, return false): an embedded NUL, ".." above the root or an unmapped drive
// give ERROR_PATH_NOT_FOUND (3); more than 259 characters, as given or once made absolute, gives
// ERROR_FILENAME_EXCED_RANGE (206); two entries of one folder that differ only in case and both
// match a component give ERROR_INVALID_NAME (123), reported on stderr once per path.
// Every call is thread-safe.
#include <kv/base/Win32Types.h>

#include <string>
#include <string_view>

namespace platform::fs {

// The Windows last error for a failed POSIX call's errno (ERROR_ACCESS_DENIED for one without a
// closer match).
[[nodiscard]] DWORD LastErrorFromErrno(int err);

// Longest Windows path accepted, without its terminating zero.
constexpr std::size_t kMaxWindowsPath = 259;

// Lexical conversion to an absolute native path; the disk is not consulted. Overwrites native on
// success only.
[[nodiscard]] bool ToNative(const char* win, std::string& native);
[[nodiscard]] bool ToNative(std::string_view win, std::string& native);

// As ToNative, then every existing component is matched against the disk ignoring case (an
// exact match wins). Components that do not exist keep the case given, so a file created with the
// result keeps its name. This is the path to hand to third-party code that opens files by name.
[[nodiscard]] bool Resolve(const char* win, std::string& native);
[[nodiscard]] bool Resolve(std::string_view win, std::string& native);

// Lexical absolute Windows form ("Z:\a\b"), with the same rules and errors as ToNative.
[[nodiscard]] bool ToAbsoluteWindows(std::string_view win, std::string& absolute);

// Native absolute path to Windows form under Z: ("/a/b" -> "Z:\a\b").
std::string NativeToWindows(std::string_view native);

// True when path, taken relative to folder (or absolute), names something strictly below folder
// once "." and ".." are folded: "a\b" and "a\..\b" are inside; "..\x", "a\..\..\x", "\x", "C:\x"
// (unless folder is on C: and holds it) and folder itself are not. Letters compare ignoring case.
// Nothing on disk is consulted. folder itself may be relative to the thread's directory. A target
// whose folded form is longer than kMaxWindowsPath is not inside: the layer resolves no such path.
[[nodiscard]] bool IsInside(const char* folder, const char* path);

}  // namespace platform::fs
