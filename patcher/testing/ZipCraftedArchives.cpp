/*
 * Builds a table of zip archives, each paired with the outcome a reader must give for it. Sound
 * archives come from WriteZip with plain entries; damaged ones come from overriding single fields
 * through WithZipEntry or WithZipArchive, from patching finished bytes at offsets taken from a
 * ZipLayout, or from hand-made deflate streams and end records. A row names the step that must
 * throw and the code, and the lists it leaves out stay empty and so unchecked. ZipTestContent
 * supplies repeatable data for the deflate rows.
 */
#include "patcher/testing/ZipCraftedArchives.h"

#include "patcher/testing/ZipWriter.h"

#include <functional>
#include <utility>

namespace patcher::testing {
namespace {

// 13 bytes long; the sizes and offsets written as 13 and 48 in the rows below depend on it.
const std::string kZipHello = "hello, patch\n";

// Raw deflate of non-final empty stored blocks: a stream that consumes input and never ends.
std::string EndlessDeflate(int nBlocks) {
    std::string s;
    // The explicit length 5 is needed because the literal starts with NUL bytes, at which a plain
    // conversion to a string would stop. The bytes are a block header, a length of 0 and its
    // complement.
    for (int i = 0; i < nBlocks; ++i) s += std::string("\x00\x00\x00\xFF\xFF", 5);
    return s;
}

// Raw deflate of one stored block that is not marked final: the data is all there, but the
// stream never ends.
std::string UnfinishedDeflate(const std::string& data) {
    // A stored block's length is a 16-bit field, so data must not exceed 65535 bytes. The length
    // is followed by its complement, both low byte first: 13 bytes of data give 0D 00 F2 FF.
    const auto n = static_cast<uint16_t>(data.size());
    std::string s("\x00", 1);
    s += static_cast<char>(n & 0xFF);
    s += static_cast<char>(n >> 8);
    s += static_cast<char>(~n & 0xFF);
    s += static_cast<char>((~n >> 8) & 0xFF);
    return s + data;
}

}  // namespace

std::vector<ZipCraftedArchive> CraftedZipArchives() {
    std::vector<ZipCraftedArchive> cases;
    const auto add = [&](ZipCraftedArchive c) { cases.push_back(std::move(c)); };
    const std::string good = WriteZip({StoredZipEntry("a.txt", kZipHello)});

    // The file is just the 22-byte end record, which is a valid archive with no entries.
    add({"an empty archive", WriteZip({}), "", 0, 0});
    // The 46 filler bytes make the claimed directory lie inside the file, right before the end
    // record. The position is therefore plausible, and only the count of 0 contradicts the size.
    add({"no entries but a directory size", WriteZip({}, WithZipArchive([](ZipArchiveSpec& a) {
                                                         a.stub = std::string(46, 'x');
                                                         a.oDirSize = 46;
                                                         a.oDirOffset = 0;
                                                     })),
         "Open", kZipDamaged, -1});
    // The opposite contradiction: one entry is claimed, but the directory has no bytes to hold it.
    add({"entries but no directory size",
         WriteZip({}, WithZipArchive([](ZipArchiveSpec& a) { a.oCount = 1; })), "Open", kZipDamaged, -1});
    // The longest comment the 16-bit length allows. It puts the end record 22 + 65535 = 65557
    // bytes before the end of the file, the farthest place that must still be searched.
    add({"a comment of 65535 bytes",
         WriteZip({StoredZipEntry("a.txt", kZipHello)},
                  WithZipArchive([](ZipArchiveSpec& a) { a.comment = std::string(65535, 'c'); })),
         "",
         0,
         1,
         {true},
         {kZipHello},
         {1}});
    add({"no end record", std::string(70000, 'z'), "Open", kZipNoEndRecord, -1});
    // The added bytes are not declared as a comment. The record starts 22 + 65536 = 65558 bytes
    // before the end, one byte too far to be found.
    add({"the end record beyond the searched 65557 bytes", good + std::string(65536, 'z'), "Open",
         kZipNoEndRecord, -1});
    // Shorter than the four-byte signature itself, so a backward search has nothing to compare.
    add({"a file of three bytes", "PK\x05", "Open", kZipNoEndRecord, -1});
    add({"an empty file", "", "Open", kZipNoEndRecord, -1});
    // Signature and 17 bytes make 21, one less than a whole end record. The signature is found, so
    // the code is kZipDamaged and not kZipNoEndRecord.
    add({"the only signature 21 bytes before the end", "abcdPK\x05\x06" + std::string(17, '\0'), "Open",
         kZipDamaged, -1});
    // The comment holds a second end record, for an empty archive; it is the last in the file.
    add({"a second end record inside the comment",
         WriteZip({StoredZipEntry("a.txt", kZipHello)},
                  WithZipArchive([](ZipArchiveSpec& a) { a.comment = ZipEndRecord(0, 0, 0); })),
         "", 0, 0});
    // The stub is 1000 bytes and WriteZip counts offsets from behind it, so the reader must work
    // out that shift and add it to the offsets it reads.
    add({"a self-extracting stub before the archive",
         WriteZip({StoredZipEntry("a.txt", kZipHello), DeflatedZipEntry("b.txt", kZipHello + kZipHello)},
                  WithZipArchive([](ZipArchiveSpec& a) { a.stub = "MZ" + std::string(998, '\x90'); })),
         "",
         0,
         2,
         {true, true},
         {kZipHello, kZipHello + kZipHello},
         {1, 1}});
    add({"a stored entry of 0 bytes", WriteZip({StoredZipEntry("empty", "")}), "", 0, 1, {true}, {""}, {1}});
    // Unlike the stored case, an empty deflate stream still takes some bytes, so the compressed
    // size is not 0 although the entry's size is.
    add({"a deflated entry of 0 bytes",
         WriteZip({DeflatedZipEntry("empty", "")}),
         "",
         0,
         1,
         {true},
         {""},
         {1}});
    // Only the flag is set; the data stays plain. OpenFile reports false without a throw, and data
    // and closed list just the entry that did open.
    add({"an encrypted entry is refused quietly",
         WriteZip(
             {WithZipEntry(StoredZipEntry("secret", kZipHello), [](ZipEntrySpec& e) { e.bEncrypted = true; }),
              StoredZipEntry("b", "b")}),
         "",
         0,
         2,
         {false, true},
         {"b"},
         {1}});
    // The writer stores the data as it is for a method other than 8, so the method number alone is
    // what OpenFile must refuse. Open still succeeds and counts the entry.
    add({"method 12",
         WriteZip({WithZipEntry(StoredZipEntry("x", kZipHello), [](ZipEntrySpec& e) { e.uMethod = 12; })}),
         "OpenFile", kZipDamaged, 1});
    add({"method 14",
         WriteZip({WithZipEntry(StoredZipEntry("x", kZipHello), [](ZipEntrySpec& e) { e.uMethod = 14; })}),
         "OpenFile", kZipDamaged, 1});
    // The local CRC and sizes are zero here, so the reader needs the directory's values. The
    // descriptor takes 16 bytes with its signature and 12 without, and CloseFile must accept both
    // forms.
    add({"a data descriptor with its signature",
         WriteZip(
             {WithZipEntry(DeflatedZipEntry("d", kZipHello), [](ZipEntrySpec& e) { e.bDescriptor = true; }),
              StoredZipEntry("n", "next")}),
         "",
         0,
         2,
         {true, true},
         {kZipHello, "next"},
         {1, 1}});
    add({"a data descriptor without its signature",
         WriteZip({WithZipEntry(StoredZipEntry("d", kZipHello),
                                [](ZipEntrySpec& e) {
                                    e.bDescriptor = true;
                                    e.bDescriptorSignature = false;
                                }),
                   StoredZipEntry("n", "next")}),
         "",
         0,
         2,
         {true, true},
         {kZipHello, "next"},
         {1, 1}});
    // A descriptor entry normally has a local CRC of 0, so a differing value is no error here.
    // Without a descriptor the same kind of difference fails in OpenFile, as a later row shows.
    add({"a descriptor entry's local CRC is not compared",
         WriteZip({WithZipEntry(StoredZipEntry("d", kZipHello),
                                [](ZipEntrySpec& e) {
                                    e.bDescriptor = true;
                                    e.oLocalCrc = 0x12345678;
                                })}),
         "",
         0,
         1,
         {true},
         {kZipHello},
         {1}});
    // The directory's CRC is right and the data matches it, so all bytes are delivered; the
    // descriptor is compared only on closing.
    add({"a descriptor whose CRC lies",
         WriteZip({WithZipEntry(StoredZipEntry("d", kZipHello),
                                [](ZipEntrySpec& e) {
                                    e.bDescriptor = true;
                                    e.oDescriptorCrc = 1;
                                })}),
         "CloseFile",
         kZipDamaged,
         1,
         {true},
         {kZipHello}});
    add({"a descriptor whose size lies",
         WriteZip({WithZipEntry(DeflatedZipEntry("d", kZipHello),
                                [](ZipEntrySpec& e) {
                                    e.bDescriptor = true;
                                    e.oDescriptorUncomprSize = 5;
                                })}),
         "CloseFile",
         kZipDamaged,
         1,
         {true},
         {kZipHello}});
    // oCrc goes into the local header and the directory alike, so OpenFile sees no disagreement.
    // The mismatch shows only once the data has been read, which gives kZipBadCrc and not
    // kZipDamaged.
    add({"a wrong CRC",
         WriteZip(
             {WithZipEntry(DeflatedZipEntry("c", kZipHello), [](ZipEntrySpec& e) { e.oCrc = 0xDEADBEEF; })}),
         "CloseFile",
         kZipBadCrc,
         1,
         {true},
         {kZipHello}});
    // This row and the next three change one local field each and leave the directory's copy
    // correct, so OpenFile must notice the difference before any data is read.
    add({"a local method that disagrees",
         WriteZip(
             {WithZipEntry(StoredZipEntry("x", kZipHello), [](ZipEntrySpec& e) { e.oLocalMethod = 8; })}),
         "OpenFile", kZipDamaged, 1});
    add({"local flags that disagree",
         WriteZip({WithZipEntry(StoredZipEntry("x", kZipHello), [](ZipEntrySpec& e) { e.oLocalFlags = 2; })}),
         "OpenFile", kZipDamaged, 1});
    add({"a local name length that disagrees",
         WriteZip(
             {WithZipEntry(StoredZipEntry("x", kZipHello), [](ZipEntrySpec& e) { e.oLocalNameSize = 2; })}),
         "OpenFile", kZipDamaged, 1});
    add({"a local CRC that disagrees",
         WriteZip({WithZipEntry(StoredZipEntry("x", kZipHello), [](ZipEntrySpec& e) { e.oLocalCrc = 7; })}),
         "OpenFile", kZipDamaged, 1});
    // The cut happens before the compressed size is computed, so both headers agree with the
    // shortened data. The stream simply runs out of input, which is zlib's buffer error and not
    // its data error.
    add({"deflate data cut short",
         WriteZip({WithZipEntry(DeflatedZipEntry("cut", ZipTestContent(5000)),
                                [](ZipEntrySpec& e) { e.nCutData = 40; })}),
         "ReadFile",
         kZipBufError,
         1,
         {true}});
    {
        ZipLayout layout;
        // The offsets in the layout are positions in the finished file, so dataOffsets[0] is the
        // first byte of the deflate stream and can be overwritten directly.
        std::string bytes = WriteZip({DeflatedZipEntry("bad", ZipTestContent(5000))}, {}, &layout);
        bytes[layout.dataOffsets[0]] = '\xFF';  // block type 3 does not exist
        add({"corrupt deflate data", bytes, "ReadFile", kZipDataError, 1, {true}});
    }
    // The 4000 blocks are 20000 bytes of valid input that yield no output. The entry claims 5
    // bytes, so the read must end with an error when the input is used up instead of waiting for
    // them.
    add({"a deflate stream that never ends",
         WriteZip({WithZipEntry(StoredZipEntry("endless", ""),
                                [](ZipEntrySpec& e) {
                                    e.uMethod = 8;
                                    e.oPacked = EndlessDeflate(4000);
                                    e.oUncomprSize = 5;
                                })}),
         "ReadFile",
         kZipBufError,
         1,
         {true}});
    // A deflate stream must end where the compressed size ends, in both directions.
    add({"a deflate stream followed by bytes inside its compressed size",
         WriteZip({WithZipEntry(DeflatedZipEntry("tail", kZipHello),
                                [](ZipEntrySpec& e) { e.oPacked = DeflateRaw(kZipHello) + "JUNK"; }),
                   StoredZipEntry("n", "next")}),
         "CloseFile",
         kZipDamaged,
         2,
         {true},
         {kZipHello}});
    // All 13 bytes come out and their CRC is right, so reading succeeds. Only on closing does it
    // show that no final block was reached.
    add({"a deflate stream whose last block is missing",
         WriteZip({WithZipEntry(DeflatedZipEntry("open", kZipHello),
                                [](ZipEntrySpec& e) { e.oPacked = UnfinishedDeflate(kZipHello); })}),
         "CloseFile",
         kZipDamaged,
         1,
         {true},
         {kZipHello}});
    // The size and CRC describe the first 13 of the 26 bytes in the stream. Checking those two
    // alone would pass, so the reader must notice the surplus output itself.
    add({"a deflate stream that holds more than the entry's size",
         WriteZip({WithZipEntry(DeflatedZipEntry("more", kZipHello + kZipHello),
                                [](ZipEntrySpec& e) {
                                    e.oUncomprSize = 13;
                                    e.oCrc = ZipCrc32(kZipHello);
                                })}),
         "ReadFile",
         kZipDamaged,
         1,
         {true}});
    // The 30 bytes after the data are the next local header: there to be read, never delivered.
    add({"a stored entry longer in the archive than its size ends",
         WriteZip(
             {WithZipEntry(StoredZipEntry("s", kZipHello), [](ZipEntrySpec& e) { e.oComprSize = 13 + 30; }),
              StoredZipEntry("n", "next")}),
         "",
         0,
         2,
         {true, true},
         {kZipHello, "next"},
         {1, 1}});
    // The entry claims 1000 bytes but its compressed size is 13, so the read must stop with an
    // error at the end of the stored data.
    add({"a stored entry shorter in the archive than its size",
         WriteZip(
             {WithZipEntry(StoredZipEntry("s", kZipHello), [](ZipEntrySpec& e) { e.oUncomprSize = 1000; })}),
         "ReadFile",
         kZipDamaged,
         1,
         {true}});
    // A directory header takes at least 46 bytes, so 65535 of them need over 3 million. The count
    // can be refused before anything is allocated for it.
    add({"65535 entries claimed in a small file",
         WriteZip({StoredZipEntry("a.txt", kZipHello)},
                  WithZipArchive([](ZipArchiveSpec& a) { a.oCount = 65535; })),
         "Open", kZipDamaged, -1});
    add({"a directory offset past the end",
         WriteZip({StoredZipEntry("a.txt", kZipHello)},
                  WithZipArchive([](ZipArchiveSpec& a) { a.oDirOffset = 1000000; })),
         "Open", kZipDamaged, -1});
    add({"a directory size past the end",
         WriteZip({StoredZipEntry("a.txt", kZipHello)},
                  WithZipArchive([](ZipArchiveSpec& a) { a.oDirSize = 0xFFFFFF00u; })),
         "Open", kZipDamaged, -1});
    // The offset correction then takes the entries for a stub, and the entry's header is not found.
    add({"a directory offset that points at the entries",
         WriteZip({StoredZipEntry("a.txt", kZipHello)},
                  WithZipArchive([](ZipArchiveSpec& a) { a.oDirOffset = 0; })),
         "OpenFile", kZipDamaged, 1});
    // The directory really starts at 48 and is 46 + 5 = 51 bytes long, so the end record starts at
    // 99. From 50 the same length would reach 101, past that start.
    add({"a directory offset inside the directory",
         WriteZip({StoredZipEntry("a.txt", kZipHello)},
                  WithZipArchive([](ZipArchiveSpec& a) { a.oDirOffset = 50; })),
         "Open", kZipDamaged, -1});
    // Open reads the directory and not the local headers, so the bad offset comes to light when
    // the entry is opened.
    add({"a local header offset past the end",
         WriteZip({WithZipEntry(StoredZipEntry("a.txt", kZipHello),
                                [](ZipEntrySpec& e) { e.oLocalOffset = 5000000; })}),
         "OpenFile", kZipDamaged, 1});
    // 48: the local header (30), the name (5) and the data (13) come before the directory.
    add({"a local header offset at the directory",
         WriteZip({WithZipEntry(StoredZipEntry("a.txt", kZipHello),
                                [](ZipEntrySpec& e) { e.oLocalOffset = 48; })}),
         "OpenFile", kZipDamaged, 1});
    // The longest name a 16-bit length can express; it is present in full in both headers, so this
    // is a sound archive.
    add({"a name of 65535 bytes",
         WriteZip({StoredZipEntry(std::string(65535, 'n'), kZipHello)}),
         "",
         0,
         1,
         {true},
         {kZipHello},
         {1}});
    {
        ZipLayout layout;
        std::string bytes = WriteZip({StoredZipEntry("a.txt", kZipHello)}, {}, &layout);
        PutZipU16(bytes, layout.centralOffsets[0] + 28, 65535);  // a name length the directory cannot hold
        add({"a name length of 65535 in a small directory", bytes, "Open", kZipDamaged, -1});
        // The patches change bytes in place, so each case starts from a freshly written archive.
        bytes = WriteZip({StoredZipEntry("a.txt", kZipHello)}, {}, &layout);
        // One more than the real signature 0x02014B50, so a single bit differs.
        PutZipU32(bytes, layout.centralOffsets[0], 0x02014B51);
        add({"a wrong central signature", bytes, "Open", kZipDamaged, -1});
        bytes = WriteZip({StoredZipEntry("a.txt", kZipHello)}, {}, &layout);
        // Offset 34 is the number of the disk the entry starts on. Open lets it pass and OpenFile
        // refuses it.
        PutZipU16(bytes, layout.centralOffsets[0] + 34, 3);
        add({"an entry on a volume of an archive that is not split", bytes, "OpenFile", kZipDamaged, 1});
    }
    // The end record has no bytes after it, so a comment of 300 would run past the end of the
    // file.
    add({"a comment length past the end",
         WriteZip({StoredZipEntry("a.txt", kZipHello)},
                  WithZipArchive([](ZipArchiveSpec& a) { a.oCommentSize = 300; })),
         "Open", kZipDamaged, -1});
    return cases;
}

// A xorshift generator picks the bytes, so a shorter result is a prefix of a longer one with the
// same seed. The seed must not be 0: the generator would stay at 0 and give only NUL bytes.
std::string ZipTestContent(std::size_t nSize, uint32_t uSeed) {
    std::string s;
    s.reserve(nSize);
    uint32_t x = uSeed;
    while (s.size() < nSize) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // One value in five gives a noise byte from the top bits, the others a character of the
        // 21-character phrase. The small alphabet keeps the data compressible, while the noise
        // keeps it from shrinking to almost nothing.
        s += (x % 5 == 0) ? static_cast<char>(x >> 24) : "patch file line 0123\n"[x % 21];
    }
    return s;
}

}  // namespace patcher::testing
