#pragma once
// Builds "items.bin" as plain lines of the data script (the keyed-line writer enciphers them): a
// first line "<!--", a header group with the version line "화일버젼 = <n>", one column group per
// kind, "[/", then the rows of kind 0, "[/", the rows of kind 1, ... Each row is "<!ITEM", its
// blocks "<B0>" ... "</B0>" of "key = value" lines (the reader takes a value by its position in
// the block, the keys only name it for a reader of the file), and "//".
// Text is CP949 bytes: Korean names come from UTF-8 literals through platform::Ansi.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/tables/FiringValues.h"

namespace formats {

// One seat weapon entry of a vehicle row, written inside block 7 after its second line.
struct ItemSeatWeapon {
    std::string strCode;
    int nSeat = 0;
    int nSlot = 0;
    int nValue1 = 0;
    int nValue2 = 0;
    int nValueA = 0;
    int nValueB = 0;
};

struct ItemRow {
    // blocks[b][n]: the value text of line n of block b (0 names, 1 description, 2 shop, 3 extra
    // values, 4 and 5 weapon values, 6 vehicle values, 7 seats: seat count and seat-weapon count).
    std::vector<std::vector<std::string>> blocks;
    std::vector<ItemSeatWeapon> seatWeapons;
    bool bComplete = true;  // false: the row's "//" is left out (a cut row, for tests)
};

struct ItemTableText {
    std::string strFirstLine = "<!--";
    std::string strVersion = "4";
    std::array<std::vector<std::string>, 6> columns;  // column names of kinds A to F
    std::array<std::vector<ItemRow>, 6> rows;         // rows of kinds A to F
};

// Blocks 0 to 3 of a row: the names and code, head flag "F" and number 0, one description line,
// listed in the shop with three prices, and four extra values. Korean text as CP949 bytes.
[[nodiscard]] ItemRow MakeItemRow(const std::string& strDisplayName, const std::string& strName,
                                  const std::string& strCode);
// A row of MakeItemRow whose usage value (block 2, line 1) is 2: an item the inventory can use.
[[nodiscard]] ItemRow UsableItemRow(const std::string& strDisplayName, const std::string& strName,
                                    const std::string& strCode);
// Adds the weapon blocks 4 (19 values: magazine size at line 3, spare magazines at 4) and 5 (four
// value lines, "7"-style single numbers and "1,2,3"-style triples).
void AddWeaponBlocks(ItemRow& row, int nMagazineSize, int nSpareMagazines);
// Writes one firing value into the row's weapon block (AddWeaponBlocks first): whole-number values
// as integers, the others with two decimals.
void SetFiringValue(ItemRow& row, EFiringValue value, float fValue);
// Adds the vehicle blocks 6 (nine values, two tags) and 7 (seat count and seat-weapon count) and
// the seat-weapon entries.
void AddVehicleBlocks(ItemRow& row, int nSeatCount, const std::vector<ItemSeatWeapon>& seatWeapons);

// The plain lines of the table.
[[nodiscard]] std::vector<std::string> ItemTableLines(const ItemTableText& table);

// The demo table of the generated installation: rows of every kind, among them vehicles with
// seats and seat weapons ("CAR_Demo" is the demo car's physics unit).
[[nodiscard]] ItemTableText DemoItemTable();

}  // namespace formats
