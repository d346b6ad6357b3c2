// A packed file is extracted beside its caller while it is open, so code that opens files by name
// reads the same bytes; the copy goes at the close, the folders made for it stay.
#include "engine/file/tests/DataFsTestSupport.h"

#include <string>
#include <vector>

namespace {

using datafs_test::ExistsByName;
using datafs_test::ReadAll;
using datafs_test::ReadByName;
using DataExtract = datafs_test::InstallFixture;

TEST_F(DataExtract, CopyLivesExactlyWhileTheFileIsOpen) {
    const std::string shader = "vs.1.1\ndcl_position v0\nm4x4 oPos, v0, c0\n";
    WritePack("Shaders/shaders.fpk", {{"Shader\\Water.vsh", shader}});
    Install();
    SetCurrentDataFolder(1);  // System

    CDataFile* pFile = OpenDataFile("Shader\\Water.vsh");
    ASSERT_NE(pFile, nullptr);
    std::string byName;
    ASSERT_TRUE(ReadByName("Shader\\Water.vsh", byName));
    EXPECT_EQ(byName, shader);
    EXPECT_TRUE(ExistsByName(Win("System\\Shader\\Water.vsh")));
    EXPECT_EQ(ReadAll(pFile), shader);

    // Closing from another folder still removes exactly this copy.
    SetCurrentDataFolder(0);
    CloseDataFile(pFile);
    EXPECT_FALSE(ExistsByName(Win("System\\Shader\\Water.vsh")));
    EXPECT_TRUE(ExistsByName(Win("System\\Shader")));

    CloseDataFile(nullptr);  // nothing happens
    const CError closed = g_DataManager.closeFile(nullptr);
    EXPECT_EQ(closed.m_nCode, 1);
    EXPECT_STREQ(closed.m_szMessage, "Error try to close a null file");
}

TEST_F(DataExtract, LinesKeepTheirNewlineAndTheEndShows) {
    struct Case {
        const char* szWhat;
        std::string content;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"last line without newline", "first\r\nsecond\nlast", {"first\r\n", "second\n", "last"}},
        {"last line with newline", "one\ntwo\n", {"one\n", "two\n"}},
        {"empty file", "", {}},
    };
    int nCase = 0;
    for (const Case& c : cases) {
        const std::string name = "Lines" + std::to_string(nCase++) + ".txt";
        WritePack("Data/lines" + std::to_string(nCase) + ".fpk", {{name, c.content}});
        ASSERT_TRUE(m_tree.WriteFile("Sound/" + name, c.content));
    }
    Install();
    nCase = 0;
    for (const Case& c : cases) {
        const std::string name = "Lines" + std::to_string(nCase++) + ".txt";
        for (int nFolder : {7, 4}) {  // packed in Data, loose in Sound
            SCOPED_TRACE(std::string(c.szWhat) + (nFolder == 7 ? ", packed" : ", loose"));
            SetCurrentDataFolder(nFolder);
            CDataFile* pFile = OpenDataFile(name.c_str());
            ASSERT_NE(pFile, nullptr);
            EXPECT_EQ(IsDataFileEnd(pFile), 0);
            std::vector<std::string> lines;
            char szLine[64];
            while (!IsDataFileEnd(pFile)) {
                if (ReadDataFileLine(szLine, sizeof szLine, pFile) == nullptr) break;
                lines.emplace_back(szLine);
            }
            EXPECT_EQ(lines, c.lines);
            EXPECT_NE(IsDataFileEnd(pFile), 0);
            EXPECT_EQ(ReadDataFileLine(szLine, sizeof szLine, pFile), nullptr);
            CloseDataFile(pFile);
        }
    }
    EXPECT_EQ(ReadDataFileLine(nullptr, 10, nullptr), nullptr);
    EXPECT_NE(IsDataFileEnd(nullptr), 0);
}

TEST_F(DataExtract, FailedExtractionGivesNullAndLeavesNoFile) {
    WritePack("Data/broken.fpk", {{"Broken.txt", std::string(5000, 'x')}});
    std::string bytes = PackBytes("Data/broken.fpk");
    // Damage the zlib stream of the first block (after its 8-byte header and zlib's 2-byte one).
    for (std::size_t i = 48 + 8 + 2; i < 48 + 8 + 12; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    ASSERT_TRUE(m_tree.WriteFile("Data/broken.fpk", bytes));
    Install();
    ASSERT_EQ(MountedPacks(), std::vector<std::string>{"broken.fpk"});  // the directory is fine
    SetCurrentDataFolder(7);
    EXPECT_EQ(OpenDataFile("Broken.txt"), nullptr);
    EXPECT_FALSE(ExistsByName("Broken.txt"));
}

}  // namespace
