#pragma once
// What each weapon of the demo item table looks like in the soldier's hands: the weapon number's
// nodes on both soldier models take the shape of the demo item at that number.
#include <string>
#include <utility>
#include <vector>

namespace formats {

enum class EDemoWeaponShape {
    Gun,       // carbines, rifles, the shotgun, the flame thrower, the rotary gun
    LongGun,   // marksman and scoped rifles: a longer barrel
    Knife,     // a thin blade
    Grenade,   // a round body that fits the hand
    Launcher,  // a wide tube over the shoulder
    Charge,    // a flat block: the mine and the charge
    Tool,      // a small box: the defuse kit
    MedKit,    // the healing kit: a white case with a red cross and a grip on top
    Wrench     // the repair tool: a steel wrench with open jaws and a rubber grip
};

// The shape of a weapon by its type letter (the code's second character).
[[nodiscard]] EDemoWeaponShape DemoWeaponShapeOfLetter(char cTypeLetter);

// The shape of weapon number nNumber of the demo item table; Gun for a number beyond its rows.
[[nodiscard]] EDemoWeaponShape DemoWeaponShapeOfNumber(int nNumber);

// A node name with the shape it is drawn in.
using DemoWeaponNodeShapes = std::vector<std::pair<std::string, EDemoWeaponShape>>;

}  // namespace formats
