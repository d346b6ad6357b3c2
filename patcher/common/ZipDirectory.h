#pragma once
// The archive's central directory: the end record's fields, the entries in directory order, the
// entry being read and its local extra field. Read once at Open; entry lookups then cost no file
// access. Every failure throws (ZipVolumeFile.h); worker thread only.
#include "patcher/common/ZipBuffer.h"
#include "patcher/common/ZipEntryHeader.h"

#include <cstdint>
#include <memory>
#include <vector>

class CZipVolumeFile;

class CZipDirectory {
public:
    static constexpr uint32_t kEndSignature = 0x06054B50;
    static constexpr uint32_t kEndRecordSize = 22;  // without the comment
    static constexpr uint32_t kDescriptorSignature = 0x08074B50;

    CZipDirectory() noexcept;
    virtual ~CZipDirectory();
    CZipDirectory(const CZipDirectory&) = delete;
    CZipDirectory& operator=(const CZipDirectory&) = delete;

    // Open's directory step: finds and reads the end record, decides the split mode, reads the
    // comment and every central header. Throws -101 for a damaged archive (a record that promises
    // more than the file holds is refused before anything of that size is allocated), -103 for a
    // split archive on a removable drive, -109 when no end record exists.
    void Read(CZipVolumeFile& file);
    // The position of the last end record signature in the last 65557 bytes; -109 when there is
    // none, -101 for a short read.
    [[nodiscard]] uint64_t FindEndRecord(CZipVolumeFile& file);
    // Reads the central headers at the directory's corrected offset, replacing the table.
    void ReadHeaders(CZipVolumeFile& file);

    // Makes entry uIndex (below GetCount) current, seeks to its local header and checks it against
    // the central one (-101 when they disagree), keeping its local extra field.
    void OpenEntry(uint16_t uIndex, CZipVolumeFile& file);
    // Checks the current entry's data descriptor when it has one (-101 when it disagrees with the
    // central header or cannot be read), then forgets the entry. The entry stays current when
    // this throws.
    void CloseEntry(CZipVolumeFile& file);
    // Forgets the current entry without reading anything.
    void ForgetEntry() noexcept;
    // Releases the table, the comment and the current entry.
    void Clear() noexcept;

    [[nodiscard]] int GetCount() const noexcept { return static_cast<int>(m_headers.size()); }
    [[nodiscard]] const CZipEntryHeader* GetEntry(uint16_t uIndex) const noexcept {
        return uIndex < m_headers.size() ? m_headers[uIndex].get() : nullptr;
    }
    [[nodiscard]] const CZipEntryHeader* GetOpenedEntry() const noexcept { return m_pOpenedFile; }

    // The end record as read.
    uint16_t m_uThisDisk = 0;
    uint16_t m_uDiskWithCD = 0;
    uint16_t m_uDiskEntriesNo = 0;
    uint16_t m_uEntriesNumber = 0;
    uint32_t m_uSize = 0;
    uint32_t m_uOffset = 0;
    uint16_t m_uCommentSize = 0;
    uint64_t m_uEndOffset = 0;       // where the end record starts in the last volume
    uint64_t m_uBytesBeforeZip = 0;  // bytes before the archive in its file (a stub)
    CZipBuffer m_pszComment;
    std::vector<std::unique_ptr<CZipEntryHeader>> m_headers;
    CZipBuffer m_pLocalExtraField;
    uint32_t m_iBufferSize = 32768;  // the end record search's chunk
    bool m_bOnDisk = false;          // the directory has been read
    bool m_bConvertAnsiOem = true;   // names from the OEM to the ANSI code page, '/' to '\'

private:
    CZipEntryHeader* m_pOpenedFile = nullptr;
};
