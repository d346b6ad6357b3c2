/*
 * Carries out the Windows file and folder calls with POSIX ones. Each call first turns its Windows
 * path into a native one through ResolveToNative, runs the system call, and on failure translates
 * errno into a last error. ENOENT gets special care, because Windows callers expect to learn
 * whether the entry or its folder is missing. Attributes are not stored anywhere: they are derived
 * from the file's type and its write permission bits.
 */
#include <kv/base/LastError.h>
#include <kv/fs/FileOps.h>

#include "PathInternal.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

using platform::fs::detail::ErrorFromErrno;
using platform::fs::detail::ResolveToNative;

// Must directly follow the failed call, before anything else can change errno.
BOOL FailWithErrno() {
    SetLastError(ErrorFromErrno(errno));
    return FALSE;
}

// A missing entry is "file not found" when its folder exists and "path not found" otherwise,
// which is what callers use to tell a missing file from a wrong folder.
DWORD MissingError(const std::string& native) {
    // For "/a/b" the folder checked is "/a"; for "/a" it is "/".
    const std::size_t slash = native.find_last_of('/');
    const std::string parent = (slash == 0 || slash == std::string::npos) ? "/" : native.substr(0, slash);
    struct stat st;
    return (::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ? ERROR_FILE_NOT_FOUND
                                                                     : ERROR_PATH_NOT_FOUND;
}

}  // namespace

BOOL CreateDirectoryA(const char* lpPathName, void* /*lpSecurityAttributes*/) {
    std::string native;
    if (!ResolveToNative(lpPathName, native)) return FALSE;
    if (::mkdir(native.c_str(), 0755) == 0) return TRUE;
    // mkdir reports ENOENT when the parent is missing, so here it can only concern the path, not
    // the entry.
    if (errno == ENOENT) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    return FailWithErrno();
}

BOOL DeleteFileA(const char* lpFileName) {
    std::string native;
    if (!ResolveToNative(lpFileName, native)) return FALSE;
    struct stat st;
    // lstat, so that a symbolic link is judged and deleted itself, even when its target is a
    // folder or is gone.
    if (::lstat(native.c_str(), &st) != 0) {
        SetLastError(errno == ENOENT ? MissingError(native) : ErrorFromErrno(errno));
        return FALSE;
    }
    if (S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return ::unlink(native.c_str()) == 0 ? TRUE : FailWithErrno();
}

BOOL RemoveDirectoryA(const char* lpPathName) {
    std::string native;
    if (!ResolveToNative(lpPathName, native)) return FALSE;
    if (::rmdir(native.c_str()) == 0) return TRUE;
    if (errno == ENOENT) {
        SetLastError(MissingError(native));
        return FALSE;
    }
    if (errno == ENOTDIR) {
        SetLastError(ERROR_DIRECTORY);
        return FALSE;
    }
    // POSIX lets rmdir report a folder that still has entries with either number; folding them
    // into one gives callers a single last error.
    if (errno == EEXIST) errno = ENOTEMPTY;
    return FailWithErrno();
}

BOOL MoveFileA(const char* lpExistingFileName, const char* lpNewFileName) {
    std::string from;
    std::string to;
    if (!ResolveToNative(lpExistingFileName, from) || !ResolveToNative(lpNewFileName, to)) return FALSE;
    // RENAME_NOREPLACE: the target is never replaced, and no other process can slip one in between.
    int nResult = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    // rename replaces an existing target silently, hence the lstat before it. lstat also finds a
    // dangling link, which counts as an existing target too.
    if (nResult != 0 && errno == EINVAL) {
        // A file system without RENAME_NOREPLACE: check first, accepting the small window.
        struct stat st;
        if (::lstat(to.c_str(), &st) == 0) {
            SetLastError(ERROR_ALREADY_EXISTS);
            return FALSE;
        }
        nResult = ::rename(from.c_str(), to.c_str());
    }
    if (nResult == 0) return TRUE;
    if (errno == ENOENT) {
        struct stat st;
        // ENOENT can mean either side. If the source is there, the folder of the target must be
        // the missing one.
        SetLastError(::lstat(from.c_str(), &st) != 0 ? MissingError(from) : ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    return FailWithErrno();
}

DWORD GetFileAttributesA(const char* lpFileName) {
    std::string native;
    if (!ResolveToNative(lpFileName, native)) return INVALID_FILE_ATTRIBUTES;
    struct stat st;
    // stat follows links, so a link to a folder reports as a folder and a dangling link as
    // missing.
    if (::stat(native.c_str(), &st) != 0) {
        SetLastError(errno == ENOENT ? MissingError(native) : ErrorFromErrno(errno));
        return INVALID_FILE_ATTRIBUTES;
    }
    DWORD dwAttributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    // Read-only means that nobody has write permission: a file with mode 0444 gives ARCHIVE and
    // READONLY, while 0464 gives ARCHIVE alone.
    if ((st.st_mode & 0222) == 0) dwAttributes |= FILE_ATTRIBUTE_READONLY;
    return dwAttributes;
}

BOOL SetFileAttributesA(const char* lpFileName, DWORD dwFileAttributes) {
    // This is what GetFileAttributesA returns on failure. Passed on unchecked, it would count as
    // having every bit set.
    if (dwFileAttributes == INVALID_FILE_ATTRIBUTES) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string native;
    if (!ResolveToNative(lpFileName, native)) return FALSE;
    struct stat st;
    if (::stat(native.c_str(), &st) != 0) {
        SetLastError(errno == ENOENT ? MissingError(native) : ErrorFromErrno(errno));
        return FALSE;
    }
    if (S_ISDIR(st.st_mode)) return TRUE;  // a folder stores none of the bits
    if (dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    mode_t mode = st.st_mode & 07777;
    // Setting read-only takes write permission from everyone, clearing it gives write back to the
    // owner alone: 0664 becomes 0444 and then 0644. The other attribute bits are accepted but have
    // no effect.
    mode = (dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~static_cast<mode_t>(0222)) : (mode | S_IWUSR);
    // Without a change chmod is skipped, so the call also succeeds on a file whose mode this user
    // may not change.
    if (mode == (st.st_mode & 07777)) return TRUE;
    return ::chmod(native.c_str(), mode) == 0 ? TRUE : FailWithErrno();
}

bool platform::fs::SetUnixPermissions(const char* lpFileName, unsigned int mode) {
    std::string native;
    if (!ResolveToNative(lpFileName, native)) return false;
    // The mask drops the set-user-ID, set-group-ID and sticky bits from the request.
    if (::chmod(native.c_str(), static_cast<mode_t>(mode & 0777)) == 0) return true;
    SetLastError(errno == ENOENT ? MissingError(native) : ErrorFromErrno(errno));
    return false;
}

DWORD platform::fs::ErrorOfNativeCall(int nErrno, const std::string& native) {
    return nErrno == ENOENT ? MissingError(native) : ErrorFromErrno(nErrno);
}
