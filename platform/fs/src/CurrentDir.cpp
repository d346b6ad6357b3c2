/*
 * Keeps a current directory for each thread as a Windows path, since the process itself has just
 * one. SetCurrentDirectoryA parses the name, matches it against the disk and stores it once it
 * proves to be a folder; the getters read it back, falling back to the directory found at start.
 * Nothing here calls chdir, so native relative paths are unaffected.
 */
#include <kv/base/LastError.h>
#include <kv/fs/CurrentDir.h>
#include <kv/fs/Path.h>

#include "PathInternal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Empty until the thread sets one: then it stands in the directory the process started in.
thread_local std::string t_strDirectory;

// Never destroyed, so paths still resolve in other objects' destructors at exit.
const std::string& StartDirectory() {
    // Built once on first use and shared by all threads, so a later chdir is not noticed.
    static const std::string* s_pStart = [] {
        char buffer[4096];
        if (!::getcwd(buffer, sizeof buffer)) return new std::string("Z:\\");
        return new std::string(platform::fs::NativeToWindows(buffer));
    }();
    return *s_pStart;
}

}  // namespace

std::string platform::fs::GetThreadDirectory() {
    return t_strDirectory.empty() ? StartDirectory() : t_strDirectory;
}

void platform::fs::SetThreadDirectory(std::string winPath) {
    t_strDirectory = std::move(winPath);
}

DWORD GetCurrentDirectoryA(DWORD nBufferLength, char* lpBuffer) {
    const std::string current = platform::fs::GetThreadDirectory();
    const DWORD dwLength = static_cast<DWORD>(current.size());
    // The two results differ by the terminating zero: "Z:\data" returns 7 when copied, but 8, the
    // size needed, when nBufferLength is 7 or less.
    if (!lpBuffer || nBufferLength <= dwLength) return dwLength + 1;
    std::memcpy(lpBuffer, current.c_str(), current.size() + 1);
    return dwLength;
}

BOOL SetCurrentDirectoryA(const char* lpPathName) {
    if (!lpPathName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    platform::fs::detail::WinPath path;
    if (!platform::fs::detail::Parse(lpPathName, path) || !platform::fs::detail::MatchCase(path))
        return FALSE;
    struct stat st;
    if (::stat(platform::fs::detail::ToNativeString(path).c_str(), &st) != 0) {
        SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : platform::fs::detail::ErrorFromErrno(errno));
        return FALSE;
    }
    if (!S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_DIRECTORY);
        return FALSE;
    }
    // Reached only after all checks, so a failed call leaves the thread where it was.
    t_strDirectory = platform::fs::detail::ToWindowsString(path);
    return TRUE;
}
