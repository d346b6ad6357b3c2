/*
 * Picks the atlas drawing of a demo item from the first characters of its code. ItemIconOf turns a
 * kind and a place into a code through CodesOf, which reads the demo item table once and keeps its
 * codes, then hands that code to the function for the kind. The three functions that take a code
 * each run their own prefix table through IconOfPrefix, so they also work without the item table.
 * A place out of range or a prefix not listed ends as None.
 */
#include "tools/kvcontent/ItemIcons.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "tools/kvcontent/formats/ItemTableWriter.h"

namespace kvcontent {
namespace {

// These are places in the demo table's rows, so they must stay below the six lists CodesOf builds.
// They differ from EIconKind's own values for weapons and vehicles, so ItemIconOf maps one to the
// other instead of casting.
constexpr int kWeaponKind = 3, kVehicleKind = 4, kItemKind = 2;

struct CCodeIcon {
    const char* szCode;  // a prefix of the code
    EAtlasIcon eIcon;
};

// The first matching row wins, so a longer prefix has to stand before a shorter one that begins
// it. An empty code matches no row, since each prefix has at least two characters.
EAtlasIcon IconOfPrefix(const char* szCode, const CCodeIcon* pTable, std::size_t nTable) {
    if (szCode == nullptr) return EAtlasIcon::None;
    for (std::size_t i = 0; i < nTable; ++i)
        if (std::strncmp(szCode, pTable[i].szCode, std::strlen(pTable[i].szCode)) == 0)
            return pTable[i].eIcon;
    return EAtlasIcon::None;
}

// The codes of the demo table's kind, in its order.
const std::vector<std::string>& CodesOf(int nKind) {
    static const std::array<std::vector<std::string>, 6> codes = [] {
        std::array<std::vector<std::string>, 6> out;
        const formats::ItemTableText table = formats::DemoItemTable();
        // A row without a third text in its first block still adds an empty code, because skipping
        // it would shift each later item to the wrong place.
        for (std::size_t k = 0; k < out.size(); ++k)
            for (const formats::ItemRow& row : table.rows[k])
                out[k].push_back(!row.blocks.empty() && row.blocks[0].size() > 2 ? row.blocks[0][2]
                                                                                 : std::string());
        return out;
    }();
    return codes[static_cast<std::size_t>(nKind)];
}

}  // namespace

EAtlasIcon WeaponIconOfCode(const char* szCode) {
    // The type letter: A knives, B carbines, C marksman rifles, E flame throwers, F rifles, G scoped
    // rifles, I shotguns, J and K launchers, L mines, M and N grenades, O smoke and flash grenades,
    // P charges, Q healing kits, R repair tools, T rotary guns, W defuse kits.
    static constexpr CCodeIcon kTypes[] = {
        {"DA", EAtlasIcon::Knife},        {"DB", EAtlasIcon::Carbine},   {"DC", EAtlasIcon::MarksmanRifle},
        {"DE", EAtlasIcon::FlameThrower}, {"DF", EAtlasIcon::Rifle},     {"DG", EAtlasIcon::ScopedRifle},
        {"DI", EAtlasIcon::Shotgun},      {"DJ", EAtlasIcon::Launcher},  {"DK", EAtlasIcon::Launcher},
        {"DL", EAtlasIcon::Mine},         {"DM", EAtlasIcon::Grenade},   {"DN", EAtlasIcon::Grenade},
        {"DO", EAtlasIcon::SmokeGrenade}, {"DP", EAtlasIcon::Charge},    {"DQ", EAtlasIcon::MedKit},
        {"DR", EAtlasIcon::Wrench},       {"DT", EAtlasIcon::RotaryGun}, {"DW", EAtlasIcon::Pliers},
    };
    // Only the prefix's length is compared: "DB01" meets "DB" and gives the carbine, whatever its
    // number.
    return IconOfPrefix(szCode, kTypes, std::size(kTypes));
}

EAtlasIcon VehicleIconOfCode(const char* szCode) {
    // EA and EM need their number to tell the units apart, so "EA03" gives None, while "EK" takes
    // any number.
    static constexpr CCodeIcon kUnits[] = {
        {"EA01", EAtlasIcon::Jeep},     {"EA02", EAtlasIcon::Truck},     {"EK", EAtlasIcon::Tank},
        {"EL", EAtlasIcon::Helicopter}, {"EM01", EAtlasIcon::Artillery}, {"EM02", EAtlasIcon::Motorcycle},
        {"EF", EAtlasIcon::FieldGun},   {"EP", EAtlasIcon::Aeroplane},   {"EB", EAtlasIcon::Boat},
    };
    return IconOfPrefix(szCode, kUnits, std::size(kUnits));
}

EAtlasIcon ItemIconOfCode(const char* szCode) {
    static constexpr CCodeIcon kItems[] = {
        {"AA", EAtlasIcon::Helmet},     {"AB", EAtlasIcon::Vest},    {"BA", EAtlasIcon::MedKit},
        {"BC", EAtlasIcon::Binoculars}, {"CA", EAtlasIcon::Ticket},  {"CB01", EAtlasIcon::NameTag},
        {"CB03", EAtlasIcon::Reset},    {"CB02", EAtlasIcon::Boost}, {"CD", EAtlasIcon::Coin},
        {"CE", EAtlasIcon::Coin},
    };
    return IconOfPrefix(szCode, kItems, std::size(kItems));
}

EAtlasIcon ItemIconOf(EIconKind kind, int nIndex) {
    const int nKind = kind == EIconKind::Weapon    ? kWeaponKind
                      : kind == EIconKind::Vehicle ? kVehicleKind
                                                   : kItemKind;
    const std::vector<std::string>& codes = CodesOf(nKind);
    if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= codes.size()) return EAtlasIcon::None;
    // The pointer stays good because the strings belong to the static lists in CodesOf.
    const char* szCode = codes[static_cast<std::size_t>(nIndex)].c_str();
    switch (kind) {
        case EIconKind::Weapon:
            return WeaponIconOfCode(szCode);
        case EIconKind::Vehicle:
            return VehicleIconOfCode(szCode);
        case EIconKind::Item:
            return ItemIconOfCode(szCode);
    }
    return EAtlasIcon::None;
}

}  // namespace kvcontent
