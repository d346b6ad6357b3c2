/*
 * Offers Windows-style file access on top of Linux descriptors. Open turns the Windows path into a
 * native one and keeps the descriptor in m_hFile; reading, writing and seeking need it, and Close
 * sets it back to -1. Open reports failure by its return value, the last error and an optional
 * exception object, while the opening constructor and the input and output calls throw. The path
 * is stored at opening so that those exceptions can name the file.
 */
#include <kv/base/LastError.h>
#include <kv/fs/FileOps.h>
#include <kv/fs/Path.h>
#include <kv/mfc/File.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

constexpr CRuntimeClass kFileClass{"CFile"};
constexpr DWORD kErrorNegativeSeek = 131;

}  // namespace

CFile::CFile() noexcept = default;

// Throws when the file cannot be opened. The destructor does not run then, which loses nothing, as
// Open keeps a descriptor only on success.
CFile::CFile(const char* lpszFileName, UINT nOpenFlags) {
    CFileException error;
    if (!Open(lpszFileName, nOpenFlags, &error))
        AfxThrowFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
}

CFile::~CFile() {
    CFile::Close();
}

const CRuntimeClass* CFile::GetRuntimeClass() const {
    return &kFileClass;
}

BOOL CFile::Open(const char* lpszFileName, UINT nOpenFlags, CFileException* pError) {
    // Every failure leaves through here, so the last error and the caller's exception object
    // agree.
    const auto fail = [&](DWORD dwError) {
        SetLastError(dwError);
        if (pError) {
            pError->m_lOsError = static_cast<LONG>(dwError);
            pError->m_cause = CFileException::OsErrorToException(static_cast<LONG>(dwError));
            pError->m_strFileName = lpszFileName;
        }
        return FALSE;
    };
    // An object that is already open is refused; opening over it would lose the old descriptor.
    if (!lpszFileName || IsOpen()) return fail(ERROR_INVALID_PARAMETER);
    std::string absolute;
    // The absolute path is stored before the file is opened, and the name as given is used if it
    // cannot be made absolute.
    SetFilePath(platform::fs::ToAbsoluteWindows(lpszFileName, absolute) ? absolute.c_str() : lpszFileName);

    std::string native;
    if (!platform::fs::Resolve(lpszFileName, native)) return fail(GetLastError());
    int nFlags = O_CLOEXEC;
    // The low two bits hold the access mode; whatever is neither write nor read-write opens for
    // reading.
    switch (nOpenFlags & 0x3) {
        case modeWrite:
            nFlags |= O_WRONLY;
            break;
        case modeReadWrite:
            nFlags |= O_RDWR;
            break;
        default:
            nFlags |= O_RDONLY;
            break;
    }
    // Truncation waits until the file is known to be writable: a read-only file keeps its bytes.
    if (nOpenFlags & modeCreate) nFlags |= O_CREAT | O_NOFOLLOW;
    // modeCreate alone empties an existing file; together with modeNoTruncate it keeps the bytes.
    const bool bTruncate = (nOpenFlags & modeCreate) && !(nOpenFlags & modeNoTruncate);
    const bool bWriting = (nOpenFlags & 0x3) == modeWrite || (nOpenFlags & 0x3) == modeReadWrite;
    int fd = -1;
    do {
        fd = ::open(native.c_str(), nFlags, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno == ELOOP) return fail(ERROR_ACCESS_DENIED);  // a link in the file's place
    if (fd < 0) return fail(platform::fs::ErrorOfNativeCall(errno, native));
    struct stat st {};
    // The mask covers the write bits of owner, group and others. A file with mode 0444 is refused
    // for writing even to root, whose open call would succeed.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || (bWriting && (st.st_mode & 0222) == 0)) {
        ::close(fd);
        return fail(ERROR_ACCESS_DENIED);  // a folder is no file, and read-only stays so, as Windows answers
    }
    if (bTruncate && st.st_size != 0 && ::ftruncate(fd, 0) != 0) {
        // Saved first, because close may change errno.
        const int nErrno = errno;
        ::close(fd);
        return fail(platform::fs::ErrorOfNativeCall(nErrno, native));
    }
    // Set only after all checks, so a failed Open leaves the object closed.
    m_hFile = fd;
    return TRUE;
}

