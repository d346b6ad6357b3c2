/*
 * Creates folder trees and writes whole files, reporting failures as text built from errno. The
 * two functions are independent: writing does not create the folder, so a caller makes the tree
 * first. Each error number is kept before later calls can overwrite it.
 */
#include "tools/kvcontent/formats/FileOutput.h"

#include <kv/crt/Stdio.h>
#include <kv/fs/FileOps.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace formats {
namespace {

std::string Reason(int nErrno) {
    return nErrno ? std::string(std::strerror(nErrno)) : std::string("unknown error");
}

bool IsFolder(const std::string& strPath) {
    const DWORD nAttributes = GetFileAttributesA(strPath.c_str());
    return nAttributes != INVALID_FILE_ATTRIBUTES && (nAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

bool CreateFolderTree(const std::string& strFolder, std::string& strError) {
    if (strFolder.empty() || IsFolder(strFolder)) return true;
    // Make each level from the top down; a level that exists (or is a drive "Z:") is passed.
    for (std::size_t nAt = 0; nAt <= strFolder.size(); ++nAt) {
        if (nAt != strFolder.size() && strFolder[nAt] != '\\' && strFolder[nAt] != '/') continue;
        const std::string strLevel = strFolder.substr(0, nAt);
        // A leading, doubled or trailing separator yields a prefix that names no new level.
        if (strLevel.empty() || strLevel.back() == ':' || strLevel.back() == '\\' || strLevel.back() == '/')
            continue;
        if (IsFolder(strLevel)) continue;
        errno = 0;
        // EEXIST with a folder present means someone else made it after the check above, which
        // counts as success.
        if (_mkdir(strLevel.c_str()) != 0 && !(errno == EEXIST && IsFolder(strLevel))) {
            const int nErrno = errno;
            strError = "cannot create the folder " + strLevel + ": " +
                       (GetFileAttributesA(strLevel.c_str()) != INVALID_FILE_ATTRIBUTES
                            ? std::string("a file of that name is in the way")
                            : Reason(nErrno));
            return false;
        }
    }
    return true;
}

bool WriteFileBytes(const std::string& strPath, std::string_view bytes, std::string& strError) {
    errno = 0;
    FILE* pFile = kv_fopen(strPath.c_str(), "wb");
    if (!pFile) {
        strError = "cannot create " + strPath + ": " + Reason(errno);
        return false;
    }
    errno = 0;
    // Flushing here brings out errors on buffered bytes, such as a full disk, while errno still
    // tells the cause.
    bool bOk = std::fwrite(bytes.data(), 1, bytes.size(), pFile) == bytes.size() && std::fflush(pFile) == 0;
    int nErrno = errno;
    // The file is closed even after a failed write, but a close error is reported only if nothing
    // failed before it.
    if (std::fclose(pFile) != 0 && bOk) {
        bOk = false;
        nErrno = errno;
    }
    if (!bOk) {
        strError = "cannot write " + strPath + ": " + Reason(nErrno);
        // Only a plain file is ours to remove: a device that refused the bytes stays.
        struct _stat status {};
        if (_stat(strPath.c_str(), &status) == 0 && (status.st_mode & _S_IFMT) == _S_IFREG)
            (void)DeleteFileA(strPath.c_str());
        return false;
    }
    return true;
}

}  // namespace formats
