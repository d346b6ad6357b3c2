// The UTF-16 text table: the mending of double-byte texts (run through the script host, so each
// case proves the text arrives byte for byte) and the file reading.
#include "game/options/Utf16TextTable.h"

#include "engine/script/Script.h"
#include "game/options/tests/OptionTestTree.h"
#include "tools/kvcontent/ContentTexts.h"
#include "tools/kvcontent/formats/Utf16TableWriter.h"

#include <kv/win32/Input.h>

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Cp932(const char8_t* szUtf8) {
    std::string text;
    EXPECT_TRUE(kvcontent::Utf8ToCodePage(932, reinterpret_cast<const char*>(szUtf8), text));
    return text;
}

class Utf16TextTable : public options_test::OptionTreeTest {
protected:
    void SetUp() override {
        OptionTreeTest::SetUp();
        m_nSavedLayout = reinterpret_cast<uintptr_t>(GetKeyboardLayout(0));
        (void)ActivateKeyboardLayout(reinterpret_cast<HKL>(uintptr_t{0x04110411}), 0);
        ASSERT_TRUE(InitScript());
    }
    void TearDown() override {
        (void)ActivateKeyboardLayout(reinterpret_cast<HKL>(m_nSavedLayout), 0);
        OptionTreeTest::TearDown();
    }
    bool WriteTable(const std::string& strBytes) { return m_tree.WriteFile("Data/table.txt", strBytes); }

    uintptr_t m_nSavedLayout = 0;
};

}  // namespace

TEST_F(Utf16TextTable, MendedChunksKeepEveryText) {
    struct Case {
        const char* szWhat;
        const char8_t* szScript;  // UTF-8 form of the table's text
        const char8_t* szValue;   // what `a` must hold
    };
    const Case cases[] = {
        {"trail 5C inside", u8"a = \"xソy\"", u8"xソy"},
        {"trail 5C before the quote", u8"a = \"表\"", u8"表"},
        {"single quotes", u8"a = 'ソ表'", u8"ソ表"},
        {"escaped quote after", u8"a = \"表\\\"x\"", u8"表\"x"},
        {"escape in front of the character", u8"a = \"\\ソ\"", u8"ソ"},
        {"decimal escape then digit", u8"a = \"\\0651ソ\"", u8"A1ソ"},
        {"escaped line end", u8"a = \"ソ\\\n表\"", u8"ソ\n表"},
        {"long string with trail 5D", u8"a = [[ゾソ表]]", u8"ゾソ表"},
        {"long string with level", u8"a = [==[ソ]]表\"\\]==]", u8"ソ]]表\"\\"},
        {"long string first line end dropped", u8"a = [[\r\nソ\r\nx]]", u8"ソ\nx"},
        {"line comment", u8"-- ソ表 \"\na = \"表\"", u8"表"},
        {"long comment with trail 5D", u8"--[[ ゾ]]\na = 'y'", u8"y"},
        {"long comment over lines", u8"--[=[ 表\nゾ ]=] a = \"ソ\"", u8"ソ"},
        {"several assignments", u8"b = \"ソ\"\na = b .. \"表\"", u8"ソ表"},
        {"single-byte katakana stays", u8"a = \"ｿﾞ\\\\\"", u8"ｿﾞ\\"},
    };
    for (const Case& c : cases) {
        const std::string strChunk = Cp932(c.szScript);
        const std::string strMended = MendDoubleByteChunk(strChunk, 932);
        RunScriptString("a = nil b = nil");
        EXPECT_STREQ(RunScriptString(strMended.c_str()), "::PROCESS SUCCESS") << c.szWhat;
        EXPECT_EQ(GetScriptString("a"), Cp932(c.szValue)) << c.szWhat;
    }
}

TEST_F(Utf16TextTable, UnmendedChunkWouldLoseTheText) {
    // The fault the mending exists for: the trail byte escapes the closing quote.
    RunScriptString("a = nil");
    const std::string strChunk = Cp932(u8"a = \"表\"");
    EXPECT_STRNE(RunScriptString(strChunk.c_str()), "::PROCESS SUCCESS");
    EXPECT_NE(GetScriptString("a"), Cp932(u8"表"));
}

TEST_F(Utf16TextTable, MendingLeavesOtherTextAlone) {
    // Korean text has no such trail bytes; code and single-byte text pass unchanged.
    std::string strKorean;
    ASSERT_TRUE(kvcontent::Utf8ToCodePage(949, reinterpret_cast<const char*>(u8"a = \"한글 시험\"\nb = 'x'"),
                                          strKorean));
    EXPECT_EQ(MendDoubleByteChunk(strKorean, 949), strKorean);
    const std::string strCode = "t = { 1, 2 } u = t[1] + #t";
    EXPECT_EQ(MendDoubleByteChunk(strCode, 932), strCode);
    // Cut input: a lead byte at the end, an open string, an open long string and comment.
    const std::string strCut = std::string("a = \"x") + '\x83';
    EXPECT_EQ(MendDoubleByteChunk(strCut, 932), strCut);
    EXPECT_EQ(MendDoubleByteChunk("a = [[x", 932), "a = \"x\"");
    EXPECT_EQ(MendDoubleByteChunk("--[[ x\ny", 932), " \n");
    EXPECT_EQ(MendDoubleByteChunk("a = \"\\", 932), "a = \"\\");
    EXPECT_EQ(MendDoubleByteChunk(std::string("a = '\0'", 7), 932), "a = '\\000'");
}

TEST_F(Utf16TextTable, FileIsReadConvertedAndRun) {
    std::string strBytes;
    ASSERT_TRUE(formats::Utf8ToUtf16File(reinterpret_cast<const char*>(u8"a = \"ソ表\"\r\nb = [[ゾ]]\r\n"), strBytes));
    ASSERT_TRUE(WriteTable(strBytes));
    ASSERT_TRUE(RunUtf16TextTable("Data\\table.txt"));
    EXPECT_EQ(GetScriptString("a"), Cp932(u8"ソ表"));
    EXPECT_EQ(GetScriptString("b"), Cp932(u8"ゾ"));

    // An odd last byte is no character and is left out.
    ASSERT_TRUE(WriteTable(strBytes + "c"));
    EXPECT_TRUE(RunUtf16TextTable("Data\\table.txt"));
    EXPECT_EQ(GetScriptString("a"), Cp932(u8"ソ表"));

    // Refused: a missing file, a file with nothing after the mark, one over 16 MiB.
    EXPECT_FALSE(RunUtf16TextTable("Data\\missing.txt"));
    ASSERT_TRUE(WriteTable("\xFF\xFE"));
    EXPECT_FALSE(RunUtf16TextTable("Data\\table.txt"));
    ASSERT_TRUE(WriteTable(std::string((16u << 20) + 2, ' ')));
    EXPECT_FALSE(RunUtf16TextTable("Data\\table.txt"));
}

TEST_F(Utf16TextTable, ConversionFollowsTheKeyboardLayout) {
    std::string strBytes;
    ASSERT_TRUE(formats::Utf8ToUtf16File(reinterpret_cast<const char*>(u8"a = \"시작\""), strBytes));
    ASSERT_TRUE(WriteTable(strBytes));
    (void)ActivateKeyboardLayout(reinterpret_cast<HKL>(uintptr_t{0x04120412}), 0);
    ASSERT_TRUE(RunUtf16TextTable("Data\\table.txt"));
    std::string strKorean;
    ASSERT_TRUE(kvcontent::Utf8ToCodePage(949, reinterpret_cast<const char*>(u8"시작"), strKorean));
    EXPECT_EQ(GetScriptString("a"), strKorean);
}
