#include "game/tables/NickName.h"
#include "game/tables/Rank.h"

#include <kv/text/Ansi.h>

#include <gtest/gtest.h>

#include <climits>
#include <string>

TEST(Rank, PointsGiveRanksAndRanksGiveNames) {
    struct Case {
        int nPoints;
        int nRank;
    };
    const Case cases[] = {{INT_MIN, 0}, {-1, 0},    {0, 0},         {2249, 0},      {2250, 1},
                          {16649, 1},   {16650, 2}, {28307474, 15}, {28307475, 16}, {INT_MAX, 16}};
    for (const Case& c : cases) EXPECT_EQ(GetRankIndex(c.nPoints), c.nRank) << c.nPoints;

    // The Korean names on the Korean code page (CP949: two bytes per syllable, the first a lead
    // byte), the English ones on every other, which the Latin fonts can draw.
    EXPECT_EQ(GetRankName(0, 949), platform::Ansi(u8"이등병"));
    EXPECT_EQ(GetRankName(16, 949), "\xB4\xEB\xC0\xE5");
    for (int nRank : {17, -1, 1000}) EXPECT_EQ(GetRankName(nRank, 949), platform::Ansi(u8"모름")) << nRank;
    EXPECT_EQ(GetRankName(0, 1252), "Private");
    EXPECT_EQ(GetRankName(16, 1252), "General");
    for (int nRank : {17, -1, 1000}) EXPECT_EQ(GetRankName(nRank, 1252), "Unknown") << nRank;

    int nRank = -1;
    int nRest = -1;
    GetRankFromPoint(50, 94725, nRank, nRest);
    EXPECT_EQ(nRank, 4);
    EXPECT_EQ(nRest, 50 - 12);
    GetRankFromPoint(0, 0, nRank, nRest);
    EXPECT_EQ(nRank, 0);
    EXPECT_EQ(nRest, 0);
}

TEST(NickName, AcceptsLettersDigitsAndHangulOnly) {
    const std::string ga = platform::Ansi(u8"가");   // B0 A1
    const std::string hih = platform::Ansi(u8"힝");  // C8 FE, the last syllable of the range
    struct Case {
        std::string name;
        int nResult;
    };
    const Case cases[] = {
        {"abcd", 1},
        {ga + hih, 1},
        {"Ab12" + ga, 1},
        {"abc", -1},
        {"", -1},
        {std::string(16, 'a'), 1},
        {std::string(17, 'a'), -2},
        {"ab_cd", -4},
        {"ab cd", -4},
        {"abc\xB0", -4},  // a lead byte with nothing after it
        {"ab\xB0\x41"
         "cd",
         -4},  // a trail byte outside A1..FE
        {"ab\xAF\xA1"
         "cd",
         -4},  // a lead byte below B0 (symbols)
        {"ab\xC9\xA1"
         "cd",
         -4},  // a lead byte above C8 (rare characters)
        {"ab\x80\x80"
         "cd",
         -4},
    };
    for (const Case& c : cases) EXPECT_EQ(CheckNickName(c.name.c_str()), c.nResult) << c.name;
    EXPECT_EQ(CheckNickName(nullptr), -1);
}
