#pragma once
// The texts and layouts of the item types, keyed by the type letter: the second character of an
// item's code (ItemData::Code of game/tables/ItemData.h). The shop names the type and counts its
// description lines; the inventory reads a row of five marks that decides how an entry is drawn.
// Letters 'A' to 'V' have a row of the fixed table; every other letter (taken as a signed char,
// so negative bytes and lower case included) takes the default row ("m309", no lines, five -1).
#include <string>
#include <vector>

struct ItemData;

// The type letter of an item code: its second character, or '\0' (the default row) for a null
// code or one shorter than two characters.
[[nodiscard]] char GetItemTypeLetter(const char* szCode);
[[nodiscard]] char GetItemTypeLetter(const ItemData& item);

// The display text of the type through GetScriptString (the missing-text answer for an id the
// tables lack); the caller's own copy, copied verbatim and never read as a format.
[[nodiscard]] std::string GetItemKindText(char cLetter);
// The number of description lines the shop shows for the type.
[[nodiscard]] int GetItemInfoLineCount(char cLetter);
// Five marks, each +1 or -1, in the order of their positions.
[[nodiscard]] std::vector<int> GetItemStatPattern(char cLetter);
