#pragma once
// CFile: an unbuffered binary file on a Windows path (kv/fs/Path.h: drive map, the calling thread's
// folder, names matched ignoring case). Descriptors are close-on-exec, so a program started by the
// patch programs inherits none. Failures throw a CFileException* made with new (kv/mfc/FileException.h)
// with the path, the Windows error number and its cause; Open alone reports through its argument.
// One object belongs to one thread at a time.
#include <kv/base/Win32Types.h>
#include <kv/mfc/FileException.h>
#include <kv/mfc/FileStatus.h>
#include <kv/mfc/Object.h>
#include <kv/mfc/String.h>

class CFile : public CObject {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        // The share flags are accepted and have no effect on Linux: other processes may open and
        // change the file whatever is asked.
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,  // every descriptor is close-on-exec anyway
        modeCreate = 0x1000,     // create, or empty an existing file unless modeNoTruncate
        modeNoTruncate = 0x2000,
        typeText = 0x4000,  // Linux has no text mode: both types are binary
        typeBinary = 0x8000,
    };
    enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };

    CFile() noexcept;
    // Opens as Open does, and throws the CFileException* when it fails.
    CFile(const char* lpszFileName, UINT nOpenFlags);
    // Closes a file still open; never throws.
    ~CFile() override;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    [[nodiscard]] const CRuntimeClass* GetRuntimeClass() const override;

    // Opens lpszFileName with the flags above. TRUE when open; FALSE when this object already holds
    // a file (ERROR_INVALID_PARAMETER), the path is refused, the file is missing, or it is a folder
    // (ERROR_ACCESS_DENIED, as Windows reports it). Opening a read-only file (no write permission
    // bit, kv/fs/FileOps.h) for writing fails with ERROR_ACCESS_DENIED even for root, before anything
    // is truncated. With modeCreate a symbolic link in the file's own place is never followed
    // (ERROR_ACCESS_DENIED), so a create never writes through a planted link. On FALSE, pError (when given) receives the cause,
    // the error number and the path. The path is stored through SetFilePath first, in its absolute
    // Windows form ("Z:\...") when it has one.
    virtual BOOL Open(const char* lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr);

    // Reads up to nCount bytes at the position and advances it; fewer only at the end of the file,
    // 0 there. Throws hardIO when the system fails, invalidFile when no file is open.
    virtual UINT Read(void* lpBuf, UINT nCount);
    // Writes all nCount bytes or throws (diskFull, hardIO, accessDenied on a read-only file).
    virtual void Write(const void* lpBuf, UINT nCount);
    // Moves the position and returns it. A position past the end is allowed (a read there returns 0);
    // one before the start throws badSeek.
    virtual ULONGLONG Seek(LONGLONG lOff, UINT nFrom);
    [[nodiscard]] virtual ULONGLONG GetPosition() const;
    [[nodiscard]] virtual ULONGLONG GetLength() const;

    // Releases the descriptor; nothing when none is open. Never throws here: the close of a
    // descriptor has nothing to report that a later read or write did not.
    virtual void Close() noexcept;
    // As Close.
    virtual void Abort() noexcept;

    // The status of the open file; FALSE when none is open or it cannot be read.
    BOOL GetStatus(CFileStatus& rStatus) const;
    // The status of the file or folder named; FALSE when it is missing or the path is refused.
    static BOOL GetStatus(const char* lpszFileName, CFileStatus& rStatus);
    // Gives the file named the attributes of rStatus when they differ from its own (SetFileAttributesA)
    // and then the last-write and last-access times (m_ctime is ignored; a time of 0 is left as it
    // is). A symbolic link is changed itself, never its target. Throws the CFileException* on failure.
    static void SetStatus(const char* lpszFileName, const CFileStatus& status);

    [[nodiscard]] virtual CString GetFilePath() const;
    virtual void SetFilePath(const char* lpszNewName);

    [[nodiscard]] bool IsOpen() const noexcept { return m_hFile >= 0; }

protected:
    [[noreturn]] void ThrowOsError(DWORD dwError) const;

    int m_hFile = -1;  // the descriptor, -1 when closed
    CString m_strFileName;
};
