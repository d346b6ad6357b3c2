#include "patcher/common/ZipEntryPath.h"

#include <kv/crt/SplitPath.h>
#include <kv/fs/Path.h>

#include <cstring>

bool FormZipExtractTarget(const char* szDirectory, const char* szName, bool bFullPath,
                          uint32_t /*uExternalAttr*/, std::string& target) {
    target.clear();
    if (!szDirectory || !szName) return false;
    char szDrive[_MAX_DRIVE];
    char szDir[_MAX_DIR];
    char szTitle[_MAX_FNAME];
    char szExt[_MAX_EXT];
    _splitpath(szName, szDrive, szDir, szTitle, szExt);
    // A part cut to its buffer would name another file than the entry's: never write that one.
    if (std::strlen(szDrive) + std::strlen(szDir) + std::strlen(szTitle) + std::strlen(szExt) != std::strlen(szName))
        return false;

    std::string relative;
    if (bFullPath) {
        const char* pDir = szDir;
        while (*pDir == '\\' || *pDir == '/') ++pDir;
        relative = pDir;
    }
    relative += szTitle;
    relative += szExt;
    // Judged as the layer will resolve it: folded against the directory, so a climb out shows.
    if (!platform::fs::IsInside(szDirectory, relative.c_str())) return false;
    std::string formed(szDirectory);
    while (!formed.empty() && formed.back() == '\\') formed.pop_back();
    formed += '\\';
    formed += relative;
    target = std::move(formed);
    return true;
}
