#pragma once
// The folder calls of extraction, on Windows paths relative to the calling thread's directory.

// Creates every missing folder of szPath, parents first (trailing '\' characters are ignored).
// True when the folder exists afterwards, also for a drive root or an empty path; false when a
// folder cannot be made, a file stands in the place of one, or the path is longer than 259
// characters.
[[nodiscard]] bool ForceDirectories(const char* szPath);
// 1 an existing file, -1 an existing folder (also a drive root), 0 nothing there. Found with the
// folder search, so '*' and '?' in szPath match as wildcards.
[[nodiscard]] int GetPathKind(const char* szPath);
// Whether szPath can be made the current directory: saves the calling thread's directory, changes
// to szPath and back. Only the calling thread's directory is touched.
[[nodiscard]] bool IsDirectory(const char* szPath);

