/*
 * Reads and changes a file's times, size and attributes in Windows terms. Both GetStatus forms get
 * a native stat, one from the open descriptor and one from a path, and let FillFileStatus
 * translate it. They answer FALSE on failure, while SetStatus throws.
 */
#include <kv/base/LastError.h>
#include <kv/fs/FileOps.h>
#include <kv/fs/Path.h>
#include <kv/mfc/File.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace {

void FillFileStatus(const struct stat& st, const std::string& windowsPath, CFileStatus& rStatus) {
    rStatus.m_ctime = st.st_ctim.tv_sec;
    rStatus.m_mtime = st.st_mtim.tv_sec;
    rStatus.m_atime = st.st_atim.tv_sec;
    // A folder reports 0, not the size of its directory entry on disk.
    rStatus.m_size = S_ISDIR(st.st_mode) ? 0 : static_cast<ULONGLONG>(st.st_size);
    BYTE attribute = S_ISDIR(st.st_mode) ? static_cast<BYTE>(FILE_ATTRIBUTE_DIRECTORY)
                                         : static_cast<BYTE>(FILE_ATTRIBUTE_ARCHIVE);
    // Read-only means that nobody has a write bit: a plain file with mode 0444 gets archive and
    // read-only, 0x21.
    if ((st.st_mode & 0222) == 0) attribute |= static_cast<BYTE>(FILE_ATTRIBUTE_READONLY);
    rStatus.m_attribute = attribute;
    // A longer path is cut to leave room for the terminator.
    const std::size_t nCopy = std::min(windowsPath.size(), sizeof rStatus.m_szFullName - 1);
    std::memcpy(rStatus.m_szFullName, windowsPath.data(), nCopy);
    rStatus.m_szFullName[nCopy] = '\0';
}

}  // namespace

// Works on the descriptor, so it describes the file that was opened even if its path now leads
// elsewhere. The name is the one stored by Open.
BOOL CFile::GetStatus(CFileStatus& rStatus) const {
    struct stat st {};
    if (!IsOpen() || ::fstat(m_hFile, &st) != 0) return FALSE;
    FillFileStatus(st, std::string(m_strFileName.GetString()), rStatus);
    return TRUE;
}

BOOL CFile::GetStatus(const char* lpszFileName, CFileStatus& rStatus) {
    std::string native;
    std::string absolute;
    if (!lpszFileName || !platform::fs::Resolve(lpszFileName, native) ||
        !platform::fs::ToAbsoluteWindows(lpszFileName, absolute))
        return FALSE;
    struct stat st {};
    if (::stat(native.c_str(), &st) != 0) {
        SetLastError(platform::fs::ErrorOfNativeCall(errno, native));
        return FALSE;
    }
    FillFileStatus(st, absolute, rStatus);
    return TRUE;
}

void CFile::SetStatus(const char* lpszFileName, const CFileStatus& status) {
    // Throws, so each call to it ends SetStatus and the code below needs no return.
    const auto fail = [&](DWORD dwError) {
        AfxThrowFileException(CFileException::OsErrorToException(static_cast<LONG>(dwError)),
                              static_cast<LONG>(dwError), lpszFileName);
    };
    std::string native;
    if (!lpszFileName || !platform::fs::Resolve(lpszFileName, native)) fail(GetLastError());
    const DWORD dwNow = GetFileAttributesA(lpszFileName);
    if (dwNow == INVALID_FILE_ATTRIBUTES) fail(GetLastError());
    // m_attribute is a single byte, so only the low byte is compared, and equal attributes are not
    // set again.
    if ((dwNow & 0xFF) != status.m_attribute && !SetFileAttributesA(lpszFileName, status.m_attribute))
        fail(GetLastError());
    // A time of 0 means leave it as it is; with both at 0 there is nothing more to do.
    if (status.m_mtime == 0 && status.m_atime == 0) return;
    struct timespec times[2] = {};
    times[0].tv_sec = status.m_atime;
    // UTIME_OMIT keeps this time untouched: m_atime 0 with m_mtime 1000 changes only the
    // modification time.
    times[0].tv_nsec = status.m_atime == 0 ? UTIME_OMIT : 0;
    times[1].tv_sec = status.m_mtime;
    times[1].tv_nsec = status.m_mtime == 0 ? UTIME_OMIT : 0;
    if (::utimensat(AT_FDCWD, native.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
        fail(platform::fs::ErrorOfNativeCall(errno, native));
}
