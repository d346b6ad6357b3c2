#include "patcher/common/ZipExtractPaths.h"

#include <kv/crt/SplitPath.h>
#include <kv/fs/CurrentDir.h>
#include <kv/fs/FileOps.h>
#include <kv/fs/Find.h>
#include <kv/fs/Path.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

namespace {

// The real location of an existing native path, empty when it cannot be found.
std::string ZipRealPath(const std::string& native) {
    char* szReal = ::realpath(native.c_str(), nullptr);
    if (szReal == nullptr) return {};
    std::string real(szReal);
    ::free(szReal);
    return real;
}

}  // namespace

bool ForceDirectories(const char* szPath) {
    if (!szPath) return false;
    std::string path(szPath);
    if (path.size() > platform::fs::kMaxWindowsPath) return false;
    while (!path.empty() && path.back() == '\\') path.pop_back();
    char szDrive[_MAX_DRIVE];
    char szDir[_MAX_DIR];
    _splitpath(path.c_str(), szDrive, szDir, nullptr, nullptr);
    const std::string parent = std::string(szDrive) + szDir;
    if (parent == path) return true;
    if (GetPathKind(path.c_str()) == -1) return true;
    if (!ForceDirectories(parent.c_str())) return false;
    return CreateDirectoryA(path.c_str(), nullptr) != FALSE;
}

int GetPathKind(const char* szPath) {
    WIN32_FIND_DATAA found;
    const HANDLE hFind = FindFirstFileA(szPath, &found);
    if (hFind != INVALID_HANDLE_VALUE) {
        FindClose(hFind);
        return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? -1 : 1;
    }
    return IsDirectory(szPath) ? -1 : 0;
}

bool IsDirectory(const char* szPath) {
    char szSaved[MAX_PATH];
    const DWORD nSaved = GetCurrentDirectoryA(sizeof szSaved, szSaved);
    if (nSaved == 0 || nSaved >= sizeof szSaved) return false;
    const bool bChanged = SetCurrentDirectoryA(szPath) != FALSE;
    SetCurrentDirectoryA(szSaved);
    return bChanged;
}

bool ZipTargetStaysInside(const char* szDirectory, const char* szTarget) {
    std::string nativeDirectory;
    std::string native;
    if (!szDirectory || !szTarget || !platform::fs::Resolve(szDirectory, nativeDirectory) ||
        !platform::fs::Resolve(szTarget, native))
        return false;
    const std::string realDirectory = ZipRealPath(nativeDirectory);
    if (realDirectory.empty()) return false;
    // Climb to the deepest part that exists; what is missing will be made below it.
    std::string existing = native;
    struct stat st;
    while (::lstat(existing.c_str(), &st) != 0) {
        const std::size_t nSlash = existing.find_last_of('/');
        if (nSlash == std::string::npos || nSlash == 0) return false;
        existing.resize(nSlash);
    }
    const std::string real = ZipRealPath(existing);  // a dangling link gives none: refused
    if (real.empty()) return false;
    if (real == realDirectory) return existing != native;  // never the directory itself
    const std::string prefix = realDirectory == "/" ? realDirectory : realDirectory + "/";
    return real.compare(0, prefix.size(), prefix) == 0;
}
