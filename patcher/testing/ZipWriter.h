#pragma once
// Writes zip archives byte by byte as the format's application note lays them out: local file
// headers with the data, optional data descriptors, the central directory and the end record.
// Every field can be made to lie, so the reader's tests and fuzz seeds get damaged archives as
// easily as good ones. Independent of the reader: nothing here parses an archive.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace patcher::testing {

// One entry. Defaults give a good stored entry made on DOS.
struct ZipEntrySpec {
    std::string name;      // written as given ('/' separators, any bytes)
    std::string data;      // the uncompressed bytes
    uint16_t uMethod = 0;  // 0 stored, 8 deflated; any other number stores data under that method
    int iLevel = 6;        // the deflate level for method 8
    bool bUnix = false;    // made on Unix: version made by 3.20, the mode in the high 16 bits
    uint32_t uUnixMode = 0100644;
    uint16_t uDosAttributes = 0x20;  // the low 16 bits of the external attributes
    uint16_t uTime = 0x6000;         // 12:00:00
    uint16_t uDate = 0x5A21;         // 2025-01-01
    bool bDescriptor = false;        // flag bit 3: CRC and sizes follow the data
    bool bDescriptorSignature = true;
    bool bEncrypted = false;  // flag bit 0 (the data is not encrypted)
    bool bUtf8Name = false;   // flag bit 11: the name is UTF-8 (written as given all the same)
    std::string localExtra, centralExtra, comment;

    // Lies. Each replaces the true value where it is written.
    std::optional<uint32_t> oCrc;                      // in every header and the descriptor
    std::optional<uint32_t> oComprSize, oUncomprSize;  // likewise
    std::optional<uint32_t> oDescriptorCrc, oDescriptorComprSize, oDescriptorUncomprSize;
    std::optional<uint16_t> oLocalFlags, oLocalMethod, oLocalNameSize;
    std::optional<uint32_t> oLocalCrc;     // the local header's CRC alone
    std::optional<uint32_t> oLocalOffset;  // where the central header says the entry starts
    std::optional<uint16_t> oDiskStart;
    std::size_t nCutData = 0;            // compressed bytes left off the end of the data (and its size)
    std::optional<std::string> oPacked;  // written as the entry's data in place of data's packing
};

// The archive around the entries.
struct ZipArchiveSpec {
    std::string stub;                // bytes before the archive (a self-extracting program)
    std::string comment;             // the archive comment, any length up to 65535 (more is cut)
    std::optional<uint16_t> oCount;  // both entry counts of the end record
    std::optional<uint32_t> oDirSize, oDirOffset;
    std::optional<uint16_t> oCommentSize;
    uint16_t uThisDisk = 0, uDiskWithDirectory = 0;
};

// Where the parts landed, as offsets into the written bytes.
struct ZipLayout {
    std::vector<uint32_t> localOffsets;    // of each local header
    std::vector<uint32_t> dataOffsets;     // of each entry's data
    std::vector<uint32_t> centralOffsets;  // of each central header
    uint32_t uDirOffset = 0, uDirSize = 0, uEndOffset = 0;
};

// Builders for tables of entries: a stored or deflated entry, and a copy changed by a function.
[[nodiscard]] ZipEntrySpec StoredZipEntry(std::string name, std::string data);
[[nodiscard]] ZipEntrySpec DeflatedZipEntry(std::string name, std::string data);
[[nodiscard]] ZipEntrySpec WithZipEntry(ZipEntrySpec entry, const std::function<void(ZipEntrySpec&)>& change);
[[nodiscard]] ZipArchiveSpec WithZipArchive(const std::function<void(ZipArchiveSpec&)>& change);

// The archive's bytes; layout (when given) receives the offsets.
[[nodiscard]] std::string WriteZip(const std::vector<ZipEntrySpec>& entries,
                                   const ZipArchiveSpec& archive = {}, ZipLayout* pLayout = nullptr);

// An end of central directory record of 22 bytes plus its comment, with the fields given.
[[nodiscard]] std::string ZipEndRecord(uint16_t uCount, uint32_t uDirSize, uint32_t uDirOffset,
                                       std::string_view comment = {}, uint16_t uThisDisk = 0,
                                       uint16_t uDiskWithDirectory = 0);

// Raw deflate (no zlib header) at the level given.
[[nodiscard]] std::string DeflateRaw(std::string_view data, int iLevel = 6);
// The CRC-32 of the format (zlib's).
[[nodiscard]] uint32_t ZipCrc32(std::string_view data);
// Little-endian field writers, for tests that patch bytes by hand.
void PutZipU16(std::string& bytes, std::size_t nAt, uint16_t uValue);
void PutZipU32(std::string& bytes, std::size_t nAt, uint32_t uValue);

}  // namespace patcher::testing
