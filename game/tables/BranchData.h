#pragma once
// The five soldier branches of "branch.bin": per branch its name, five numbers and factors, and
// for each of the eight equipment slots the default weapon and the weapon-type letters the slot
// accepts.
#include "game/tables/ItemData.h"

#include <kv/base/Win32Types.h>

#include <cstdint>
#include <cstdio>

constexpr int kBranches = 5;
constexpr int kBranchValues = 5;
constexpr int kBranchSlots = 8;
constexpr int kSlotTypeBytes = 24;  // 23 type letters and the NUL

class CItemTable;

struct BranchData {
    int32_t BranchInt[kBranchValues];
    float BranchFactor[kBranchValues];
    char BranchName[kItemTextBytes];
    ItemData* SlotDefault[kBranchSlots];  // an item of the table, or null; emptied when the table is cleared
    char SlotTypes[kBranchSlots][kSlotTypeBytes];
};

// The branches, filled once at start-up by ReadBranchData.
extern BranchData g_BranchData[kBranches];

// Reads the branches after the "<!--" line until the end of the file or an empty line: every
// "[/" line moves on to the next branch. Clears the branches first. Block 0: line 0 the name,
// lines 1 to 10 the numbers and factors alternately; block 1: even line 2k the default weapon of
// slot k (a code beginning with "D" that the table has; otherwise the slot stays empty), odd line
// 2k+1 the slot's type letters (the first character of each ","-element). A sixth branch and
// slot lines beyond 16 are read but not stored. Only g_BranchData's defaults are emptied when the
// table they point into is cleared; other arrays must not outlive the table's records.
void ReadBranchData(FILE* pFile, BYTE byKey, const CItemTable& table, BranchData (&branches)[kBranches]);
