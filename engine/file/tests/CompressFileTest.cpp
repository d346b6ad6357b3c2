/*
 * Checks reading one packed entry through CCompressFile, and the block compression of CDataManager
 * beneath it. The fixture writes a small pack on disk; a test may damage or remove that file, then
 * opens the pack and initializes a file from its first entry. From there reads and seeks run
 * against known digits, so each expected string shows the position it came from. The codec tests
 * at the end need no fixture and compare results by their exact messages.
 */
#include "engine/file/CompressFile.h"
#include "engine/file/DataManager.h"
#include "engine/file/PackFile.h"
#include "engine/file/tests/PackTestSupport.h"
#include "engine/testing/PackWriter.h"

#include <kv/fs/CurrentDir.h>
#include <kv/testing/TempInstallTree.h>

#include <gtest/gtest.h>

#include <string>

using namespace packtest;

namespace {

// One entry of 10 raw bytes with B = 4: blocks of 4, 4 and 2 bytes.
class CompressFileSmallBlocks : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string src = Win("Data\\ten.txt");
        ASSERT_TRUE(WriteBytes(src, "0123456789"));
        m_packPath = Win("Data\\ten.fpk");
        ASSERT_EQ(formats::WritePack(m_packPath.c_str(), {{src, "ten.txt"}}, 4), CError::Success());
    }

    // Fills the caller's objects instead of returning them, because ASSERT macros need a function
    // returning void. The file is given pointers to the pack and its entry; the tests declare the
    // pack first, so it is destroyed last.
    void Open(CPackFile& pack, CCompressFile& file) {
        ASSERT_EQ(pack.open(m_packPath.c_str()), CError::Success());
        ASSERT_NE(pack.m_pFirstEntry, nullptr);
        const CError result = file.initialize(nullptr, &pack, pack.m_pFirstEntry);
        ASSERT_EQ(result, CError::Success()) << result.m_szMessage;
    }

    std::string Win(const std::string& relative) const { return m_tree.WindowsRoot() + "\\" + relative; }

    platform::testing::TempInstallTree m_tree;
    // Kept so that a test can spoil or delete the pack's file between SetUp and opening it.
    std::string m_packPath;
};

TEST_F(CompressFileSmallBlocks, ReadsTheBytesInOrderThenNothing) {
    CPackFile pack;
    CCompressFile file;
    Open(pack, file);
    EXPECT_EQ(file.m_nBlockCount, 3);
    EXPECT_EQ(file.m_blockTable.size(), 4u);  // one spare entry: the end of the last block
    char buffer[16] = {};
    EXPECT_EQ(file.read(10, buffer), 10);
    EXPECT_EQ(std::string(buffer, 10), "0123456789");
    // At the end a read gives 0, not the -1 of a failed block, and the position stays at 10.
    EXPECT_EQ(file.read(10, buffer), 0);
    EXPECT_EQ(file.tell(), 10);
    EXPECT_EQ(file.finalize(), CError::Success());
}

TEST_F(CompressFileSmallBlocks, ReadSpansBlocks) {
    CPackFile pack;
    CCompressFile file;
    Open(pack, file);
    char buffer[16] = {};
    EXPECT_EQ(file.seek(2, 0), 0);
    EXPECT_EQ(file.read(5, buffer), 5);  // last 2 bytes of block 0, first 3 of block 1
    EXPECT_EQ(std::string(buffer, 5), "23456");
    EXPECT_EQ(file.tell(), 7);
    // Origin 1 counts from the current position: 7 - 3 = 4, the first byte of block 1, so the next
    // four bytes are exactly that block.
    EXPECT_EQ(file.seek(-3, 1), 0);
    EXPECT_EQ(file.read(4, buffer), 4);
    EXPECT_EQ(std::string(buffer, 4), "4567");
    // Origin 2 counts back from the end, unlike fseek: 10 - 3 = 7, which leaves the three bytes
    // "789".
    EXPECT_EQ(file.seek(3, 2), 0);
    EXPECT_EQ(file.read(16, buffer), 3);  // clamped to the end
    EXPECT_EQ(std::string(buffer, 3), "789");
    EXPECT_EQ(file.finalize(), CError::Success());
}

