#pragma once
// Builds "weapondata.bin" as plain lines of the data script: "<!--", "[WEAPONDATA]", then per
// record a block of three lines (name, type, item code at line 2), a block of the seven weapon
// values, and "//"; "[/WEAPONDATA]" last.
#include <string>
#include <vector>

namespace formats {

struct WeaponDataRecord {
    std::string strName;
    std::string strType;
    std::string strCode;             // the item the values belong to
    std::vector<std::string> stats;  // seven values in the file the client reads
};

struct WeaponDataText {
    std::string strFirstLine = "<!--";
    std::vector<WeaponDataRecord> records;
};

[[nodiscard]] std::vector<std::string> WeaponDataLines(const WeaponDataText& text);

// The values of the demo table's weapons (every code is an item of DemoItemTable).
[[nodiscard]] WeaponDataText DemoWeaponData();

}  // namespace formats
