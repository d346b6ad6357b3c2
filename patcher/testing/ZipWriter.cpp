/*
 * Writes zip archives in memory from entry and archive specs whose optional fields replace
 * computed values, so that one field can be made wrong while the rest stays consistent. WriteZip
 * appends each local header with its data to the output and collects the directory headers in a
 * second string, then joins the two and adds the end record. DeflateRaw and ZipCrc32 supply the
 * computed values through zlib. The Put functions patch finished bytes at the positions WriteZip
 * reports in its layout.
 */
#include "patcher/testing/ZipWriter.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace patcher::testing {
namespace {

constexpr uint16_t kVersionNeeded = 20;     // 2.0: deflate, folders
constexpr uint16_t kVersionMadeByDos = 20;  // high byte 0: MS-DOS
// High byte 3 marks Unix, which tells a reader that the upper half of the external attributes
// holds a file mode.
constexpr uint16_t kVersionMadeByUnix = (3 << 8) | 20;

void AppendU16(std::string& out, uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

// Zip fields are little-endian, so the signature 0x04034B50 comes out as 50 4B 03 04, the familiar
// "PK" start.
void AppendU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Sizes and offsets must stay below 4 GiB; larger values would lose their high bits, and no ZIP64
// records are written.
uint32_t Size32(std::size_t n) {
    return static_cast<uint32_t>(n);
}

}  // namespace

// Overwrites without changing the length, so layout offsets stay valid. The caller must make sure
// that both bytes lie inside the string, as there is no bounds check.
void PutZipU16(std::string& bytes, std::size_t nAt, uint16_t uValue) {
    bytes[nAt] = static_cast<char>(uValue & 0xFF);
    bytes[nAt + 1] = static_cast<char>(uValue >> 8);
}

void PutZipU32(std::string& bytes, std::size_t nAt, uint32_t uValue) {
    for (int i = 0; i < 4; ++i)
        bytes[nAt + static_cast<std::size_t>(i)] = static_cast<char>((uValue >> (8 * i)) & 0xFF);
}

uint32_t ZipCrc32(std::string_view data) {
    uLong crc = crc32(0L, Z_NULL, 0);
    std::size_t nDone = 0;
    while (nDone < data.size()) {  // crc32 takes 32-bit lengths
        // Pieces of at most 1 GiB fit zlib's length type, and the running crc carries over: 2.5
        // GiB takes three rounds.
        const auto n = static_cast<uInt>(std::min<std::size_t>(data.size() - nDone, 1u << 30));
        crc = crc32(crc, reinterpret_cast<const Bytef*>(data.data() + nDone), n);
        nDone += n;
    }
    return static_cast<uint32_t>(crc);
}

std::string DeflateRaw(std::string_view data, int iLevel) {
    z_stream s{};
    // Negative window bits ask zlib for a raw stream without its header and checksum, which is the
    // form zip entries hold.
    if (deflateInit2(&s, iLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    // The bound depends on the settings given to deflateInit2, so it is asked for afterwards. With
    // that much room a single deflate call with Z_FINISH can complete the stream.
    std::string out(deflateBound(&s, static_cast<uLong>(data.size())), '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    s.avail_in = static_cast<uInt>(data.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    const int iRet = deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    // Checked only after deflateEnd, so the throw does not leak zlib's state.
    if (iRet != Z_STREAM_END) throw std::runtime_error("deflate did not finish");
    return out;
}

ZipEntrySpec StoredZipEntry(std::string name, std::string data) {
    ZipEntrySpec e;
    e.name = std::move(name);
    e.data = std::move(data);
    return e;
}

ZipEntrySpec DeflatedZipEntry(std::string name, std::string data) {
    ZipEntrySpec e = StoredZipEntry(std::move(name), std::move(data));
    e.uMethod = 8;
    return e;
}

// The entry is taken by value, so the change touches a copy and the call can stand inside a list
// of entries.
ZipEntrySpec WithZipEntry(ZipEntrySpec entry, const std::function<void(ZipEntrySpec&)>& change) {
    change(entry);
    return entry;
}

ZipArchiveSpec WithZipArchive(const std::function<void(ZipArchiveSpec&)>& change) {
    ZipArchiveSpec archive;
    change(archive);
    return archive;
}

// Without a comment the record is 22 bytes long. The count is written twice, for this disk and for
// the whole archive. The comment is appended whole while its length is cut to 16 bits, so callers
// keep it to 65535 bytes.
std::string ZipEndRecord(uint16_t uCount, uint32_t uDirSize, uint32_t uDirOffset, std::string_view comment,
                         uint16_t uThisDisk, uint16_t uDiskWithDirectory) {
    std::string out;
    AppendU32(out, 0x06054B50);
    AppendU16(out, uThisDisk);
    AppendU16(out, uDiskWithDirectory);
    AppendU16(out, uCount);
    AppendU16(out, uCount);
    AppendU32(out, uDirSize);
    AppendU32(out, uDirOffset);
    AppendU16(out, static_cast<uint16_t>(comment.size()));
    out += comment;
    return out;
}

// The layout holds positions in the whole file, stub included, while the offsets written into the
// archive count from behind the stub. Behind a stub of 1000 bytes the first entry has the layout
// offset 1000 and the archive offset 0.
std::string WriteZip(const std::vector<ZipEntrySpec>& entries, const ZipArchiveSpec& archive,
                     ZipLayout* pLayout) {
    ZipLayout layout;
    std::string out = archive.stub;
    const std::size_t nBase = out.size();  // offsets in the archive count from its own start
    std::string central;
    for (const ZipEntrySpec& e : entries) {
        // Given packed bytes win over compression. A method other than 8 stores the data
        // unchanged, so an entry can carry an unsupported method number.
        std::string packed = e.oPacked ? *e.oPacked : e.uMethod == 8 ? DeflateRaw(e.data, e.iLevel) : e.data;
        // The cut comes before the size is taken, so the compressed size matches what is written.
        // The minimum keeps a cut longer than the data from wrapping around; it leaves nothing.
        packed.resize(packed.size() - std::min(e.nCutData, packed.size()));
        // The CRC and the uncompressed size come from data and not from the packed bytes, so an
        // entry with given packed bytes must set them itself if they differ.
        const uint32_t uCrc = e.oCrc.value_or(ZipCrc32(e.data));
        const uint32_t uCompr = e.oComprSize.value_or(Size32(packed.size()));
        const uint32_t uUncompr = e.oUncomprSize.value_or(Size32(e.data.size()));
        const uint16_t uFlags = static_cast<uint16_t>((e.bEncrypted ? 1 : 0) | (e.bDescriptor ? 8 : 0) |
                                                      (e.bUtf8Name ? 0x800 : 0));
        const uint32_t uLocalAt = Size32(out.size() - nBase);
        layout.localOffsets.push_back(Size32(out.size()));

        AppendU32(out, 0x04034B50);
        AppendU16(out, kVersionNeeded);
        // The local overrides affect this header alone; the directory below gets the unchanged
        // values, which is how a disagreement between the two is made.
        AppendU16(out, e.oLocalFlags.value_or(uFlags));
        AppendU16(out, e.oLocalMethod.value_or(e.uMethod));
        AppendU16(out, e.uTime);
        AppendU16(out, e.uDate);
        // With a descriptor the local CRC and sizes are zero, as streaming writers leave them.
        AppendU32(out, e.oLocalCrc.value_or(e.bDescriptor ? 0 : uCrc));
        AppendU32(out, e.bDescriptor ? 0 : uCompr);
        AppendU32(out, e.bDescriptor ? 0 : uUncompr);
        // Only the length field changes; the full name still follows.
        AppendU16(out, e.oLocalNameSize.value_or(static_cast<uint16_t>(e.name.size())));
        AppendU16(out, static_cast<uint16_t>(e.localExtra.size()));
        out += e.name;
        out += e.localExtra;
        layout.dataOffsets.push_back(Size32(out.size()));
        out += packed;
        if (e.bDescriptor) {
            if (e.bDescriptorSignature) AppendU32(out, 0x08074B50);
            AppendU32(out, e.oDescriptorCrc.value_or(uCrc));
            AppendU32(out, e.oDescriptorComprSize.value_or(uCompr));
            AppendU32(out, e.oDescriptorUncomprSize.value_or(uUncompr));
        }

        layout.centralOffsets.push_back(Size32(central.size()));  // made absolute below
        AppendU32(central, 0x02014B50);
        AppendU16(central, e.bUnix ? kVersionMadeByUnix : kVersionMadeByDos);
        AppendU16(central, kVersionNeeded);
        AppendU16(central, uFlags);
        AppendU16(central, e.uMethod);
        AppendU16(central, e.uTime);
        AppendU16(central, e.uDate);
        AppendU32(central, uCrc);
        AppendU32(central, uCompr);
        AppendU32(central, uUncompr);
        AppendU16(central, static_cast<uint16_t>(e.name.size()));
        AppendU16(central, static_cast<uint16_t>(e.centralExtra.size()));
        AppendU16(central, static_cast<uint16_t>(e.comment.size()));
        AppendU16(central, e.oDiskStart.value_or(0));
        AppendU16(central, 0);  // internal attributes
        // The mode goes into the upper 16 bits: octal 100644 is 0x81A4 and gives 0x81A40000 plus
        // the DOS attributes.
        AppendU32(central, e.bUnix ? (e.uUnixMode << 16) | e.uDosAttributes : e.uDosAttributes);
        AppendU32(central, e.oLocalOffset.value_or(uLocalAt));
        central += e.name;
        central += e.centralExtra;
        central += e.comment;
    }
    // Must be taken before the directory is appended, since it is the shift that turns the
    // collected header positions into file positions.
    layout.uDirOffset = Size32(out.size());
    layout.uDirSize = Size32(central.size());
    for (uint32_t& at : layout.centralOffsets) at += layout.uDirOffset;
    out += central;
    layout.uEndOffset = Size32(out.size());
    const std::string comment = archive.comment.substr(0, 65535);
    std::string end = ZipEndRecord(archive.oCount.value_or(static_cast<uint16_t>(entries.size())),
                                   archive.oDirSize.value_or(layout.uDirSize),
                                   archive.oDirOffset.value_or(Size32(layout.uDirOffset - nBase)), comment,
                                   archive.uThisDisk, archive.uDiskWithDirectory);
    // Byte 20 of the end record is the comment length. Patching it afterwards leaves the comment
    // bytes as they are, so the claimed length can differ from the real one.
    if (archive.oCommentSize) PutZipU16(end, 20, *archive.oCommentSize);
    out += end;
    // Replaces the caller's layout as a whole, so one object can serve several calls.
    if (pLayout) *pLayout = std::move(layout);
    return out;
}

}  // namespace patcher::testing
