// The item type texts and layouts: every row of the table, the letters outside it (the default
// row), the letter of an item code, and texts that would be formats if read as one.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/script/Script.h"
#include "game/tables/ItemData.h"
#include "ui/toolkit/ItemKindText.h"

namespace {

// The texts of the table, each naming its id, so a wrong row shows which one it read.
class ItemKindTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(InitScript());
        std::string strChunk;
        for (int n = 668; n <= 689; ++n)
            strChunk += "m" + std::to_string(n) + " = 'kind " + std::to_string(n) + "'\n";
        strChunk += "m309 = 'no kind'\n";
        ASSERT_STREQ(RunScriptString(strChunk.c_str()), "::PROCESS SUCCESS");
    }
};

TEST_F(ItemKindTextTest, EveryLetterFromAToVHasItsRowAndEveryOtherLetterTheDefaultRow) {
    constexpr int P = 1, N = -1;
    struct Row {
        char cLetter;
        const char* szText;
        int nLines;
        std::vector<int> pattern;
    };
    const Row rows[] = {
        {'A', "kind 668", 0, {P, P, P, P, P}},
        {'B', "kind 669", 1, {P, P, P, P, P}},
        {'C', "kind 670", 1, {N, N, N, P, N}},
        {'D', "kind 671", 5, {P, P, N, P, N}},
        {'E', "kind 672", 1, {N, N, N, P, N}},
        {'F', "kind 673", 3, {P, P, N, N, N}},
        {'G', "kind 674", 1, {N, N, P, N, N}},
        {'H', "kind 675", 1, {N, N, N, P, N}},
        {'I', "kind 676", 3, {P, P, N, P, N}},
        {'J', "kind 677", 1, {N, N, N, N, P}},
        {'K', "kind 678", 1, {N, N, N, N, P}},
        {'L', "kind 679", 1, {N, N, N, N, P}},
        {'M', "kind 680", 3, {N, N, P, P, N}},
        {'N', "kind 681", 1, {N, N, N, P, N}},
        {'O', "kind 682", 1, {P, P, P, P, P}},
        {'P', "kind 683", 1, {P, N, N, N, N}},
        {'Q', "kind 684", 1, {N, P, N, N, N}},
        {'R', "kind 685", 1, {P, N, N, N, N}},
        {'S', "kind 686", 1, {P, P, P, P, P}},
        {'T', "kind 687", 1, {N, N, N, N, P}},
        {'U', "kind 688", 1, {P, N, N, N, N}},
        {'V', "kind 689", 1, {P, N, N, N, N}},
        // Outside 'A' to 'V': the next letter, lower case, the letters around the range, a
        // negative byte and the terminator.
        {'W', "no kind", 0, {N, N, N, N, N}},
        {'a', "no kind", 0, {N, N, N, N, N}},
        {'@', "no kind", 0, {N, N, N, N, N}},
        {static_cast<char>(0xC1), "no kind", 0, {N, N, N, N, N}},
        {static_cast<char>(0x80), "no kind", 0, {N, N, N, N, N}},
        {'\0', "no kind", 0, {N, N, N, N, N}},
    };
    for (const Row& row : rows) {
        const std::string what = "letter " + std::to_string(static_cast<int>(row.cLetter));
        EXPECT_EQ(GetItemKindText(row.cLetter), row.szText) << what;
        EXPECT_EQ(GetItemInfoLineCount(row.cLetter), row.nLines) << what;
        EXPECT_EQ(GetItemStatPattern(row.cLetter), row.pattern) << what;
    }
}

TEST_F(ItemKindTextTest, TheLetterIsTheCodesSecondCharacterAndTextsComeBackVerbatim) {
    struct Row {
        const char* szCode;
        char cLetter;
    };
    const Row rows[] = {{"AD001", 'D'}, {"BV", 'V'}, {"A", '\0'}, {"", '\0'}, {nullptr, '\0'}};
    for (const Row& row : rows)
        EXPECT_EQ(GetItemTypeLetter(row.szCode), row.cLetter)
            << (row.szCode != nullptr ? row.szCode : "(null)");
    ItemData item{};
    std::strcpy(item.Code, "CF17");
    EXPECT_EQ(GetItemTypeLetter(item), 'F');
    EXPECT_EQ(GetItemInfoLineCount(GetItemTypeLetter(item)), 3);
    std::memset(item.Code, 'X', sizeof item.Code);  // no terminator within the field
    EXPECT_EQ(GetItemTypeLetter(item), '\0');
    item.Code[0] = 'A';
    item.Code[1] = '\0';
    EXPECT_EQ(GetItemKindText(GetItemTypeLetter(item)), "no kind")
        << "a one-letter code takes the default row";

    // A text holding format directives is copied as it is; each call returns its own copy.
    ASSERT_STREQ(RunScriptString("m668 = '%s%n%d 100%'"), "::PROCESS SUCCESS");
    std::string strFirst = GetItemKindText('A');
    EXPECT_EQ(strFirst, "%s%n%d 100%");
    strFirst[0] = '#';
    EXPECT_EQ(GetItemKindText('A'), "%s%n%d 100%");
    // An id the tables lack gives the missing-text answer of the script host.
    ASSERT_STREQ(RunScriptString("m669 = nil"), "::PROCESS SUCCESS");
    EXPECT_EQ(GetItemKindText('B'), GetScriptString("m669"));
    EXPECT_NE(GetItemKindText('B'), "kind 669");
    EXPECT_FALSE(GetItemKindText('B').empty());
}

}  // namespace
