/*
 * Checks the CRC functions against fixed values, against zlib's crc32 as an independent reference,
 * and against files written to a temporary tree. The generated buffers are reseeded by size, so a
 * size that fails can be repeated with the same bytes.
 */
#include "game/filecodes/Crc32.h"

#include <kv/crt/Rand.h>
#include <kv/testing/TempInstallTree.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace {

using platform::testing::TempInstallTree;

std::string Bytes(std::size_t nSize, unsigned nSeed) {
    kv_srand(nSeed);
    std::string bytes(nSize, '\0');
    for (char& c : bytes) c = static_cast<char>(kv_rand() & 0xFF);
    return bytes;
}

uint32_t ZlibCrc(const std::string& bytes) {
    // The inner call with a null buffer returns zlib's starting value, which the outer call
    // continues.
    return static_cast<uint32_t>(
        crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

TEST(Crc32, KnownValuesOfNames) {
    EXPECT_EQ(NameCrc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(NameCrc32(""), 0u);
    EXPECT_EQ(NameCrc32("a"), 0xE8B7BE43u);
    EXPECT_EQ(NameCrc32(nullptr), kUnknownCrc);
    EXPECT_EQ(UpdateCrc32(0x1234u, nullptr, 0), 0x1234u);
}

// Sizes around the file reader's 4096-byte blocks, and pieces fed one after another.
TEST(Crc32, EqualsZlibOnGeneratedBuffers) {
    for (std::size_t nSize : {1u, 3u, 255u, 4095u, 4096u, 4097u, 12289u}) {
        SCOPED_TRACE(nSize);
        const std::string bytes = Bytes(nSize, static_cast<unsigned>(nSize));
        const uint32_t nExpected = ZlibCrc(bytes);
        EXPECT_EQ(UpdateCrc32(0, bytes.data(), bytes.size()), nExpected);
        // Splits at a third: 4097 bytes become 1365 and 2732, while size 1 gives an empty first
        // piece, which must leave the value at 0.
        const std::size_t nHalf = nSize / 3;
        EXPECT_EQ(UpdateCrc32(UpdateCrc32(0, bytes.data(), nHalf), bytes.data() + nHalf, nSize - nHalf), nExpected);
    }
}

TEST(Crc32, FilesReadInBlocksGiveTheCrcOfAllTheirBytes) {
    TempInstallTree tree;
    // 4096 and 8192 end exactly on a block edge, 10000 leaves 1808 bytes for a third block, and 0
    // must count as a readable file with CRC 0.
    for (std::size_t nSize : {0u, 4095u, 4096u, 4097u, 8192u, 10000u}) {
        SCOPED_TRACE(nSize);
        const std::string bytes = Bytes(nSize, 7u + static_cast<unsigned>(nSize));
        ASSERT_TRUE(tree.WriteFile("Data/blob.bin", bytes));
        const std::string strPath = tree.WindowsRoot() + "\\Data\\BLOB.bin";  // found ignoring case
        uint32_t nCrc = 0;
        ASSERT_TRUE(TryFileCrc32(strPath.c_str(), nCrc));
        EXPECT_EQ(nCrc, ZlibCrc(bytes));
        EXPECT_EQ(FileCrc32(strPath.c_str()), ZlibCrc(bytes));
    }
}

TEST(Crc32, UnreadableFilesHaveNoCrc) {
    TempInstallTree tree;
    const std::string strMissing = tree.WindowsRoot() + "\\Data\\missing.bin";
    const std::string strFolder = tree.WindowsRoot() + "\\Data";  // opens, but reading fails
    for (const char* szPath : {strMissing.c_str(), strFolder.c_str(), static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(szPath ? szPath : "(null)");
        // A marker that is neither 0 nor kUnknownCrc, so a write to nCrc on the failing path would
        // show.
        uint32_t nCrc = 0x5555u;
        EXPECT_FALSE(TryFileCrc32(szPath, nCrc));
        EXPECT_EQ(nCrc, 0x5555u);
        EXPECT_EQ(FileCrc32(szPath), kUnknownCrc);
    }
}

}  // namespace
