#include "tools/kvcontent/formats/WeaponDataWriter.h"

namespace formats {

std::vector<std::string> WeaponDataLines(const WeaponDataText& text) {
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
        for (std::size_t i = 0; i < record.stats.size(); ++i)
            lines.push_back(std::string(i < 7 ? kStatKeys[i] : "Extra") + " = " + record.stats[i]);
        lines.push_back("</STATS>");
        lines.push_back("//");
    }
    lines.push_back("[/WEAPONDATA]");
    return lines;
}

WeaponDataText DemoWeaponData() {
    WeaponDataText text;
    text.records = {
        {"Knife", "Melee", "DA01", {"60", "100", "2", "10", "0", "5", "0"}},
        {"Carbine", "Rifle", "DB01", {"40", "70", "60", "80", "30", "35", "25"}},
        {"Marksman", "Sniper", "DC01", {"90", "95", "100", "15", "70", "50", "40"}},
        {"Pistol", "Handgun", "DG01", {"25", "60", "25", "50", "20", "10", "15"}},
        {"MachineGun", "Mounted", "FA01", {"35", "50", "70", "95", "10", "0", "60"}},
        {"TankCannon", "Mounted", "FC01", {"100", "80", "100", "5", "90", "0", "90"}},
        {"AirMissile", "Mounted", "FI01", {"100", "100", "100", "3", "0", "0", "100"}},
    };
    return text;
}

}  // namespace formats
