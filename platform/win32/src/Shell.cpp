/*
 * Carries out the delete request of the shell's file operation call, passing each name in the
 * caller's list to the tree deletion confined to the installation root.
 */
#include <kv/base/LastError.h>
#include <kv/fs/DeleteTree.h>
#include <kv/fs/Module.h>
#include <kv/win32/Shell.h>

#include <cstring>
#include <string>

int SHFileOperationA(SHFILEOPSTRUCTA* lpFileOp) {
    if (!lpFileOp || !lpFileOp->pFrom) return static_cast<int>(ERROR_INVALID_PARAMETER);
    lpFileOp->fAnyOperationsAborted = FALSE;
    if (lpFileOp->wFunc != FO_DELETE) return static_cast<int>(ERROR_INVALID_FUNCTION);
    std::string root;
    if (!platform::fs::GetInstallationRoot(root)) return static_cast<int>(ERROR_ACCESS_DENIED);
    // One refused name does not stop the rest; the failure is remembered and returned at the end.
    int nResult = 0;
    const char* szName = lpFileOp->pFrom;
    do {
        // DeleteTreeInside refuses the root itself, names outside it and links that lead out.
        if (!platform::fs::DeleteTreeInside(root.c_str(), szName))
            nResult = static_cast<int>(ERROR_ACCESS_DENIED);
        // Steps over the name and its terminator: "a\0b\0\0" yields a, then b, then the empty name
        // that ends the list.
        szName += std::strlen(szName) + 1;
    } while (*szName != '\0');
    return nResult;
}
