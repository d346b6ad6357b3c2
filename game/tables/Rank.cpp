/*
 * Turns points into a rank through one ascending threshold list; the names and first levels are
 * then looked up by that rank.
 */
#include "game/tables/Rank.h"

#include "engine/script/FixedTexts.h"

#include <iterator>

namespace {

static_assert(std::size(fixed_text::kRankNames) == kRanks);

// Must stay ascending, because GetRankIndex stops at the first threshold not reached: 2249 points
// give rank 0, 2250 rank 1.
constexpr int kRankThresholds[kRanks - 1] = {2250,    16650,    41625,    94725,   189225,  306225,
                                             497475,  857475,   1363725,  2207475, 3444975, 5132475,
                                             7944975, 11657475, 17282475, 28307475};

constexpr int kRankFirstLevels[kRanks] = {0, 1, 4, 7, 12, 17, 22, 28, 34, 40, 47, 54, 61, 69, 77, 85, 93};

}  // namespace

std::string GetRankName(int nRank, unsigned nCodePage) {
    if (nRank < 0 || nRank >= kRanks) return GetFixedText(fixed_text::kRankUnknown, nCodePage);
    return GetFixedText(fixed_text::kRankNames[nRank], nCodePage);
}

std::string GetRankName(int nRank) {
    return GetRankName(nRank, InterfaceCodePage());
}

int GetRankIndex(int nPoints) {
    int nRank = 0;
    while (nRank < kRanks - 1 && nPoints >= kRankThresholds[nRank]) ++nRank;
    return nRank;
}

// Level 10 with 20000 points gives rank 2, first level 4, rest 6. The rest is negative when the
// level lags behind the points.
void GetRankFromPoint(int nLevel, int nPoints, int& nRank, int& nRest) {
    nRank = GetRankIndex(nPoints);
    nRest = nLevel - kRankFirstLevels[nRank];
}
