/*
 * Flattens weapon records into the lines of the data script and supplies the demo records.
 * DemoWeaponData fills a text, and WeaponDataLines turns such a text into strings that carry no
 * line ends. Records go out as given and in their order, so codes, names and value counts have to
 * be right beforehand.
 */
#include "tools/kvcontent/formats/WeaponDataWriter.h"

namespace formats {

// A record with seven values takes 15 lines: five for the weapon block, nine for the stats block
// and one for the closing slashes. The 29 demo records thus give 438 lines, counting the two
// opening lines and the last one.
std::vector<std::string> WeaponDataLines(const WeaponDataText& text) {
    // Matched to the values by position: a record's first value is its power and its seventh its
    // reload, so changing the order here means reordering the values in each demo row as well.
    static const char* const kStatKeys[] = {"Power",  "Accuracy", "Range", "Rate",
                                            "Recoil", "Weight",   "Reload"};
    std::vector<std::string> lines = {text.strFirstLine, "[WEAPONDATA]"};
    for (const WeaponDataRecord& record : text.records) {
        lines.push_back("<WEAPON>");
        lines.push_back("Name = " + record.strName);
        lines.push_back("Type = " + record.strType);
        lines.push_back("Code = " + record.strCode);
        lines.push_back("</WEAPON>");
        lines.push_back("<STATS>");
        // The loop follows the record's own count, not the key table's. The knife's first value
        // comes out as Power = 60; an eighth value would be labelled Extra, and a record with six
        // values would get no Reload line.
        for (std::size_t i = 0; i < record.stats.size(); ++i)
            lines.push_back(std::string(i < 7 ? kStatKeys[i] : "Extra") + " = " + record.stats[i]);
        lines.push_back("</STATS>");
        lines.push_back("//");
    }
    lines.push_back("[/WEAPONDATA]");
    return lines;
}

WeaponDataText DemoWeaponData() {
    // strFirstLine keeps its default, so the script opens with the comment mark.
    WeaponDataText text;
    // Every hand weapon the shop sells has its record, so each of its four bars (power, accuracy,
    // range, rate) shows what it is good at; the mounted weapons' records serve the vehicle screens.
    text.records = {
        {"Knife", "Melee", "DA01", {"60", "100", "2", "10", "0", "5", "0"}},
        {"Carbine", "Rifle", "DB01", {"40", "70", "60", "80", "30", "35", "25"}},
        {"Marksman", "Sniper", "DC01", {"90", "95", "100", "15", "70", "50", "40"}},
        {"Pistol", "Handgun", "DG01", {"25", "60", "25", "50", "20", "10", "15"}},
        {"FieldKnife", "Melee", "DA02", {"55", "100", "2", "12", "0", "5", "0"}},
        {"FieldSniper", "Sniper", "DC02", {"85", "92", "95", "15", "65", "45", "40"}},
        {"FieldRifle", "Rifle", "DF01", {"45", "65", "65", "75", "35", "40", "30"}},
        {"BoltAction", "Sniper", "DG05", {"80", "96", "100", "10", "60", "45", "45"}},
        {"Rocket", "Launcher", "DJ01", {"100", "40", "70", "5", "80", "70", "90"}},
        {"Mine", "Explosive", "DL01", {"95", "100", "2", "5", "0", "20", "0"}},
        {"Grenade", "Thrown", "DN01", {"85", "35", "25", "10", "0", "10", "0"}},
        {"C4", "Explosive", "DP04", {"100", "100", "2", "5", "0", "25", "0"}},
        {"Flamethrower", "Special", "DE01", {"70", "50", "15", "90", "10", "60", "50"}},
        {"Shotgun", "Shotgun", "DI01", {"80", "40", "20", "25", "60", "40", "45"}},
        {"SmokeGrenade", "Thrown", "DO01", {"5", "35", "25", "10", "0", "10", "0"}},
        {"ScoutRifle", "Sniper", "DG03", {"70", "90", "85", "25", "45", "35", "35"}},
        {"FragGrenade", "Thrown", "DM01", {"90", "35", "25", "10", "0", "10", "0"}},
        {"BoltRifle", "Sniper", "DG04", {"85", "94", "95", "10", "65", "45", "45"}},
        {"BoltCarbine", "Rifle", "DB04", {"50", "75", "60", "30", "35", "35", "30"}},
        {"BurstCarbine", "Rifle", "DB05", {"40", "68", "60", "90", "35", "35", "25"}},
        {"RotaryGun", "Heavy", "DT02", {"45", "45", "60", "100", "20", "90", "80"}},
        {"GuidedRocket", "Launcher", "DK01", {"100", "85", "90", "5", "80", "75", "95"}},
        {"Flashbang", "Thrown", "DO02", {"5", "35", "25", "10", "0", "10", "0"}},
        {"DefuseKit", "Tool", "DW01", {"5", "100", "2", "5", "0", "5", "0"}},
        {"MedicalKit", "Tool", "DQ01", {"5", "100", "2", "10", "0", "10", "0"}},
        {"RepairTool", "Tool", "DR01", {"5", "100", "2", "10", "0", "15", "0"}},
        {"MachineGun", "Mounted", "FA01", {"35", "50", "70", "95", "10", "0", "60"}},
        {"TankCannon", "Mounted", "FC01", {"100", "80", "100", "5", "90", "0", "90"}},
        {"AirMissile", "Mounted", "FI01", {"100", "100", "100", "3", "0", "0", "100"}},
    };
    return text;
}

}  // namespace formats
