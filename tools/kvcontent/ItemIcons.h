#pragma once
// The drawings of the demo items on the shop's, the inventory's, the equipment grid's and the
// battle display's icon atlases: each weapon drawn as what its type letter makes it (a knife, a
// carbine, a grenade ...), each vehicle as its unit (the car, the tank, the boat ...) and each
// other item as what it does, by the item's place in the demo item table.
#include <cstdint>

#include "tools/kvcontent/AtlasIcons.h"

namespace kvcontent {

// The item kinds the atlases show: the weapons, the vehicles and the other items (the pass,
// name change and bonus items).
enum class EIconKind { Weapon, Vehicle, Item };

// The drawing of item nIndex (in the demo item table's order of its kind); None past the kind's
// last item.
[[nodiscard]] EAtlasIcon ItemIconOf(EIconKind kind, int nIndex);

// The drawing of a weapon by its code ("DB01": the second letter is its type), of a vehicle and of
// another item by its code; None for a code the demo does not draw.
[[nodiscard]] EAtlasIcon WeaponIconOfCode(const char* szCode);
[[nodiscard]] EAtlasIcon VehicleIconOfCode(const char* szCode);
[[nodiscard]] EAtlasIcon ItemIconOfCode(const char* szCode);

}  // namespace kvcontent
