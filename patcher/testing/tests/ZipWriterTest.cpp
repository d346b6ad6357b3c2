/*
 * Checks the zip writer without any zip reader. One test compares a plain stored archive with a
 * hand-built byte string; the other turns on stub, comment, deflate, descriptor and Unix mode
 * together and probes single fields, taking record positions from the ZipLayout that WriteZip
 * fills and unpacking the deflated data with zlib.
 */
#include "patcher/testing/ZipWriter.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <string>

namespace {

using patcher::testing::DeflateRaw;
using patcher::testing::WriteZip;
using patcher::testing::ZipEntrySpec;
using patcher::testing::ZipLayout;

// Takes int so that values above 127, such as 0xAC, may stand in a braced list without a narrowing
// error where char is signed. Zeros are appended like any byte and do not end the string.
std::string ZipWriterBytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}

// One stored entry "a" holding "hi", made on DOS: every byte as the format lays it out.
TEST(ZipWriter, WritesTheRecordsByteForByte) {
    ZipEntrySpec e;
    e.name = "a";
    e.data = "hi";
    e.uTime = 0x6000;
    e.uDate = 0x5A21;
    ZipLayout layout;
    const std::string bytes = WriteZip({e}, {}, &layout);
    const std::string crc = ZipWriterBytes({0xAC, 0x2A, 0x93, 0xD8});  // CRC-32 of "hi": 0xD8932AAC
    const std::string expected =
        // local file header
        ZipWriterBytes({'P', 'K', 3, 4, 20, 0, 0, 0, 0, 0, 0x00, 0x60, 0x21, 0x5A}) + crc +
        ZipWriterBytes({2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0}) + "a" + "hi" +
        // central directory file header
        ZipWriterBytes({'P', 'K', 1, 2, 20, 0, 20, 0, 0, 0, 0, 0, 0x00, 0x60, 0x21, 0x5A}) + crc +
        ZipWriterBytes({2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x20, 0, 0, 0, 0, 0, 0, 0}) +
        "a" +
        // end of central directory record
        ZipWriterBytes({'P', 'K', 5, 6, 0, 0, 0, 0, 1, 0, 1, 0, 47, 0, 0, 0, 33, 0, 0, 0, 0, 0});
    EXPECT_EQ(bytes, expected);
    // A local header takes 30 bytes and the name 1, so the data starts at 31 and, being 2 bytes
    // long, ends at 33, where the directory begins. Its one header is 46 + 1 = 47 bytes, which
    // puts the end record at 80.
    EXPECT_EQ(layout.localOffsets, std::vector<uint32_t>{0});
    EXPECT_EQ(layout.dataOffsets, std::vector<uint32_t>{31});
    EXPECT_EQ(layout.uDirOffset, 33u);
    EXPECT_EQ(layout.uDirSize, 47u);
    EXPECT_EQ(layout.uEndOffset, 80u);
}

TEST(ZipWriter, DescriptorsUnixEntriesAndStubs) {
    ZipEntrySpec e;
    e.name = "d";
    e.data = "hi";
    e.uMethod = 8;
    e.bDescriptor = true;
    e.bUnix = true;
    e.uUnixMode = 0100755;
    e.uDosAttributes = 0;
    ZipLayout layout;
    const std::string packed = DeflateRaw("hi");
    patcher::testing::ZipArchiveSpec archive;
    archive.stub = "STUB";
    archive.comment = "note";
    const std::string bytes = WriteZip({e}, archive, &layout);
    ASSERT_EQ(bytes.substr(0, 4), "STUB");
    // The 4 is the stub's length; the flags sit 6 bytes into a local header, the CRC and both
    // sizes at 14.
    EXPECT_EQ(bytes[4 + 6], 8) << "flag bit 3 in the local header";
    EXPECT_EQ(bytes.substr(4 + 14, 12), std::string(12, '\0')) << "CRC and sizes follow the data";
    EXPECT_EQ(bytes.substr(layout.dataOffsets[0], packed.size()), packed);
    EXPECT_EQ(bytes.substr(layout.dataOffsets[0] + packed.size(), 4), "PK\x07\x08");
    const std::size_t c = layout.centralOffsets[0];
    EXPECT_EQ(static_cast<unsigned char>(bytes[c + 5]), 3u) << "made on Unix";
    // 0100755 is 0x81ED, stored low byte first.
    EXPECT_EQ(bytes.substr(c + 40, 2), std::string("\xED\x81", 2)) << "mode 0100755 in the high half";
    EXPECT_EQ(bytes.substr(c + 42, 4), std::string(4, '\0')) << "offsets count from the archive's start";
    // The stored offset leaves the stub out; it is below 256 here, so one byte and three zeros
    // hold it.
    EXPECT_EQ(bytes.substr(layout.uEndOffset + 16, 4),
              std::string(1, static_cast<char>(layout.uDirOffset - 4)) + std::string(3, '\0'));
    EXPECT_EQ(bytes.substr(bytes.size() - 6), std::string("\x04\x00note", 6));
    // The deflated bytes inflate back with zlib.
    std::string out(16, '\0');
    z_stream s{};
    // Negative window bits make zlib expect raw deflate, without header or checksum.
    ASSERT_EQ(inflateInit2(&s, -MAX_WBITS), Z_OK);
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    s.avail_in = static_cast<uInt>(packed.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(inflate(&s, Z_FINISH), Z_STREAM_END);
    out.resize(s.total_out);
    inflateEnd(&s);
    EXPECT_EQ(out, "hi");
}

}  // namespace
