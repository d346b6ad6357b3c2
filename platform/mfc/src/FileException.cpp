/*
 * Describes file errors by a small set of causes and throws them. AfxThrowFileException builds the
 * exception from a cause, the system's error code and the file name, and callers get the cause
 * from OsErrorToException first. The original code is stored beside the cause, since several codes
 * share one cause. GetErrorMessage later turns the cause and the name into text.
 */
#include <kv/base/LastError.h>
#include <kv/mfc/FileException.h>

#include <cstdio>

namespace {

constexpr CRuntimeClass kFileExceptionClass{"CFileException"};

// Causes without a text of their own, genericException among them, get the general one.
const char* FileExceptionCauseText(int cause) {
    switch (cause) {
        case CFileException::fileNotFound:
            return "file not found";
        case CFileException::badPath:
            return "bad path";
        case CFileException::tooManyOpenFiles:
            return "too many open files";
        case CFileException::accessDenied:
            return "access denied";
        case CFileException::invalidFile:
            return "invalid file handle";
        case CFileException::removeCurrentDir:
            return "cannot remove the current folder";
        case CFileException::directoryFull:
            return "folder full";
        case CFileException::badSeek:
            return "bad seek";
        case CFileException::hardIO:
            return "hardware input/output error";
        case CFileException::sharingViolation:
            return "sharing violation";
        case CFileException::lockViolation:
            return "lock violation";
        case CFileException::diskFull:
            return "disk full";
        case CFileException::endOfFile:
            return "end of file";
        default:
            return "file error";
    }
}

}  // namespace

CFileException::CFileException(int cause, LONG lOsError, const char* lpszArchiveName)
    : m_cause(cause), m_lOsError(lOsError), m_strFileName(lpszArchiveName) {}

CFileException::~CFileException() = default;

const CRuntimeClass* CFileException::GetRuntimeClass() const {
    return &kFileExceptionClass;
}

// Writes the cause and the name, such as "file not found: C:\a.txt". A short buffer cuts the text:
// with 8 bytes it holds "file no" and the terminator.
BOOL CFileException::GetErrorMessage(char* lpszError, UINT nMaxError, UINT* pnHelpContext) const {
    if (pnHelpContext) *pnHelpContext = 0;
    // Without a buffer the answer still tells whether there is an error to report.
    if (!lpszError || nMaxError == 0) return m_cause != none;
    if (m_cause == none) {
        lpszError[0] = '\0';
        return FALSE;
    }
    // snprintf always terminates and never writes past nMaxError bytes.
    std::snprintf(lpszError, nMaxError, "%s: %s", FileExceptionCauseText(m_cause), m_strFileName.GetString());
    return TRUE;
}

// Folds system codes into causes: ERROR_INVALID_NAME and ERROR_PATH_NOT_FOUND both become badPath.
// 0 is no error, and a code not listed becomes genericException, so a failure never looks like
// success.
int CFileException::OsErrorToException(LONG lOsError) {
    switch (lOsError) {
        case 0:
            return none;
        case ERROR_FILE_NOT_FOUND:
            return fileNotFound;
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_FILENAME_EXCED_RANGE:
            return badPath;
        case ERROR_TOO_MANY_OPEN_FILES:
            return tooManyOpenFiles;
        case ERROR_ACCESS_DENIED:
            return accessDenied;
        case ERROR_INVALID_HANDLE:
            return invalidFile;
        case 16:
            return removeCurrentDir;  // ERROR_CURRENT_DIRECTORY
        case ERROR_NO_MORE_FILES:
            return directoryFull;
        case 25:  // ERROR_SEEK
        // The code CFile::Seek reports for a position before the start.
        case 131:
            return badSeek;  // ERROR_NEGATIVE_SEEK
        case ERROR_WRITE_FAULT:
        case ERROR_READ_FAULT:
        case 31:
            return hardIO;  // ERROR_GEN_FAILURE
        case ERROR_SHARING_VIOLATION:
            return sharingViolation;
        case 33:
            return lockViolation;  // ERROR_LOCK_VIOLATION
        case ERROR_HANDLE_EOF:
            return endOfFile;
        case ERROR_DISK_FULL:
            return diskFull;
        default:
            return genericException;
    }
}

// Throws a pointer to a heap object, so a handler must catch CFileException* and not a reference.
// The object lives until it is freed.
void AfxThrowFileException(int cause, LONG lOsError, const char* lpszFileName) {
    throw new CFileException(cause, lOsError, lpszFileName);
}
