// kvdump bmp on the density bitmap the generator writes and on damaged copies.
#include <kv/testing/TempInstallTree.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/kvcontent/formats/TerrainWriter.h"
#include "tools/kvdump/DumpBmp.h"
#include "tools/kvdump/tests/DumpCapture.h"

namespace {

// Dumps a generated 64 x 64 disc bitmap, then damaged variants of the same bytes, each stored in a
// temporary tree under its variant's name. The intact file must return 0 and show its header
// fields; a damaged one must return 1 and print the reason that belongs to its damage.
TEST(KvDumpBmp, AcceptedBitmapShowsItsSizeAndDepth) {
    platform::testing::TempInstallTree tree;
    ASSERT_TRUE(tree.WriteFile("Maps/kv_grass.bmp", formats::WriteDiscBmp(64)));
    int nResult = -1;
    const std::string text =
        kvdump_test::DumpFileText(&kvdump::DumpBmp, tree.NativePath("Maps/kv_grass.bmp"), nResult);
    EXPECT_EQ(nResult, 0);
    // The numbers follow from the format: 14 bytes of file header plus 40 of info header give
    // offset 54, and 64 x 64 pixels of 3 bytes give 12288. A row is 192 bytes, already a multiple
    // of 4, so no padding is added.
    for (const char* szLine :
         {"magic \"BM\"\n", "pixel offset 54\n", "header size 40\n", "width 64 height 64\n",
          "accepted: 64 x 64, 24 bits a pixel, 12288 bytes of pixels\n"})
        EXPECT_NE(text.find(szLine), std::string::npos) << szLine << "\n" << text;
}

TEST(KvDumpBmp, DamagedCopiesSayWhyTheyAreRefused) {
    platform::testing::TempInstallTree tree;
    struct Case {
        const char* variant;
        const char* reason;
    };
    const Case cases[] = {
        {"magic_ba", "refused: the magic is not \"BM\""},
        {"height_negative", "refused: the height is not within"},
        {"image_size_row_short", "refused: the image size is smaller than its padded rows"},
        {"pixels_cut", "refused: the pixel data is cut"},
        {"bits_16", "refused: only 8, 24 and 32 bits a pixel are read"},
        {"offset_into_headers", "refused: the pixel offset points into the headers"},
    };
    const auto variants = formats::DamagedBmpVariants(formats::WriteDiscBmp(64));
    for (const Case& c : cases) {
        std::string bytes;
        // Variants are looked up by name, so their order in the generator does not matter.
        for (const auto& [name, damaged] : variants)
            if (name == c.variant) bytes = damaged;
        // An unknown variant name leaves bytes empty; stopping here keeps an empty file from being
        // tested in its place.
        ASSERT_FALSE(bytes.empty()) << c.variant;
        ASSERT_TRUE(tree.WriteFile(std::string("Maps/") + c.variant + ".bmp", bytes));
        int nResult = 0;
        const std::string text = kvdump_test::DumpFileText(
            &kvdump::DumpBmp, tree.NativePath(std::string("Maps/") + c.variant + ".bmp"), nResult);
        EXPECT_EQ(nResult, 1) << c.variant;
        EXPECT_NE(text.find(c.reason), std::string::npos) << c.variant << "\n" << text;
    }
    int nResult = 0;
    (void)kvdump_test::DumpFileText(&kvdump::DumpBmp, tree.NativePath("Maps/missing.bmp"), nResult);
    EXPECT_EQ(nResult, 1);
}

}  // namespace
