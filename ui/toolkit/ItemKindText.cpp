/*
 * Maps an item's type letter to a text id, a line count and a row of five marks, all held in one
 * table. GetItemTypeLetter takes the letter from the item code, and the other functions pass it to
 * ItemKindRow, which answers with a valid row for every char value. Callers therefore need no
 * check of their own.
 */
#include "ui/toolkit/ItemKindText.h"

#include <array>
#include <cstring>

#include "engine/script/Script.h"
#include "game/tables/ItemData.h"

namespace {

constexpr int kStatMarks = 5;

struct CItemKindRow {
    const char* szTextId;
    int nLines;
    std::array<int, kStatMarks> pattern;
};

constexpr int P = 1, N = -1;

// Rows 'A' to 'V' in letter order, then the default row.
constexpr CItemKindRow kItemKindRows[] = {
    {"m668", 0, {P, P, P, P, P}}, {"m669", 1, {P, P, P, P, P}}, {"m670", 1, {N, N, N, P, N}},
    {"m671", 5, {P, P, N, P, N}}, {"m672", 1, {N, N, N, P, N}}, {"m673", 3, {P, P, N, N, N}},
    {"m674", 1, {N, N, P, N, N}}, {"m675", 1, {N, N, N, P, N}}, {"m676", 3, {P, P, N, P, N}},
    {"m677", 1, {N, N, N, N, P}}, {"m678", 1, {N, N, N, N, P}}, {"m679", 1, {N, N, N, N, P}},
    {"m680", 3, {N, N, P, P, N}}, {"m681", 1, {N, N, N, P, N}}, {"m682", 1, {P, P, P, P, P}},
    {"m683", 1, {P, N, N, N, N}}, {"m684", 1, {N, P, N, N, N}}, {"m685", 1, {P, N, N, N, N}},
    {"m686", 1, {P, P, P, P, P}}, {"m687", 1, {N, N, N, N, P}}, {"m688", 1, {P, N, N, N, N}},
    {"m689", 1, {P, N, N, N, N}}, {"m309", 0, {N, N, N, N, N}},
};
// This is 22, both the number of lettered rows and the index of the default row behind them.
constexpr int kLetterRows = 'V' - 'A' + 1;
static_assert(std::size(kItemKindRows) == kLetterRows + 1, "one row per letter A to V and the default row");

const CItemKindRow& ItemKindRow(char cLetter) {
    // Whether plain char is signed depends on the compiler; the cast settles it. Byte 0xC1 becomes
    // -63, falls below 'A' and takes the default row.
    const auto c = static_cast<signed char>(cLetter);
    if (c < 'A' || c > 'V') return kItemKindRows[kLetterRows];
    // The index is the letter's distance from 'A', so the row order matters: 'D' gives 3, the
    // "m671" row with 5 lines.
    return kItemKindRows[c - 'A'];
}

}  // namespace

char GetItemTypeLetter(const char* szCode) {
    if (szCode == nullptr || szCode[0] == '\0') return '\0';
    // A one-character code yields its own terminator here, so the read stays inside the string and
    // the result is '\0'.
    return szCode[1];
}

char GetItemTypeLetter(const ItemData& item) {
    // A code without its terminator inside the field (a damaged record) takes the default row.
    if (std::memchr(item.Code, '\0', sizeof item.Code) == nullptr) return '\0';
    // The terminator is known to lie inside the field by now, so the pointer version cannot read
    // past it.
    return GetItemTypeLetter(item.Code);
}

std::string GetItemKindText(char cLetter) {
    return GetScriptString(ItemKindRow(cLetter).szTextId);
}

int GetItemInfoLineCount(char cLetter) {
    return ItemKindRow(cLetter).nLines;
}

std::vector<int> GetItemStatPattern(char cLetter) {
    const std::array<int, kStatMarks>& pattern = ItemKindRow(cLetter).pattern;
    // The caller gets its own copy, and changing it leaves the table untouched.
    return std::vector<int>(pattern.begin(), pattern.end());
}
