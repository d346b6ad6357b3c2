#include "patcher/common/ExeDirectory.h"

#include "patcher/common/PatchText.h"

#include <kv/fs/Module.h>

#include <cstring>

bool GetExeDirectory(char (&szDir)[kExeDirBytes]) {
    szDir[0] = '\0';
    char szPath[kExeDirBytes] = {};
    const DWORD nLength = GetModuleFileNameA(nullptr, szPath, sizeof szPath);
    // A length of the whole buffer means the path was cut.
    if (nLength == 0 || nLength >= sizeof szPath) return false;
    char* pSlash = std::strrchr(szPath, '\\');
    if (!pSlash) return false;
    *pSlash = '\0';
    return patcher::CopyPatchText(szDir, szPath);
}
