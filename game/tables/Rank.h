#pragma once
// The seventeen military ranks, reached by points.

constexpr int kRanks = 17;

// The CP949 name of rank 0 to 16; any other value gives "모름" ("unknown"). The text lives for
// the whole process.
[[nodiscard]] const char* GetRankName(int nRank);

// How many of the sixteen rank thresholds the points reach, in order: 0 to 16.
[[nodiscard]] int GetRankIndex(int nPoints);

// nRank = GetRankIndex(nPoints); nRest = nLevel minus the first level of that rank.
void GetRankFromPoint(int nLevel, int nPoints, int& nRank, int& nRest);
