#include "game/tables/Rank.h"

#include <kv/text/Ansi.h>

namespace {

// Korean sources stay UTF-8; the names are CP949 bytes for the fonts, converted once.
constexpr const char8_t* kRankNames[kRanks] = {u8"이등병", u8"일병", u8"상병", u8"병장", u8"하사", u8"중사",
                                               u8"상사",   u8"소위", u8"중위", u8"대위", u8"소령", u8"중령",
                                               u8"대령",   u8"준장", u8"소장", u8"중장", u8"대장"};

constexpr int kRankThresholds[kRanks - 1] = {2250,    16650,    41625,    94725,   189225,  306225,
                                             497475,  857475,   1363725,  2207475, 3444975, 5132475,
                                             7944975, 11657475, 17282475, 28307475};

constexpr int kRankFirstLevels[kRanks] = {0, 1, 4, 7, 12, 17, 22, 28, 34, 40, 47, 54, 61, 69, 77, 85, 93};

}  // namespace

const char* GetRankName(int nRank) {
    if (nRank < 0 || nRank >= kRanks) return platform::Ansi(u8"모름");
    return platform::Ansi(kRankNames[nRank]);
}

int GetRankIndex(int nPoints) {
    int nRank = 0;
    while (nRank < kRanks - 1 && nPoints >= kRankThresholds[nRank]) ++nRank;
    return nRank;
}

void GetRankFromPoint(int nLevel, int nPoints, int& nRank, int& nRest) {
    nRank = GetRankIndex(nPoints);
    nRest = nLevel - kRankFirstLevels[nRank];
}
