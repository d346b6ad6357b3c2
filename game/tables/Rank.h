#pragma once
// The seventeen military ranks, reached by points.
#include <string>

constexpr int kRanks = 17;

// The name of rank 0 to 16 in the language of code page nCodePage (the text tables' when they hold
// it: the Korean name in CP949 on 949, the English one on every other); any other value gives
// "unknown" ("모름" on 949).
[[nodiscard]] std::string GetRankName(int nRank, unsigned nCodePage);
// The same on the code page of the keyboard layout in use.
[[nodiscard]] std::string GetRankName(int nRank);

// How many of the sixteen rank thresholds the points reach, in order: 0 to 16.
[[nodiscard]] int GetRankIndex(int nPoints);

// nRank = GetRankIndex(nPoints); nRest = nLevel minus the first level of that rank.
void GetRankFromPoint(int nLevel, int nPoints, int& nRank, int& nRest);
