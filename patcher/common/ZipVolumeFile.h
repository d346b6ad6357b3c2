#pragma once
// The archive's file, or the volumes of a split archive, as the reader sees them. Every failure
// throws: a CFileException* when a file cannot be opened or read, a CZipException* (-101) when
// fewer bytes arrive than the archive promises. Worker thread only.
#include "patcher/common/ZipBigFile.h"

#include <kv/mfc/String.h>

#include <cstdint>

class CZipVolumeFile {
public:
    enum {
        noSplit = 0,
        splitOnRemovableDisks = 1,  // would ask a callback for each disk; never reached here
        splitAsNumberedFiles = 2,   // name.000, name.001, ..., name.zip (the last volume)
        splitUndecided = 3,
    };
    // Asks for disk nDisk to be inserted. No one installs it in the patch programs.
    using ChangeDiskCallback = bool (*)(int nDisk, void* pContext);

    CZipVolumeFile() noexcept;
    virtual ~CZipVolumeFile();
    CZipVolumeFile(const CZipVolumeFile&) = delete;
    CZipVolumeFile& operator=(const CZipVolumeFile&) = delete;

    // Opens the archive read-only, other writers denied; throws the CFileException* of the open.
    // Mode 0 asked for reading and writing, mode 1 for reading; the reader never writes, so both
    // read, and a read-only archive opens too. nVolumeSize non-zero takes a split archive as
    // numbered files; 0 leaves the split mode undecided until the end record is read.
    void Open(const char* lpszPath, int iMode, uint32_t nVolumeSize);
    // The volume's current one from now on; -1 and no split when nothing is open. Never throws.
    void Close() noexcept;
    [[nodiscard]] bool IsOpen() const noexcept { return m_iCurrentDisk != -1; }

    // Reads nLength bytes into pBuf and returns how many arrived (0 for a length of 0). When
    // nothing arrives, a split archive goes on with the next volume; otherwise -101. When fewer
    // arrive: -101 with bAtOnce or in an archive that is not split, else the rest comes from the
    // next volumes (-101 when one yields nothing or none is left).
    uint32_t Read(void* pBuf, uint32_t nLength, bool bAtOnce);

    // Sets the split mode from the end record's disk number (0: not split). A split archive on a
    // removable drive throws -103 (no disk-change callback exists).
    void SetSplitMode(int iDiskNumber);
    // Makes volume iNumber the open file (nothing when it already is). Throws -101 for a volume
    // that cannot exist (any but 0 without a split, one past the last), and the CFileException*
    // when the volume's file cannot be opened.
    void ChangeVolume(int iNumber);
    // The file name of volume iNumber of a numbered set: the archive's drive, folder and title
    // with ".zip" for the last volume and ".000", ".001", ... for the others.
    [[nodiscard]] CString GetVolumeName(int iNumber) const;

    // Seeks in the current volume; a position past the end is allowed (the next read fails).
    void Seek(uint64_t nPosition);
    void SeekRelative(int64_t nOffset);
    [[nodiscard]] uint64_t GetLength() const;
    [[nodiscard]] bool IsSplit() const noexcept {
        return m_iSplitMode == splitOnRemovableDisks || m_iSplitMode == splitAsNumberedFiles;
    }
    [[nodiscard]] int GetCurrentDisk() const noexcept { return m_iCurrentDisk; }
    [[nodiscard]] int GetSplitMode() const noexcept { return m_iSplitMode; }
    // The archive's path as its file reports it (absolute Windows form).
    [[nodiscard]] CString GetFilePath() const { return m_strArchivePath; }

    // Throws a CZipException* with iErr's cause and the archive's path.
    [[noreturn]] void ThrowError(int iErr) const;

private:
    void OpenVolumeFile(const char* lpszPath);

    CZipBigFile m_file;
    int m_iSplitMode = noSplit;
    int m_iCurrentDisk = -1;
    int m_iLastDisk = 0;
    ChangeDiskCallback m_pChangeDiskFunc = nullptr;
    CString m_strArchivePath;
};
