#pragma once
// One entry of the central directory, with the central file header's fields in their order and
// its three variable fields. A new header has method 8, external attributes 0x20 (archive) and
// time, date and internal attributes 0. Copies are deep.
#include "patcher/common/ZipBuffer.h"

#include <kv/mfc/String.h>

#include <cstdint>
#include <ctime>

class CZipVolumeFile;

class CZipEntryHeader {
public:
    static constexpr uint32_t kCentralSignature = 0x02014B50;
    static constexpr uint32_t kLocalSignature = 0x04034B50;
    static constexpr uint32_t kCentralSize = 46;  // without the variable fields
    static constexpr uint32_t kLocalSize = 30;
    static constexpr uint16_t kFlagEncrypted = 0x0001;
    static constexpr uint16_t kFlagDataDescriptor = 0x0008;
    static constexpr uint16_t kFlagUtf8Name = 0x0800;  // the name (and comment) is UTF-8
    static constexpr uint32_t kAttributeDirectory = 0x10;

    CZipEntryHeader() = default;
    CZipEntryHeader(const CZipEntryHeader&) = default;
    CZipEntryHeader& operator=(const CZipEntryHeader&) = default;
    virtual ~CZipEntryHeader();

    // Reads one central header at the file's position: 46 bytes, then the name, the extra field
    // and the comment, each at once. nDirectoryLeft is what remains of the directory's size: a
    // header that would not fit in it is refused before its fields are allocated. Returns the bytes
    // the header took. Throws -101 for a short read, a wrong signature, a header longer than
    // nDirectoryLeft or variable fields that cross a volume.
    uint32_t ReadCentral(CZipVolumeFile& file, uint32_t nDirectoryLeft);

    // Reads the local header at the file's position and compares it with this central header:
    // signature, flags, method (0 or 8), name length, and without a data descriptor the CRC and
    // both sizes. Skips the name and reads the local extra field into localExtra. False when they
    // disagree; throws -101 for a short read or an extra field that crosses a volume.
    [[nodiscard]] bool CheckLocal(CZipVolumeFile& file, CZipBuffer& localExtra) const;

    // Turns the stored name into the ANSI code page's bytes with '\' separators: a name flagged as
    // UTF-8 (bit 11) is converted, any other is taken as OEM code page bytes (the same as ANSI
    // here) and kept. A UTF-8 name that is no valid UTF-8 or holds a character the ANSI code page
    // lacks marks the entry m_bNameUnusable; its name then shows '?' for what did not convert.
    void ConvertName();

    // The name's bytes at their stored length ('\' separators once read by the directory); a NUL
    // byte inside stays inside the CString's length.
    [[nodiscard]] CString GetFileName() const;
    // The MS-DOS modification date and time read as local time (daylight saving decided by the
    // system); -1 when they name no valid time.
    [[nodiscard]] std::time_t GetTime() const;

    [[nodiscard]] bool IsEncrypted() const noexcept { return (m_uFlag & kFlagEncrypted) != 0; }
    [[nodiscard]] bool IsDataDescriptor() const noexcept { return (m_uFlag & kFlagDataDescriptor) != 0; }
    [[nodiscard]] bool IsDirectory() const noexcept { return (m_uExternalAttr & kAttributeDirectory) != 0; }

    uint32_t m_uSignature = kCentralSignature;
    uint16_t m_uVersionMadeBy = 0;
    uint16_t m_uVersionNeeded = 20;
    uint16_t m_uFlag = 0;
    uint16_t m_uMethod = 8;
    uint16_t m_uModTime = 0;
    uint16_t m_uModDate = 0;
    uint32_t m_uCrc32 = 0;
    uint32_t m_uComprSize = 0;
    uint32_t m_uUncomprSize = 0;
    uint16_t m_uFileNameSize = 0;
    uint16_t m_uExtraFieldSize = 0;
    uint16_t m_uCommentSize = 0;
    uint16_t m_uDiskStart = 0;
    uint16_t m_uInternalAttr = 0;
    uint32_t m_uExternalAttr = 0x20;
    uint32_t m_uOffset = 0;
    CZipBuffer m_pszFileName;
    CZipBuffer m_pExtraField;
    CZipBuffer m_pszComment;
    bool m_bNameUnusable = false;  // the stored name has no form in the ANSI code page (ConvertName)
};
