/*
 * Runs kvpack in-process on folders made in a temporary tree and checks its status and text. The
 * packs it makes are then opened with CPackFile, or read as raw bytes and compared with a layout
 * worked out by hand. The fixture holds the tree and the text of the latest run, and googletest
 * makes a new fixture for each test, so no files pass from one test to the next. The last test
 * goes through bad arguments and unreadable packs and checks that no output is left behind.
 */
#include "engine/file/PackFile.h"
#include "engine/file/tests/PackTestSupport.h"
#include "tools/kvpack/KvPack.h"

#include <kv/testing/TempInstallTree.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace packtest;

namespace {

// Each file has two names here: Native gives the form kvpack takes as an argument, and Win the
// form that CPackFile and the byte helpers take.
class KvPack : public ::testing::Test {
protected:
    std::string Native(const std::string& relative) const { return m_tree.NativePath(relative); }
    std::string Win(const std::string& relative) const { return m_tree.WindowsRoot() + "\\" + relative; }

    int Run(const std::vector<std::string>& args) {
        // kvpack appends to its strings, so both are emptied first. Otherwise text from an earlier
        // run could satisfy a later check.
        m_out.clear();
        m_err.clear();
        return kvpack::Run(args, m_out, m_err);
    }

    platform::testing::TempInstallTree m_tree;
    std::string m_out, m_err;
};

TEST_F(KvPack, PacksAFolderAndListsIt) {
    ASSERT_TRUE(m_tree.WriteFile("Data/Content/Effect.txt", "boom 1\nbang 2\n"));
    ASSERT_TRUE(m_tree.WriteFile("Data/Content/Shader/Water.vsh", "vs.1.1\nmov oPos, v0\n"));
    // Noise hardly compresses, and 20000 bytes take three blocks at the default size of 8192: two
    // full ones and one of 3616.
    ASSERT_TRUE(m_tree.WriteFile("Data/Content/big.bin", NoiseBytes(20000)));

    ASSERT_EQ(Run({Native("Data/Content"), Native("Data/content.fpk")}), 0) << m_err;
    // The temporary file must have been renamed, not copied and left behind.
    EXPECT_FALSE(Exists(Win("Data\\content.fpk.tmp")));

    ASSERT_EQ(Run({"--list", Native("Data/content.fpk")}), 0) << m_err;
    EXPECT_NE(m_out.find("block size 8192"), std::string::npos) << m_out;
    EXPECT_NE(m_out.find("3 entries"), std::string::npos) << m_out;
    // Sorted by name, relative to the folder, with backslashes.
    const std::size_t nEffect = m_out.find("  Effect.txt\n");
    // The two spaces in front and the line end behind pin the complete name, so a longer path that
    // ends the same way does not match.
    const std::size_t nShader = m_out.find("  Shader\\Water.vsh\n");
    const std::size_t nBig = m_out.find("  big.bin\n");
    ASSERT_NE(nEffect, std::string::npos) << m_out;
    ASSERT_NE(nShader, std::string::npos) << m_out;
    ASSERT_NE(nBig, std::string::npos) << m_out;
    // The order is by byte value: E is 69, S is 83 and b is 98, so the small letter comes last.
    EXPECT_LT(nEffect, nShader);
    EXPECT_LT(nShader, nBig);
    EXPECT_NE(m_out.find(" 20000  big.bin"), std::string::npos) << m_out;  // raw size

    // The pack serves the files back.
    CPackFile pack;
    ASSERT_EQ(pack.open(Win("Data\\content.fpk").c_str()), CError::Success());
    // Asked for in other letter case than the stored name, to show that the lookup ignores case.
    CPackEntry* pEntry = pack.findEntry("shader\\water.VSH");
    ASSERT_NE(pEntry, nullptr);
    ASSERT_EQ(pack.extractEntry(pEntry, Win("System").c_str()), CError::Success());
    std::string bytes;
    // The extracted file lands under the stored spelling, with its folder created below System.
    ASSERT_TRUE(ReadBytes(Win("System\\Shader\\Water.vsh"), bytes));
    EXPECT_EQ(bytes, "vs.1.1\nmov oPos, v0\n");
}

// Works out the file part by part: a header of 48 bytes, a block of 16, a block of 8 + p, a
// directory of 40 bytes and a closing length of 4.
TEST_F(KvPack, WritesTheHandWorkedHeaderAndDirectory) {
    // Two files with B = 16: "a.txt" empty, "sub\b.txt" holding "hello".
    ASSERT_TRUE(m_tree.WriteFile("Data/Two/a.txt", ""));
    ASSERT_TRUE(m_tree.WriteFile("Data/Two/sub/b.txt", "hello"));
    ASSERT_EQ(Run({"--block-size", "16", Native("Data/Two"), Native("Data/two.fpk")}), 0) << m_err;
    std::string bytes;
    ASSERT_TRUE(ReadBytes(Win("Data\\two.fpk"), bytes));

    // Starts as zeros, so the bytes not set below are compared as zero too.
    std::string header(48, '\0');
    header.replace(0, 15, "Pavok Pack File");
    PutLE32(header, 28, 2);   // entry count
    PutLE32(header, 32, 16);  // B
    PutLE32(header, 36, 1);
    // Covers the header, the empty block and the 8 bytes in front of the second block's data, so
    // the reads up to byte 71 stay inside the string.
    ASSERT_GE(bytes.size(), 48u + 16u + 8u);
    EXPECT_EQ(bytes.substr(0, 48), header);

    // a.txt: one empty block of 8 + 8 bytes at 48. b.txt: one block at 64 whose zlib length p
    // is read from its own header, so no compressed stream is compared.
    EXPECT_EQ(GetLE32(bytes, 48), 0);
    EXPECT_EQ(GetLE32(bytes, 52), 8);
    EXPECT_EQ(GetLE32(bytes, 64), 5);
    const int32_t p = GetLE32(bytes, 68);
    const int32_t nPackedB = 8 + p;

    // Offsets are stored one higher than the position, so 48 becomes 49 and 64 becomes 65. The
    // packed size includes the 8 bytes in front of each block, which gives 16 for the empty file.
    const std::string directory = Record("a.txt", 49, 16, 0) + Record("sub\\b.txt", 65, nPackedB, 5);
    // Each record is 13 bytes longer than its name: 5 + 13 = 18 for a.txt and 9 + 13 = 22 for
    // sub\b.txt.
    ASSERT_EQ(directory.size(), 18u + 22u);
    // The last four bytes hold the directory's length, 18 + 22 = 40.
    const std::string expectedTail = directory + LE32(40);
    // The exact total shows that nothing else lies between the blocks, the directory and the
    // closing length.
    ASSERT_EQ(bytes.size(), 48u + 16u + static_cast<std::size_t>(nPackedB) + expectedTail.size());
    EXPECT_EQ(bytes.substr(bytes.size() - expectedTail.size()), expectedTail);
}

// A link in the packed folder may lead anywhere on the machine: it is skipped and named, and the
// pack holds only what lies inside the folder.
TEST_F(KvPack, SkipsSymbolicLinksAndNamesThem) {
    ASSERT_TRUE(m_tree.WriteFile("Data/Inside/keep.txt", "keep"));
    ASSERT_TRUE(m_tree.WriteFile("System/secret.txt", "outside"));
    ASSERT_TRUE(m_tree.WriteFile("System/Folder/deep.txt", "outside too"));
    std::error_code ec;
    // A link to a file and a link to a folder are both tried, since following the second would
    // bring in a whole subtree.
    std::filesystem::create_symlink(Native("System/secret.txt"), Native("Data/Inside/secret.txt"), ec);
    ASSERT_FALSE(ec) << ec.message();
    std::filesystem::create_directory_symlink(Native("System/Folder"), Native("Data/Inside/Folder"), ec);
    ASSERT_FALSE(ec) << ec.message();

    // The status is 0 because a skipped link is a warning and not a failure.
    ASSERT_EQ(Run({Native("Data/Inside"), Native("Data/inside.fpk")}), 0) << m_err;
    EXPECT_NE(m_err.find("skipped the symbolic link " + Native("Data/Inside/secret.txt")), std::string::npos)
        << m_err;
    EXPECT_NE(m_err.find("skipped the symbolic link " + Native("Data/Inside/Folder")), std::string::npos)
        << m_err;
    EXPECT_NE(m_out.find("1 files packed"), std::string::npos) << m_out;

    CPackFile pack;
    ASSERT_EQ(pack.open(Win("Data\\inside.fpk").c_str()), CError::Success());
    EXPECT_NE(pack.findEntry("keep.txt"), nullptr);
    EXPECT_EQ(pack.findEntry("secret.txt"), nullptr);
    // deep.txt is reachable through the linked folder alone, so its absence shows that the folder
    // was not entered.
    EXPECT_EQ(pack.findEntry("Folder\\deep.txt"), nullptr);
}

// Status 2 stands for a command line that cannot be used and 1 for work that failed. Each case
// checks the status together with a piece of the message, so a refusal for another reason does not
// pass.
TEST_F(KvPack, RefusesBadCommandLinesAndDamagedPacks) {
    ASSERT_TRUE(m_tree.WriteFile("Data/One/x.txt", "x"));
    struct Case {
        const char* szWhat;
        std::vector<std::string> args;
        int nStatus;
        const char* szMessage;
    };
    const Case cases[] = {
        {"block size 16384",
         {"--block-size", "16384", Native("Data/One"), Native("Data/o.fpk")},
         2,
         "above 16383"},
        {"block size 0",
         {"--block-size", "0", Native("Data/One"), Native("Data/o.fpk")},
         2,
         "from 1 to 16383"},
        {"block size not a number",
         {"--block-size", "8k", Native("Data/One"), Native("Data/o.fpk")},
         2,
         "from 1 to 16383"},
        {"no output", {Native("Data/One")}, 2, "usage"},
        {"unknown option", {"--fast", Native("Data/One"), Native("Data/o.fpk")}, 2, "unknown option"},
        {"missing folder", {Native("Data/None"), Native("Data/o.fpk")}, 1, "is not a folder"},
        {"list a missing pack", {"--list", Native("Data/none.fpk")}, 1, "couldn't open input file"},
        {"list a file that is not a pack",
         {"--list", Native("Data/One/x.txt")},
         1,
         "shorter than its header"},
        {"list a folder", {"--list", Native("Data/One")}, 1, "is a folder, not a pack"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        EXPECT_EQ(Run(c.args), c.nStatus);
        EXPECT_NE(m_err.find(c.szMessage), std::string::npos) << m_err;
    }
    // The refused cases share one output name, so a single check after the loop covers them all,
    // the temporary file included.
    EXPECT_FALSE(Exists(Win("Data\\o.fpk")));
    EXPECT_FALSE(Exists(Win("Data\\o.fpk.tmp")));
    // The largest size allowed must work, one below the 16384 refused above.
    EXPECT_EQ(Run({"--block-size", "16383", Native("Data/One"), Native("Data/o.fpk")}), 0) << m_err;
    // Help that was asked for is normal output, so it goes to out with status 0 and err stays
    // empty.
    for (const char* szHelp : {"--help", "-h"}) {
        EXPECT_EQ(Run({szHelp}), 0) << szHelp;
        EXPECT_NE(m_out.find("usage: kvpack"), std::string::npos) << m_out;
        EXPECT_TRUE(m_err.empty()) << m_err;
    }
}

}  // namespace