// Does not return. The callers rely on that: their argument checks have no return of their own.
void CFile::ThrowOsError(DWORD dwError) const {
    AfxThrowFileException(CFileException::OsErrorToException(static_cast<LONG>(dwError)),
                          static_cast<LONG>(dwError), m_strFileName);
}

// Goes on after short reads until nCount bytes are in or the file ends, so a result below nCount
// means the end was reached.
UINT CFile::Read(void* lpBuf, UINT nCount) {
    if (!IsOpen()) ThrowOsError(ERROR_INVALID_HANDLE);
    if (nCount == 0) return 0;
    if (!lpBuf) ThrowOsError(ERROR_INVALID_PARAMETER);
    UINT nDone = 0;
    auto* p = static_cast<char*>(lpBuf);
    while (nDone < nCount) {
        const ssize_t n = ::read(m_hFile, p + nDone, nCount - nDone);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ThrowOsError(errno == EISDIR ? ERROR_ACCESS_DENIED : ERROR_READ_FAULT);
        if (n == 0) break;
        nDone += static_cast<UINT>(n);
    }
    return nDone;
}

// Writes everything or throws. Bytes written before a failure stay in the file.
void CFile::Write(const void* lpBuf, UINT nCount) {
    if (!IsOpen()) ThrowOsError(ERROR_INVALID_HANDLE);
    if (nCount == 0) return;
    if (!lpBuf) ThrowOsError(ERROR_INVALID_PARAMETER);
    UINT nDone = 0;
    const auto* p = static_cast<const char*>(lpBuf);
    while (nDone < nCount) {
        const ssize_t n = ::write(m_hFile, p + nDone, nCount - nDone);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ThrowOsError(errno == ENOSPC  ? ERROR_DISK_FULL
                         : errno == EBADF ? ERROR_ACCESS_DENIED  // opened for reading only
                                          : ERROR_WRITE_FAULT);
        }
        nDone += static_cast<UINT>(n);
    }
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom) {
    if (!IsOpen()) ThrowOsError(ERROR_INVALID_HANDLE);
    // An unknown nFrom falls to SEEK_SET here, but the next line throws before it is used.
    const int nWhence = nFrom == current ? SEEK_CUR : nFrom == end ? SEEK_END : SEEK_SET;
    if (nFrom > end) ThrowOsError(ERROR_INVALID_PARAMETER);
    const off_t pos = ::lseek(m_hFile, static_cast<off_t>(lOff), nWhence);
    // EINVAL stands for a position before the start of the file, which OsErrorToException turns
    // into badSeek.
    if (pos < 0) ThrowOsError(errno == EINVAL ? kErrorNegativeSeek : ERROR_INVALID_FUNCTION);
    return static_cast<ULONGLONG>(pos);
}

ULONGLONG CFile::GetPosition() const {
    if (!IsOpen()) ThrowOsError(ERROR_INVALID_HANDLE);
    // A move by 0 from the current place changes nothing and reports the position.
    const off_t pos = ::lseek(m_hFile, 0, SEEK_CUR);
    if (pos < 0) ThrowOsError(ERROR_INVALID_FUNCTION);
    return static_cast<ULONGLONG>(pos);
}

ULONGLONG CFile::GetLength() const {
    if (!IsOpen()) ThrowOsError(ERROR_INVALID_HANDLE);
    struct stat st {};
    // Asks the descriptor for the size, which leaves the file position alone; a seek to the end
    // would not.
    if (::fstat(m_hFile, &st) != 0) ThrowOsError(ERROR_INVALID_FUNCTION);
    return static_cast<ULONGLONG>(st.st_size);
}

// The -1 makes a second call harmless, such as the destructor's after an explicit Close.
void CFile::Close() noexcept {
    if (m_hFile >= 0) ::close(m_hFile);  // no retry on EINTR: Linux frees the descriptor anyway
    m_hFile = -1;
}

// The qualified name runs this class's Close even if a derived class overrides it.
void CFile::Abort() noexcept {
    CFile::Close();
}

CString CFile::GetFilePath() const {
    return m_strFileName;
}

void CFile::SetFilePath(const char* lpszNewName) {
    m_strFileName = lpszNewName;
}
