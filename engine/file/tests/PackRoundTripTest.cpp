/*
 * Writes packs from known files and checks that every entry comes back unchanged, at several block
 * sizes. Each entry is verified three ways: its block lengths are walked in the raw pack bytes, it
 * is extracted to a folder, and it is read piece by piece through CCompressFile. The entry list is
 * expected in the order the sources were given, so files and entries are stepped together. A last
 * test fixes the byte positions of a minimal pack.
 */
#include "engine/file/CompressFile.h"
#include "engine/file/PackFile.h"
#include "engine/file/tests/PackTestSupport.h"
#include "engine/testing/PackWriter.h"

#include <kv/testing/TempInstallTree.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace packtest;

namespace {

// A file to pack: the name it gets inside the pack and its content.
struct SourceFile {
    std::string entryName;
    std::string bytes;
};

// Files of 0, 1, B-1, B, B+1 and 3B+5 bytes, of text and of incompressible noise, some in folders.
std::vector<SourceFile> SizeTable(int nBlockSize) {
    const std::size_t B = static_cast<std::size_t>(nBlockSize);
    // Sizes around the block edges. For B = 64 they are 0, 1, 63, 64, 65 and 197; the last gives
    // blocks of 64, 64, 64 and 5.
    const std::size_t sizes[] = {0, 1, B - 1, B, B + 1, 3 * B + 5};
    std::vector<SourceFile> files;
    for (std::size_t n : sizes) {
        files.push_back({"text_" + std::to_string(n) + ".txt", TextBytes(n)});
        // The seed n + 1 differs for each size and is never zero, so the noise files do not simply
        // repeat one another's start.
        files.push_back({"Sub\\Deeper\\noise_" + std::to_string(n) + ".bin",
                         NoiseBytes(n, static_cast<uint32_t>(n + 1))});
    }
    return files;
}

// The test parameter is the block size, and each run gets its own temporary tree.
class PackRoundTrip : public ::testing::TestWithParam<int> {
protected:
    std::string Win(const std::string& relative) const { return m_tree.WindowsRoot() + "\\" + relative; }

