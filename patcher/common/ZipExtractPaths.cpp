/*
 * Makes missing folders and tells files from folders. ForceDirectories climbs until a parent
 * exists or none is left, then creates downwards as the recursion returns; GetPathKind falls back
 * on IsDirectory when its search finds nothing.
 */
#include "patcher/common/ZipExtractPaths.h"

#include <kv/crt/SplitPath.h>
#include <kv/fs/CurrentDir.h>
#include <kv/fs/FileOps.h>
#include <kv/fs/Find.h>
#include <kv/fs/Path.h>

#include <string>

bool ForceDirectories(const char* szPath) {
    if (!szPath) return false;
    std::string path(szPath);
    if (path.size() > platform::fs::kMaxWindowsPath) return false;
    while (!path.empty() && path.back() == '\\') path.pop_back();
    char szDrive[_MAX_DRIVE];
    char szDir[_MAX_DIR];
    _splitpath(path.c_str(), szDrive, szDir, nullptr, nullptr);
    const std::string parent = std::string(szDrive) + szDir;
    // Ends the recursion: "C:\" is stripped to "C:", whose parent is "C:" again.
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
    // A result of the buffer's size or more means the path did not fit; with no way back, the
    // directory is left unchanged.
    if (nSaved == 0 || nSaved >= sizeof szSaved) return false;
    const bool bChanged = SetCurrentDirectoryA(szPath) != FALSE;
    SetCurrentDirectoryA(szSaved);
    return bChanged;
}
