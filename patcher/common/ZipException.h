#pragma once
// What the zip reader throws: a CZipException* made with new, caught by the patch procedures
// around each archive and freed with Delete(). It carries the archive's path and a cause number
// from MapZipErrorCode; it has no message text of its own.
#include <kv/mfc/Exception.h>
#include <kv/mfc/String.h>

class CZipException : public CException {
public:
    // The causes, by the code they come from (MapZipErrorCode).
    enum {
        generic = 1,    // any code not below
        streamEnd = 2,  // 1
        needDict = 3,   // 2
        errNo = 4,      // -1 .. -6: zlib's errors
        streamError = 5,
        dataError = 6,  // corrupt deflate data
        memError = 7,
        bufError = 8,  // the compressed data ended before the entry was complete
        versionError = 9,
        badZipFile = 10,  // -101: the archive is damaged
        badCrc = 11,      // -102: an entry's CRC-32 differs
        noCallback = 12,  // -103: a split archive on a removable drive
        aborted = 13,     // -104 .. -108: mapped, never thrown by the reading paths
        abortedAction = 14,
        abortedSafely = 15,
        nonRemovable = 16,
        tooManyVolumes = 17,
        cdirNotFound = 18,  // -109: no end of central directory record
    };

    CZipException(int iCause, const char* lpszZipName);
    ~CZipException() override;
    [[nodiscard]] const CRuntimeClass* GetRuntimeClass() const override;

    CString m_szFileName;  // the archive's path as its file reports it
    int m_iCause;
};

// The reader's own codes (zlib's errors, -1 to -6, are thrown as zlib returns them).
inline constexpr int kZipErrorBadZipFile = -101;    // the archive is damaged
inline constexpr int kZipErrorBadCrc = -102;        // an entry's CRC-32 differs
inline constexpr int kZipErrorNoCallback = -103;    // a split archive on a removable drive
inline constexpr int kZipErrorCdirNotFound = -109;  // no end of central directory record

// The cause for a code: 1 -> 2, 2 -> 3, -1..-6 -> 4..9, -101..-109 -> 10..18, anything else -> 1.
[[nodiscard]] int MapZipErrorCode(int iErr) noexcept;
// The code a cause came from (its inverse), for reports; 0 for cause 1, whose code is lost.
[[nodiscard]] int ZipErrorCodeOfCause(int iCause) noexcept;

// Throws new CZipException(MapZipErrorCode(iErr), lpszZipName).
[[noreturn]] void ThrowZipError(int iErr, const char* lpszZipName);