TEST_F(CompressFileSmallBlocks, ReadsAtOrPastTheEndGiveNothing) {
    CPackFile pack;
    CCompressFile file;
    Open(pack, file);
    char buffer[16] = {};
    struct Case {
        const char* szWhat;
        int nOffset, nOrigin, nCount;
    };
    // The cases share one open file, but each seeks from the start or the end, so none depends on
    // the position left by the one before. With origin 2 the offset is subtracted: -5 gives 10 + 5
    // = 15. In the last case 9 + 2147483647 does not fit an int, so a clamp that adds position and
    // count would overflow.
    const Case cases[] = {
        {"seek(0, 2)", 0, 2, 5},
        {"seek past the end", 100, 0, 5},
        {"seek before the start wraps far past the end", -1, 0, 5},
        {"seek(-5, 2) lands past the end", -5, 2, 5},
        {"a negative count", 0, 0, -1},
        {"a zero count", 0, 0, 0},
        {"count near INT_MAX from inside", 9, 0, 2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        EXPECT_EQ(file.seek(c.nOffset, c.nOrigin), 0);
        // Only the seek to 9 with a positive count leaves something to read: 10 - 9 = 1 byte.
        const int nExpected = (c.nOffset == 9 && c.nCount > 0) ? 1 : 0;
        EXPECT_EQ(file.read(c.nCount, buffer), nExpected);
    }
    const int nBefore = file.tell();
    EXPECT_EQ(file.seek(5, 7), 0);  // an unknown origin changes nothing
    EXPECT_EQ(file.tell(), nBefore);
    EXPECT_EQ(file.finalize(), CError::Success());
}

TEST_F(CompressFileSmallBlocks, FailedBlockLoadKeepsThePosition) {
    // Spoil block 1's zlib stream: the walk at initialize reads only the block headers.
    std::string bytes;
    ASSERT_TRUE(ReadBytes(m_packPath, bytes));
    // Block 1 starts after the 48-byte pack header, block 0's 8-byte header and block 0's packed
    // bytes. Their number is the second integer of that block header, at 48 + 4 = 52.
    const std::size_t block1 = 48 + 8 + static_cast<std::size_t>(GetLE32(bytes, 52));
    // Skipping block 1's own header and zlib's two header bytes hits the compressed data itself.
    // The sizes stay intact, so initialize still finds all three blocks.
    bytes[block1 + 8 + 2] = static_cast<char>(bytes[block1 + 8 + 2] ^ 0x33);
    ASSERT_TRUE(WriteBytes(m_packPath, bytes));

    CPackFile pack;
    CCompressFile file;
    Open(pack, file);
    char buffer[16] = {};
    EXPECT_EQ(file.read(3, buffer), 3);  // block 0 is sound
    EXPECT_EQ(std::string(buffer, 3), "012");
    // Byte 3 could still come from block 0, but the read fails as a whole: no short count is
    // returned and the position does not move to 4.
    EXPECT_EQ(file.read(4, buffer), -1);  // needs block 1
    EXPECT_EQ(file.tell(), 3);
    // Offset 8 is the first byte of block 2. Blocks are compressed separately, so the damage in
    // block 1 does not reach it.
    EXPECT_EQ(file.seek(8, 0), 0);
    EXPECT_EQ(file.read(2, buffer), 2);  // block 2 still reads
    EXPECT_EQ(std::string(buffer, 2), "89");
    EXPECT_EQ(file.finalize(), CError::Success());
}

TEST_F(CompressFileSmallBlocks, InitializeFailsOnAMissingPack) {
    CPackFile pack;
    ASSERT_EQ(pack.open(m_packPath.c_str()), CError::Success());
    // The directory is already in memory, so the entry pointer stays usable. The failure comes
    // from initialize, which opens the pack's file again by its path.
    ASSERT_EQ(kv_remove(m_packPath.c_str()), 0);
    CCompressFile file;
    const CError result = file.initialize(nullptr, &pack, pack.m_pFirstEntry);
    EXPECT_EQ(result.m_nCode, 1);
    EXPECT_EQ(std::string(result.m_szMessage),
              "CCompressFile::initialize - couldn't open file " + m_packPath + "\n");
    char buffer[4];
    EXPECT_EQ(file.read(4, buffer), 0);  // reads as empty
    EXPECT_EQ(file.finalize(), CError::Success());
}

TEST_F(CompressFileSmallBlocks, FinalizeDeletesTheRecordedCopyOnly) {
    CPackFile pack;
    CCompressFile file;
    Open(pack, file);
    // The entry is extracted into Maps; Sound holds an unrelated file of the same name.
    ASSERT_TRUE(SetCurrentDirectoryA(Win("Maps").c_str()));
    ASSERT_EQ(pack.extractEntry(pack.m_pFirstEntry, Win("Maps").c_str()), CError::Success());
    // The name is relative and so means the file in Maps, the current folder at this moment. The
    // file has to remember that place, because finalize runs below with another folder current.
    ASSERT_EQ(file.openCopy("ten.txt"), CError::Success());
    ASSERT_TRUE(WriteBytes(Win("Sound\\ten.txt"), "keep me"));

    // Eight bytes hold seven characters and the closing zero, so the ten digits arrive as
    // "0123456" and "789". The second read runs into the end while looking for a newline, which is
    // why isEof changes only then.
    char line[8];
    ASSERT_NE(file.readLine(line, sizeof line), nullptr);
    EXPECT_STREQ(line, "0123456");
    EXPECT_EQ(file.isEof(), 0);
    ASSERT_NE(file.readLine(line, sizeof line), nullptr);
    EXPECT_STREQ(line, "789");
    EXPECT_NE(file.isEof(), 0);
    EXPECT_EQ(file.readLine(line, sizeof line), nullptr);

    // The caller changed folders before closing: the copy in Maps goes, Sound's file stays.
    ASSERT_TRUE(SetCurrentDirectoryA(Win("Sound").c_str()));
    EXPECT_EQ(file.finalize(), CError::Success());
    EXPECT_EQ(file.m_pStream, nullptr);
    EXPECT_FALSE(Exists(Win("Maps\\ten.txt")));
    std::string kept;
    ASSERT_TRUE(ReadBytes(Win("Sound\\ten.txt"), kept));
    EXPECT_EQ(kept, "keep me");
    EXPECT_EQ(file.finalize().m_nCode, 1);  // closing twice is refused
    ASSERT_TRUE(SetCurrentDirectoryA(m_tree.WindowsRoot().c_str()));
}

TEST(DataManagerCodec, BlockResultsCarryTheirMessages) {
    const std::string text = TextBytes(200);
    const auto* pText = reinterpret_cast<const uint8_t*>(text.data());
    uint8_t packed[300];
    uint32_t nPacked = 4;  // far too small
    CError result = CDataManager::compressBlock(packed, &nPacked, pText, 200);
    EXPECT_STREQ(result.m_szMessage, "CDataManager::compressBlock - not enough out buffer\n");

    // The size argument is the buffer's capacity on the way in and the length used on the way out,
    // so it is set again before every call.
    nPacked = sizeof packed;
    ASSERT_EQ(CDataManager::compressBlock(packed, &nPacked, pText, 200), CError::Success());
    EXPECT_LT(nPacked, 200u);

    uint8_t raw[200];
    uint32_t nRaw = 100;  // the stream holds 200 bytes
    result = CDataManager::uncompressBlock(raw, &nRaw, packed, nPacked);
    EXPECT_STREQ(result.m_szMessage, "CDataManager::uncompressBlock - not enough out buffer\n");

    nRaw = sizeof raw;
    ASSERT_EQ(CDataManager::uncompressBlock(raw, &nRaw, packed, nPacked), CError::Success());
    EXPECT_EQ(nRaw, 200u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(raw), nRaw), text);

    packed[1] = static_cast<uint8_t>(packed[1] ^ 0xFF);  // the zlib header's check fails
    nRaw = sizeof raw;
    result = CDataManager::uncompressBlock(raw, &nRaw, packed, nPacked);
    // The message has two spaces after the dash, and the comparison is exact.
    EXPECT_STREQ(result.m_szMessage, "CDataManager::uncompressBlock -  input data was corrupted\n");
}

