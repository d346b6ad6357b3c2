/*
 * Maps a demo weapon to the shape it is drawn with, in two steps: a weapon number is looked up in
 * a list of type letters, and the letter picks the shape. The list comes from the demo item table
 * and is built once, on the first lookup. Whatever has no letter or an unlisted one ends as Gun.
 */
#include "tools/kvcontent/formats/DemoWeaponShapes.h"

#include "tools/kvcontent/formats/ItemTableWriter.h"

namespace formats {

EDemoWeaponShape DemoWeaponShapeOfLetter(char cTypeLetter) {
    switch (cTypeLetter) {
        case 'A':
            return EDemoWeaponShape::Knife;
        case 'C':
        case 'G':
            return EDemoWeaponShape::LongGun;
        case 'J':
        case 'K':
            return EDemoWeaponShape::Launcher;
        case 'L':
        case 'P':
            return EDemoWeaponShape::Charge;
        case 'M':
        case 'N':
        case 'O':
            return EDemoWeaponShape::Grenade;
        case 'Q':
            return EDemoWeaponShape::MedKit;
        case 'R':
            return EDemoWeaponShape::Wrench;
        case 'W':
            return EDemoWeaponShape::Tool;
        default:
            return EDemoWeaponShape::Gun;
    }
}

EDemoWeaponShape DemoWeaponShapeOfNumber(int nNumber) {
    static const std::vector<char> letters = [] {
        std::vector<char> out;
        const ItemTableText table = DemoItemTable();
        for (const ItemRow& row : table.rows[3]) {
            // The code is the third cell of the row's first block. A row without one still adds a
            // '\0', so that list positions stay equal to weapon numbers.
            const bool bCoded =
                !row.blocks.empty() && row.blocks[0].size() > 2 && row.blocks[0][2].size() > 1;
            out.push_back(bCoded ? row.blocks[0][2][1] : '\0');
        }
        return out;
    }();
    if (nNumber < 0 || static_cast<std::size_t>(nNumber) >= letters.size()) return EDemoWeaponShape::Gun;
    return DemoWeaponShapeOfLetter(letters[static_cast<std::size_t>(nNumber)]);
}

}  // namespace formats
