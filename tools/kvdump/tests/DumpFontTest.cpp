// kvdump fnt on a font file of the generator's writer and on damaged copies.
#include <kv/testing/TempInstallTree.h>

#include <gtest/gtest.h>

#include <string>

#include "tools/kvcontent/formats/FontFileWriter.h"
#include "tools/kvdump/DumpFont.h"
#include "tools/kvdump/tests/DumpCapture.h"

namespace {

// Writes small fonts with the generator's writer and dumps them. An intact font must list its
// glyph codes and end in acceptance; copies that are cut, extended or altered in a single byte
// must return 1 with a reason. The altered copies depend on the byte layout the writer produces,
// so a change of that layout has to be followed in the offsets used here.
TEST(KvDumpFnt, AnAcceptedFontListsItsGlyphs) {
    platform::testing::TempInstallTree tree;
    formats::CFontFileDesc desc{"Dodum", 13, false, 129, {'A', 'B', 0xB0A1}};
    ASSERT_TRUE(tree.WriteFile("Data/Dodum13.fnt", formats::WriteFontFile(desc)));
    int nResult = -1;
    const std::string text =
        kvdump_test::DumpFileText(&kvdump::DumpFnt, tree.NativePath("Data/Dodum13.fnt"), nResult);
    EXPECT_EQ(nResult, 0) << text;
    for (const char* szPart : {"glyphs 3, coverage size ", "maximum height 13\n", "code 0x0041 width ",
                               "code 0x0042 width ", "code 0xB0A1 width ", "accepted\n"})
        EXPECT_NE(text.find(szPart), std::string::npos) << szPart << "\n" << text;
}

TEST(KvDumpFnt, DamagedCopiesSayWhyTheyAreRefused) {
    platform::testing::TempInstallTree tree;
    formats::CFontFileDesc desc{"Dodum", 13, false, 129, {'A', 'B'}};
    const std::string good = formats::WriteFontFile(desc);
    // The edits below read bytes 8 and 9 and write byte 10 and the second glyph, so a font that
    // came out too small must stop the test first.
    ASSERT_GT(good.size(), 14u);
    std::string swapped = good;
    // The second glyph's code written as 'A' too.
    const size_t second = 6 + 4 + static_cast<size_t>(static_cast<unsigned char>(good[8])) *
                                      static_cast<unsigned char>(good[9]);
    // The first glyph starts at 6 and its coverage at 10, with as many bytes as bytes 8 and 9
    // multiplied; the next code follows directly. If they held 7 and 9, it would be at 10 + 63 =
    // 73. Changing 0x42 to 0x41 there makes two equal codes.
    swapped[second] = 'A';
    std::string tooHigh = good;
    // 4 is the smallest value above the limit of 3.
    tooHigh[10] = 4;  // the first coverage byte
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"cut", good.substr(0, 4), "refused: the file ends inside its header"},
        {"trailing", good + "x", "refused: bytes follow the last glyph"},
        {"short", good.substr(0, good.size() - 1), "refused: the "},
        {"repeated", swapped, "refused: the codes do not ascend strictly"},
        {"coverage", tooHigh, "refused: a coverage byte is above 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(tree.WriteFile(std::string("Data/") + c.name + ".fnt", c.bytes));
        int nResult = 0;
        const std::string text = kvdump_test::DumpFileText(
            &kvdump::DumpFnt, tree.NativePath(std::string("Data/") + c.name + ".fnt"), nResult);
        EXPECT_EQ(nResult, 1);
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    }
}

}  // namespace