    platform::testing::TempInstallTree m_tree;
};

TEST_P(PackRoundTrip, EveryEntryReadsBackByteIdentical) {
    const int B = GetParam();
    const std::vector<SourceFile> files = SizeTable(B);
    std::vector<formats::PackSource> sources;
    for (std::size_t i = 0; i < files.size(); ++i) {
        // The name on disk differs from the entry name, so the names checked below can only come
        // from the second field of PackSource.
        const std::string source = "Data\\source_" + std::to_string(i);
        ASSERT_TRUE(WriteBytes(Win(source), files[i].bytes));
        sources.push_back({Win(source), files[i].entryName});
    }
    const std::string packPath = Win("Data\\round.fpk");
    const CError written = formats::WritePack(packPath.c_str(), sources, B);
    ASSERT_EQ(written, CError::Success()) << written.m_szMessage;
    std::string packBytes;
    ASSERT_TRUE(ReadBytes(packPath, packBytes));

    CPackFile pack;
    const CError opened = pack.open(packPath.c_str());
    ASSERT_EQ(opened, CError::Success()) << opened.m_szMessage;
    EXPECT_EQ(pack.blockSize(), B);
    ASSERT_NE(pack.m_pFirstEntry, nullptr);
    EXPECT_EQ(pack.m_pFirstEntry->m_nOffset, 49);  // the first body starts right after the header

    const CPackEntry* pEntry = pack.m_pFirstEntry;
    for (const SourceFile& file : files) {
        SCOPED_TRACE(file.entryName);
        ASSERT_NE(pEntry, nullptr);
        EXPECT_EQ(std::string(pEntry->m_szName), file.entryName);
        EXPECT_EQ(pEntry->m_nRawSize, static_cast<int32_t>(file.bytes.size()));

        // Layout: raw/B + 1 blocks, all full but the last, adding up to the packed size.
        const std::size_t nBlocks = file.bytes.size() / static_cast<std::size_t>(B) + 1;
        // Stored offsets count from one, so 49 means index 48 in the pack bytes.
        std::size_t at = static_cast<std::size_t>(pEntry->m_nOffset) - 1;
        int64_t nPacked = 0;
        for (std::size_t k = 0; k < nBlocks; ++k) {
            const int32_t n = GetLE32(packBytes, at), p = GetLE32(packBytes, at + 4);
            // A size that is a multiple of B ends in an empty block: 64 bytes at B = 64 make 64 /
            // 64 + 1 = 2 blocks, of 64 and 0 bytes. The remainder gives that 0.
            EXPECT_EQ(n, k + 1 < nBlocks
                             ? B
                             : static_cast<int32_t>(file.bytes.size() % static_cast<std::size_t>(B)));
            EXPECT_LE(p, B + 12);
            // The 8 bytes are the two lengths in front of each stream. They count towards the
            // packed size and must be skipped to reach the next block.
            nPacked += p + 8;
            at += static_cast<std::size_t>(p) + 8;
        }
        EXPECT_EQ(nPacked, pEntry->m_nPackedSize);
        // An empty file still has one block: 8 bytes of lengths and an 8-byte stream, 16 in all.
        if (file.bytes.empty()) {
            EXPECT_EQ(GetLE32(packBytes, static_cast<std::size_t>(pEntry->m_nOffset) - 1 + 4),
                      8);  // zlib's empty stream
            EXPECT_EQ(pEntry->m_nPackedSize, 16);
        }

        // Through extraction into a folder, which creates the entry's subfolders.
        const std::string outFolder = Win("System\\Out");
        ASSERT_EQ(pack.extractEntry(const_cast<CPackEntry*>(pEntry), outFolder.c_str()), CError::Success());
        std::string extracted;
        ASSERT_TRUE(ReadBytes(outFolder + "\\" + file.entryName, extracted));
        EXPECT_TRUE(extracted == file.bytes);

        // Through the block reader, in odd-sized pieces that straddle block edges.
        CCompressFile reader;
        const CError init = reader.initialize(nullptr, &pack, const_cast<CPackEntry*>(pEntry));
        ASSERT_EQ(init, CError::Success()) << init.m_szMessage;
        EXPECT_EQ(reader.m_nBlockCount, static_cast<int32_t>(nBlocks));
        std::string read;
        // With 64-byte blocks every full piece crosses an edge. With 8192, 106 pieces reach byte
        // 8162 and the next one crosses the edge.
        char piece[77];
        int nGot = 0;
        while ((nGot = reader.read(sizeof piece, piece)) > 0)
            read.append(piece, static_cast<std::size_t>(nGot));
        // The loop stops on 0 and on -1 alike; only 0 means the end was reached without an error.
        EXPECT_EQ(nGot, 0);
        EXPECT_TRUE(read == file.bytes);
        EXPECT_EQ(reader.tell(), static_cast<int>(file.bytes.size()));
        EXPECT_EQ(reader.finalize(), CError::Success());

        pEntry = pEntry->m_pNext;
    }
    // Both lists must end together, so an extra entry in the pack fails here.
    EXPECT_EQ(pEntry, nullptr);
    EXPECT_EQ(pack.finalize(), CError::Success());
    EXPECT_EQ(pack.m_pFirstEntry, nullptr);
}

// A small block size, the default, and the largest kvpack writes (incompressible blocks must still
// fit the n + 12 bytes every reader allows).
INSTANTIATE_TEST_SUITE_P(BlockSizes, PackRoundTrip, ::testing::Values(64, 8192, 16383));

TEST(PackLayout, FirstBodyAtByte48) {
    platform::testing::TempInstallTree tree;
    const std::string src = tree.WindowsRoot() + "\\Data\\one.txt";
    ASSERT_TRUE(WriteBytes(src, "abc"));
    const std::string packPath = tree.WindowsRoot() + "\\Data\\one.fpk";
    ASSERT_EQ(formats::WritePack(packPath.c_str(), {{src, "one.txt"}}, 8), CError::Success());
    std::string bytes;
    ASSERT_TRUE(ReadBytes(packPath, bytes));
    // Three bytes with B = 8 make a single block, 3 / 8 + 1 = 1, whose raw length is 3.
    EXPECT_EQ(GetLE32(bytes, 48), 3);  // the first block's raw length sits at byte 48
    // The comparison is exact because the reader ignores case and would not notice a change in the
    // writer's spelling.
    EXPECT_EQ(bytes.substr(0, 16), std::string("Pavok Pack File\0", 16));
    EXPECT_EQ(GetLE32(bytes, 36), 1);
}

}  // namespace
