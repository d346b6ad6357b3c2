#pragma once
// Reads the patch archives: opens a zip archive, reads its central directory into a table, and
// reads one entry at a time, stored or deflated, checking its CRC-32 and data descriptor.
//
// Calling order: Open; GetCount; for each entry OpenFile, ReadFile until it delivers less than
// asked, CloseFile; Close. The reader is reused for one archive after another.
//
// Errors are thrown as pointers made with new, and the caller deletes them:
//   CZipException*  (ZipException.h) -1..-6 zlib's errors, -101 a damaged archive, -102 a CRC that
//                   differs, -103 a split archive on a removable drive, -109 no end record;
//   CFileException* (kv/mfc/FileException.h) when the archive or a volume cannot be opened or read.
// After any of them the archive stays open; Close finishes whatever is left and never throws.
// Only the patch procedure's worker thread calls the reader; the dialog may set m_bAbort.
#include "patcher/common/ZipAlloc.h"
#include "patcher/common/ZipDirectory.h"
#include "patcher/common/ZipEntryHeader.h"
#include "patcher/common/ZipStreamState.h"
#include "patcher/common/ZipVolumeFile.h"

#include <kv/base/Win32Types.h>
#include <kv/mfc/File.h>

#include <atomic>
#include <cstdint>

class CZipReader {
public:
    CZipReader();
    // Frees what zlib still holds, the table and the buffers, and closes the file. Never throws.
    virtual ~CZipReader();
    CZipReader(const CZipReader&) = delete;
    CZipReader& operator=(const CZipReader&) = delete;

    // Opens the archive and reads its central directory. False, doing nothing, when an archive is
    // already open; true otherwise, or it throws (above). Both modes (0 read/write, 1 read) open
    // the file read-only: the reader never writes. iVolumeSize non-zero takes a split archive as
    // numbered files; the patch procedures call Open(path, 0, 0).
    bool Open(const char* lpszPathName, int iMode = 0, int iVolumeSize = 0);
    // The number of entries; 0 when no archive is open.
    [[nodiscard]] int GetCount() const noexcept;
    // Copies entry uIndex into header; false when no archive is open or the index is not below
    // the count.
    [[nodiscard]] bool GetFileInfo(CZipEntryHeader& header, uint16_t uIndex) const;
    // Bit 4 (directory) of the entry's external attributes; false when closed or out of range.
    [[nodiscard]] bool IsEntryDirectory(uint16_t uIndex) const noexcept;

    // Opens entry uIndex for reading. False, throwing nothing, when the index is not below the
    // count, an entry is already open or the entry is encrypted (no password exists). Throws -101
    // when its local header disagrees with the central one or its method is not 0 or 8.
    [[nodiscard]] bool OpenFile(uint16_t uIndex);
    // Delivers up to iSize uncompressed bytes of the open entry into pBuf. Fewer than asked only at
    // the end of the entry's data, then 0; 0 as well when no entry is open, pBuf is null or iSize
    // is 0. Throws zlib's error code for bad deflate data (-5 when it ends too soon) and -101 when
    // the archive holds less data than the entry's sizes promise, a stream makes no progress, or a
    // stream holds more than the entry's uncompressed size. Once the last byte is delivered, the
    // rest of a deflate stream (its end) is read in the same call.
    uint32_t ReadFile(void* pBuf, uint32_t iSize);
    // Finishes the open entry: 1 done, -1 not all its data was read, 0 no entry was open. When all
    // data was read, a deflate stream that has not ended, or ended before the entry's compressed
    // size, throws -101, a CRC-32 that differs throws -102, and a data descriptor that disagrees or
    // cannot be read throws -101; the entry then stays open for Close.
    // With lpszFilePath, the file the entry was extracted to (closed already) is stamped first: its
    // last-write time becomes the entry's MS-DOS time read as local time (kept when the entry's
    // time is no valid date) and its last-access time the current time; a failure there returns 0
    // at once with the entry still open. Then it gets the entry's attributes (SetFileAttributesA,
    // the whole value) and permission bits: 0755 for a regular file made on Unix with an execute
    // bit, else 0644 (a link entry too: it is a plain file holding the link's bytes), without the
    // write bits when the attributes say read-only or the Unix mode lacks the owner's write bit;
    // never group or world write, never setuid.
    // Either failure gives -2.
    // bAfterFailure is always false in the patch programs and changes nothing.
    int CloseFile(const char* lpszFilePath = nullptr, bool bAfterFailure = false);
    // Closes file, the target of an extraction, and finishes the entry with CloseFile(its path).
    int CloseOutputFile(CFile& file);

    // Extracts entry uIndex below the folder lpszPath, posting WM_EXTRACT_BEGIN, _PROGRESS, _DONE
    // and _ABORT (PatchMessages.h) to hWnd, none when hWnd is null. bFullPath keeps the entry's
    // folders, else only its file name; lpszNewName, when given, is used in place of the entry's
    // name to form the target; nBufSize is the size of the pieces (0 counts as 65535).
    // The entry's name goes to m_szCurrentFile (cut at 1023 bytes, never inside a two-byte
    // character). A name that did not convert (CZipEntryHeader::ConvertName), or whose target
    // would not lie strictly inside lpszPath, or that reaches it only through a symbolic link
    // leading out, is refused: false, and nothing on disk is touched. A directory entry makes its
    // folders (0755) and returns true without a message. A file entry clears a target with
    // attributes above 0x20 out of the way, opens the entry (false when it cannot be opened), makes
    // the folders, creates the target and writes the pieces; true when the entry was finished with
    // 1, false when finishing gave another result or m_bAbort stopped it (after WM_EXTRACT_ABORT;
    // the entry then stays open for Close, and what was written stays on disk).
    // Throws what OpenFile, ReadFile and CloseFile throw, and the CFileException* of creating or
    // writing the target.
    bool ExtractFile(uint16_t uIndex, const char* lpszPath, HWND hWnd, bool bFullPath = true,
                     const char* lpszNewName = nullptr, uint32_t nBufSize = 65535);
    // Finishes an open entry without checking its CRC or descriptor (after a throw, or when reading
    // stopped early), releases the table and closes the file. Also after an Open that threw.
    // bAfterFailure is always false in the patch programs and changes nothing.
    void Close(bool bAfterFailure = false) noexcept;

    // Throws a CZipException* with iErr's cause and the archive's path.
    [[noreturn]] void ThrowError(int iErr) const;

    // Set by the dialog's thread to stop an extraction early.
    std::atomic<bool> m_bAbort{false};
    // The name of the entry being extracted.
    char m_szCurrentFile[1024] = {};

private:
    // Ends the stream, forgets the entry and frees the read buffer and zlib's blocks; no checks.
    void FinishEntry() noexcept;
    // Step 3 of CloseFile with a path: 0 when the times could not be set, -2 when the attributes
    // or permissions could not, 1 otherwise.
    int StampOutputFile(const char* lpszFilePath, const CZipEntryHeader& entry);
    // Copies szName into m_szCurrentFile, cut before a character that does not fit.
    void SetCurrentFileName(const char* szName) noexcept;

    CZipStreamState m_info;
    CZipVolumeFile m_storage;
    CZipAllocList m_list;
    signed char m_iFileOpened = 0;  // 0 no entry open, -1 an entry open for reading
    CZipDirectory m_centralDir;
};
