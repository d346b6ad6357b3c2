#pragma once
// The exception of the file classes: a cause of the framework's list, the Windows error number
// behind it and the file's path. Thrown as a pointer made with new; the handler calls Delete().
#include <kv/base/Win32Types.h>
#include <kv/mfc/Exception.h>
#include <kv/mfc/String.h>

class CFileException : public CException {
public:
    enum {
        none = 0,
        genericException = 1,
        fileNotFound = 2,
        badPath = 3,
        tooManyOpenFiles = 4,
        accessDenied = 5,
        invalidFile = 6,
        removeCurrentDir = 7,
        directoryFull = 8,
        badSeek = 9,
        hardIO = 10,
        sharingViolation = 11,
        lockViolation = 12,
        diskFull = 13,
        endOfFile = 14,
    };

    explicit CFileException(int cause = none, LONG lOsError = -1, const char* lpszArchiveName = nullptr);
    ~CFileException() override;
    [[nodiscard]] const CRuntimeClass* GetRuntimeClass() const override;

    // "<what happened>: <path>" in English, cut to nMaxError bytes; TRUE unless the cause is none.
    BOOL GetErrorMessage(char* lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const override;

    // The cause for a Windows error number: 2 fileNotFound, 3/123/161/206 badPath,
    // 4 tooManyOpenFiles, 5 accessDenied, 6 invalidFile, 16 removeCurrentDir, 18 directoryFull,
    // 25/131 badSeek, 29/30/31 hardIO, 32 sharingViolation, 33 lockViolation, 38 endOfFile,
    // 112 diskFull, 0 none; any other number genericException.
    [[nodiscard]] static int OsErrorToException(LONG lOsError);

    int m_cause;
    LONG m_lOsError;        // the Windows error number, -1 when none applies
    CString m_strFileName;  // the file's path as its CFile reports it
};

// Throws a new CFileException with these members.
[[noreturn]] void AfxThrowFileException(int cause, LONG lOsError = -1, const char* lpszFileName = nullptr);
