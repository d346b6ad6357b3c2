/*
 * Checks the keyed text form in both directions: bytes become hex digits under a key, digits
 * become bytes again, and a list of lines goes through a file on disk back to ReadDataLine.
 * Refused input is tested beside it, both for the writer and for the decoder.
 */
#include "tools/kvcontent/formats/FileOutput.h"
#include "tools/kvcontent/formats/KeyedLineWriter.h"

#include "game/datakey/DataTableKey.h"
#include "net/data/DataLine.h"

#include <kv/crt/Stdio.h>
#include <kv/testing/TempInstallTree.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::testing::TempInstallTree;

TEST(KeyedLineWriter, EveryByteBecomesTwoUpperCaseDigitsOfItsXor) {
    // The length 3 is explicit because the literal starts with a zero byte. By hand: 00^5A = 5A,
    // FF^5A = A5, 0A^5A = 50.
    EXPECT_EQ(formats::EncipherKeyedText(std::string("\x00\xFF\n", 3), 0x5A), "5AA550");
    std::string stored;
    ASSERT_TRUE(formats::WriteKeyedLines({"ab", "c"}, 0x0F, stored));
    EXPECT_EQ(stored, "6E6D056C05");  // 'a'^0F 'b'^0F LF^0F 'c'^0F LF^0F
    std::string plain;
    ASSERT_TRUE(formats::DecipherKeyedText(stored, 0x0F, plain));
    EXPECT_EQ(plain, "ab\nc\n");
}

TEST(KeyedLineWriter, RefusesWhatTheReaderCouldNotGiveBack) {
    std::string out = "untouched";
    // Key 0, an empty line and a line feed inside a line are each refused, and a refusal leaves
    // the output string as it was.
    EXPECT_FALSE(formats::WriteKeyedLines({"a"}, 0, out));
    EXPECT_FALSE(formats::WriteKeyedLines({"a", ""}, 0x5A, out));
    EXPECT_FALSE(formats::WriteKeyedLines({"a\nb"}, 0x5A, out));
    EXPECT_EQ(out, "untouched");
    std::string plain;
    // An odd digit count, lower-case digits and a character that is no hex digit each fail.
    EXPECT_FALSE(formats::DecipherKeyedText("ABC", 1, plain));
    EXPECT_FALSE(formats::DecipherKeyedText("ab", 1, plain));
    EXPECT_FALSE(formats::DecipherKeyedText("G0", 1, plain));
}

// The loaders read these files line by line with the build's key; the last line must come back
// too, which it only does because it ends in a line feed.
TEST(KeyedLineWriter, ReadsBackLineByLineWithTheBuildKey) {
    TempInstallTree tree;
    const std::vector<std::string> lines = {"<!--", "\xC8\xAD\xC0\xCF = 4", "A001,Rifle,100"};
    std::string stored;
    ASSERT_TRUE(formats::WriteKeyedLines(lines, kDataTableKey, stored));
    const std::string strPath = tree.WindowsRoot() + "\\Data\\keyed.bin";
    std::string strError;
    ASSERT_TRUE(formats::WriteFileBytes(strPath, stored, strError)) << strError;
    FILE* pFile = kv_fopen(strPath.c_str(), "rb");
    ASSERT_NE(pFile, nullptr);
    char szLine[kDataLineBytes];
    for (const std::string& line : lines) {
        ASSERT_EQ(ReadDataLine(pFile, szLine, kDataTableKey), static_cast<int>(line.size()));
        EXPECT_EQ(std::string(szLine), line);
    }
    // After the last line the reader returns -1, not a length.
    EXPECT_EQ(ReadDataLine(pFile, szLine, kDataTableKey), -1);
    std::fclose(pFile);
}

}  // namespace
