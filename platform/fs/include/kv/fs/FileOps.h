#pragma once
// Folder and file operations on Windows paths (relative to the calling thread's directory, matched
// ignoring case). Each returns FALSE with the Windows last error on failure.
#include <kv/fs/FileTypes.h>

#include <string>

// Creates one folder (0755). ERROR_ALREADY_EXISTS when present, ERROR_PATH_NOT_FOUND when the
// parent is missing. lpSecurityAttributes is accepted and ignored (pass nullptr).
BOOL CreateDirectoryA(const char* lpPathName, void* lpSecurityAttributes);
// Deletes a file (not a folder: ERROR_ACCESS_DENIED). ERROR_FILE_NOT_FOUND when missing.
BOOL DeleteFileA(const char* lpFileName);
// Deletes an empty folder. ERROR_DIR_NOT_EMPTY when it holds anything.
BOOL RemoveDirectoryA(const char* lpPathName);
// Renames or moves a file or folder. ERROR_ALREADY_EXISTS when the target exists (never replaced);
// ERROR_NOT_SAME_DEVICE (17) across file systems.
BOOL MoveFileA(const char* lpExistingFileName, const char* lpNewFileName);
// FILE_ATTRIBUTE_DIRECTORY for a folder, FILE_ATTRIBUTE_ARCHIVE for a regular file, plus
// FILE_ATTRIBUTE_READONLY when no write permission bit is set (mode & 0222 is 0), whoever asks: root
// may write such a file, but the layer reports it read-only as Windows does to an administrator.
// INVALID_FILE_ATTRIBUTES when missing.
DWORD GetFileAttributesA(const char* lpFileName);
// READONLY on a file clears every write permission bit; without it the owner's write bit is set
// again. ARCHIVE, HIDDEN, SYSTEM, NORMAL and the other bits are accepted and not stored; READONLY on
// a folder is accepted and not stored either. DIRECTORY on a file is refused (ERROR_ACCESS_DENIED),
// as is INVALID_FILE_ATTRIBUTES (ERROR_INVALID_PARAMETER). Symbolic links are followed.
BOOL SetFileAttributesA(const char* lpFileName, DWORD dwFileAttributes);

namespace platform::fs {
// The Windows last error for a POSIX call on the native path that failed with nErrno, as the calls
// above report it: ENOENT is ERROR_FILE_NOT_FOUND when the folder exists and ERROR_PATH_NOT_FOUND
// otherwise. For code of the layer that opens files itself.
[[nodiscard]] DWORD ErrorOfNativeCall(int nErrno, const std::string& native);
// Gives the file or folder the permission bits mode & 0777: setuid, setgid, sticky and the file
// type bits are never applied. False with the Windows last error when it is missing or refused.
[[nodiscard]] bool SetUnixPermissions(const char* lpFileName, unsigned int mode);
}  // namespace platform::fs
