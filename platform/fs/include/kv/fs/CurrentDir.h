#pragma once
// The current directory belongs to each thread: the process's own working directory is never
// changed (no chdir anywhere), so a loading thread and the main thread can each work in their own
// folder without a race. A thread started with _beginthreadex starts in its creator's directory;
// any other thread starts in the directory the process started in.
#include <kv/fs/FileTypes.h>

#include <string>

// Copies the calling thread's directory ("Z:\...", no trailing separator except at a drive root)
// into buffer. Returns the length copied without the zero; when nBufferLength is too small,
// buffer is untouched and the size needed, zero included, is returned. 0 with the last error on failure.
DWORD GetCurrentDirectoryA(DWORD nBufferLength, char* lpBuffer);
// Changes the calling thread's directory; the path may be relative and is matched ignoring case.
// FALSE with ERROR_PATH_NOT_FOUND / ERROR_DIRECTORY (267) when it is not an existing folder.
BOOL SetCurrentDirectoryA(const char* lpPathName);

namespace platform::fs {
// The calling thread's directory in Windows form.
std::string GetThreadDirectory();
// Sets the calling thread's directory without checking the disk; winPath must be an absolute
// Windows path such as GetThreadDirectory returned. For the thread start code (_beginthreadex).
void SetThreadDirectory(std::string winPath);
}  // namespace platform::fs
