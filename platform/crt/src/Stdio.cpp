/*
 * Offers C runtime file calls on Windows names, by two routes. kv_fopen, _access and _stat resolve
 * the name to a native path and then ask Linux directly. kv_remove, kv_rename and _mkdir pass the
 * Windows name to the Win32-style call and translate its last error into errno. Success does not
 * reset errno here, so it is worth reading only after a failure.
 */
#include <kv/base/LastError.h>
#include <kv/crt/Stdio.h>
#include <kv/fs/FileOps.h>
#include <kv/fs/Path.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

// errno for a path the layer refused before the disk was asked.
void SetErrnoFromLastError() {
    // Must run straight after the failed call, before anything else can replace the last error.
    // Codes without a case of their own count as "not found".
    switch (GetLastError()) {
        case ERROR_FILENAME_EXCED_RANGE:
            errno = ENAMETOOLONG;
            break;
        case ERROR_INVALID_NAME:
            errno = EINVAL;
            break;
        default:
            errno = ENOENT;
            break;
    }
}

// native may be used only when this returns true; on false, errno is already set and the caller
// just returns its failure value.
bool ResolveOrErrno(const char* path, std::string& native) {
    if (!path) {
        errno = EINVAL;
        return false;
    }
    if (platform::fs::Resolve(path, native)) return true;
    SetErrnoFromLastError();
    return false;
}

// Windows modes may carry 't' (text) and 'b' (binary); Linux knows no text mode, so only the
// access letters and '+' are passed on.
bool ToNativeMode(const char* mode, char (&out)[8]) {
    if (!mode || (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a')) return false;
    // "rb+" and "r+b" both become "r+". The n < 2 test admits a single plus, so at most three
    // bytes with the terminator are written, however long the mode is.
    std::size_t n = 0;
    out[n++] = mode[0];
    for (const char* p = mode + 1; *p; ++p)
        if (*p == '+' && n < 2) out[n++] = '+';
    out[n] = '\0';
    return true;
}

}  // namespace

FILE* kv_fopen(const char* path, const char* mode) {
    char nativeMode[8];
    if (!ToNativeMode(mode, nativeMode)) {
        errno = EINVAL;
        return nullptr;
    }
    std::string native;
    if (!ResolveOrErrno(path, native)) return nullptr;
    FILE* f = std::fopen(native.c_str(), nativeMode);
    // Any failure other than a missing file is reported as access denied in the last error, while
    // errno from fopen is more exact.
    if (!f) SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
    return f;
}

int kv_remove(const char* path) {
    if (DeleteFileA(path)) return 0;
    // Only a denied access is told apart; other failures come back as ENOENT.
    errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : ENOENT;
    return -1;
}

int kv_rename(const char* oldPath, const char* newPath) {
    if (MoveFileA(oldPath, newPath)) return 0;
    switch (GetLastError()) {
        case ERROR_ALREADY_EXISTS:
            errno = EEXIST;
            break;
        case ERROR_ACCESS_DENIED:
            errno = EACCES;
            break;
        // EXDEV tells the caller that the two names lie on different file systems, where a plain
        // rename cannot work.
        case ERROR_NOT_SAME_DEVICE:
            errno = EXDEV;
            break;
        default:
            errno = ENOENT;
            break;
    }
    return -1;
}

int _mkdir(const char* path) {
    if (CreateDirectoryA(path, nullptr)) return 0;
    switch (GetLastError()) {
        case ERROR_ALREADY_EXISTS:
            errno = EEXIST;
            break;
        case ERROR_ACCESS_DENIED:
            errno = EACCES;
            break;
        default:
            errno = ENOENT;
            break;
    }
    return -1;
}

int _access(const char* path, int mode) {
    std::string native;
    if (!ResolveOrErrno(path, native)) return -1;
    // F_OK is 0, so mode 0 tests existence alone, and mode 6 asks for W_OK and R_OK together.
    // Other bits in mode are ignored.
    int nativeMode = F_OK;
    if (mode & 2) nativeMode |= W_OK;
    if (mode & 4) nativeMode |= R_OK;
    return ::access(native.c_str(), nativeMode) == 0 ? 0 : -1;
}

int _stat(const char* path, struct _stat* buffer) {
    std::string native;
    if (!buffer || !ResolveOrErrno(path, native)) return -1;
    // Filled locally first, so that a failing call leaves the caller's buffer as it was.
    struct stat st;
    if (::stat(native.c_str(), &st) != 0) return -1;
    *buffer = {};
    buffer->st_dev = static_cast<uint32_t>(st.st_dev);
    // Cut to 16 bits: inode 65537 reads as 1, so this field cannot identify a file.
    buffer->st_ino = static_cast<uint16_t>(st.st_ino);
    // Anything that is neither a folder nor a regular file, such as a device or a socket, gets no
    // type bit.
    buffer->st_mode = S_ISDIR(st.st_mode) ? _S_IFDIR : (S_ISREG(st.st_mode) ? _S_IFREG : 0);
    // These are the owner's permission bits, whoever runs the process; _access is the call that
    // tests the caller's own rights.
    if (st.st_mode & S_IRUSR) buffer->st_mode |= _S_IREAD;
    if (st.st_mode & S_IWUSR) buffer->st_mode |= _S_IWRITE;
    buffer->st_nlink = static_cast<int16_t>(st.st_nlink);
    buffer->st_size = st.st_size;
    buffer->st_atim = {st.st_atim.tv_sec, st.st_atim.tv_nsec};
    buffer->st_mtim = {st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
    buffer->st_ctim = {st.st_ctim.tv_sec, st.st_ctim.tv_nsec};
    return 0;
}
