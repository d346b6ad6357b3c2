/*
 * Appends one row for each of three enciphered game tables. Adding a row builds nothing: its
 * callback later turns the demo data into text lines, which WriteKeyedLines enciphers into the
 * caller's buffer, and its result becomes the row's success or failure.
 */
#include "tools/kvcontent/ContentRows.h"
#include "tools/kvcontent/formats/BranchTableWriter.h"
#include "tools/kvcontent/formats/ItemTableWriter.h"
#include "tools/kvcontent/formats/KeyedLineWriter.h"
#include "tools/kvcontent/formats/WeaponDataWriter.h"

#include "game/datakey/DataTableKey.h"

namespace kvcontent {

void AddItemTableRows(std::vector<CContentRow>& rows) {
    // Enciphered with the build's key; the start-up reads them in this order, since the weapon
    // values and the branches name items.
    rows.push_back({"Data", "items.bin", "", EContentRole::DataTable, [](std::string& bytes) {
                        // All three tables share the one key from the game's header, so changing
                        // it means generating all of them again.
                        return formats::WriteKeyedLines(formats::ItemTableLines(formats::DemoItemTable()),
                                                        kDataTableKey, bytes);
                    }});
    rows.push_back({"Data", "weapondata.bin", "", EContentRole::DataTable, [](std::string& bytes) {
                        return formats::WriteKeyedLines(formats::WeaponDataLines(formats::DemoWeaponData()),
                                                        kDataTableKey, bytes);
                    }});
    // Branches name items, so an item dropped from DemoItemTable must leave DemoBranches too.
    rows.push_back({"Data", "branch.bin", "", EContentRole::DataTable, [](std::string& bytes) {
                        return formats::WriteKeyedLines(formats::BranchTableLines(formats::DemoBranches()),
                                                        kDataTableKey, bytes);
                    }});
}

}  // namespace kvcontent
