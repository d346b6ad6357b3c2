#pragma once
// What the item table says about the harm a weapon does: its damage table (three rows by the
// target's protection class, four columns by a vehicle target's sub-class), its blast radius and
// its count, and the protection class and sub-class of a vehicle item. Shots and explosions turn
// them into damage reports. Reads only; any thread once the table is loaded. The accessors are
// inline: the soldier library reads them from inside its link group, where a table object that
// nothing else pulls in would come too late.
#include <cstdint>

#include "game/tables/ItemData.h"

namespace WeaponDamage {

inline constexpr int kProtectionClasses = 3;  // rows of the damage table
inline constexpr int kSubClasses = 4;         // columns of the damage table

// The weapon's damage value for a target of protection class nRow (0..2) and sub-class nColumn
// (0..3); false, with *pValue untouched, for a null item or output, an item without a weapon part
// or a row or column outside the table.
[[nodiscard]] inline bool GetDamageValue(const ItemData* pWeapon, int nRow, int nColumn, std::int16_t* pValue) {
    if (pWeapon == nullptr || pValue == nullptr) return false;
    const ItemWeaponData* pPart = pWeapon->GetWeapon();
    if (pPart == nullptr || nRow < 0 || nRow >= kProtectionClasses || nColumn < 0 || nColumn >= kSubClasses)
        return false;
    const std::int16_t* const rows[kProtectionClasses] = {pPart->TripleA, pPart->TripleB, pPart->TripleC};
    *pValue = rows[nRow][nColumn];
    return true;
}

// The weapon's blast radius (Param18); 0 for a null item or one without a weapon part.
[[nodiscard]] inline int GetBlastRadius(const ItemData* pWeapon) {
    const ItemWeaponData* pPart = pWeapon != nullptr ? pWeapon->GetWeapon() : nullptr;
    return pPart != nullptr ? pPart->Param18 : 0;
}

// The weapon's 16-bit count (the value after the projectile speed); a seat weapon without a
// positive one does not count as fitted. 0 for a null item or one without a weapon part.
[[nodiscard]] inline int GetWeaponCount(const ItemData* pWeapon) {
    const ItemWeaponData* pPart = pWeapon != nullptr ? pWeapon->GetWeapon() : nullptr;
    return pPart != nullptr ? pPart->Params3[1] : 0;
}

// A vehicle item's protection class (the class its type letter gives: 1 up to 'I', 2 for 'J' and
// 'K', 3 after) and its sub-class (the first vehicle value). -1 for a null item or one that is
// not a vehicle.
[[nodiscard]] inline int GetVehicleProtectionClass(const ItemData* pVehicle) {
    const ItemVehicleData* pPart = pVehicle != nullptr ? pVehicle->GetVehicle() : nullptr;
    return pPart != nullptr ? pPart->VehicleClass : -1;
}
[[nodiscard]] inline int GetVehicleSubClass(const ItemData* pVehicle) {
    const ItemVehicleData* pPart = pVehicle != nullptr ? pVehicle->GetVehicle() : nullptr;
    return pPart != nullptr ? pPart->VehicleValue0 : -1;
}

}  // namespace WeaponDamage