TEST(DataManagerCodec, IncompressibleBlockOverTheCapacityStopsTheWriter) {
    // With 16384 raw bytes zlib puts the last byte into a second deflate block, and this noise
    // grows by 13 bytes: more than the raw length + 12 a block may take.
    platform::testing::TempInstallTree tree;
    const std::string src = tree.WindowsRoot() + "\\Data\\noise.bin";
    // The test depends on these exact bytes: other noise of the same length might grow by less and
    // fit.
    ASSERT_TRUE(WriteBytes(src, NoiseBytes(16384, 49158)));
    FILE* pSource = kv_fopen(src.c_str(), "rb");
    FILE* pPack = kv_fopen((tree.WindowsRoot() + "\\Data\\out.fpk").c_str(), "wb");
    ASSERT_NE(pSource, nullptr);
    ASSERT_NE(pPack, nullptr);
    // Starts at -1 so that the 0 expected after the failure must have been stored by compressFile.
    int nPacked = -1;
    CError result = CDataManager::compressFile(pSource, pPack, 16384, &nPacked);
    EXPECT_STREQ(result.m_szMessage, "CDataManager::compressBlock - not enough out buffer\n");
    EXPECT_EQ(nPacked, 0);
    // The failed run has consumed source bytes, so the second run must start over. The pack is not
    // rewound, as its content is not checked here.
    std::rewind(pSource);
    // The 16384 source bytes now make two blocks, of 16383 bytes and 1 byte, and both fit their
    // capacity.
    result = CDataManager::compressFile(pSource, pPack, 16383, &nPacked);  // the writers' limit
    EXPECT_EQ(result, CError::Success()) << result.m_szMessage;
    std::fclose(pSource);
    std::fclose(pPack);
}

}  // namespace
