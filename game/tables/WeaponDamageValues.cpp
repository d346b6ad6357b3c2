/*
 * Each lookup goes from the item to its weapon or vehicle part and returns a fallback when the
 * item or the part is absent.
 */
#include "game/tables/WeaponDamageValues.h"

#include "game/tables/ItemData.h"

bool WeaponDamage::GetDamageValue(const ItemData* pWeapon, int nRow, int nColumn, std::int16_t* pValue) {
    if (pWeapon == nullptr || pValue == nullptr) return false;
    const ItemWeaponData* pPart = pWeapon->GetWeapon();
    if (pPart == nullptr || nRow < 0 || nRow >= kProtectionClasses || nColumn < 0 || nColumn >= kSubClasses)
        return false;
    // The table is three separate arrays in the item, so the row picks the array and the column
    // the entry: row 1, column 2 reads TripleB[2].
    const std::int16_t* const rows[kProtectionClasses] = {pPart->TripleA, pPart->TripleB, pPart->TripleC};
    *pValue = rows[nRow][nColumn];
    return true;
}

int WeaponDamage::GetBlastRadius(const ItemData* pWeapon) {
    const ItemWeaponData* pPart = pWeapon != nullptr ? pWeapon->GetWeapon() : nullptr;
    return pPart != nullptr ? pPart->Param18 : 0;
}

int WeaponDamage::GetWeaponCount(const ItemData* pWeapon) {
    const ItemWeaponData* pPart = pWeapon != nullptr ? pWeapon->GetWeapon() : nullptr;
    return pPart != nullptr ? pPart->Params3[1] : 0;
}

// The fallback is -1 because 0 is a valid row; GetDamageValue refuses -1, so a wrong item cannot
// read the first row.
int WeaponDamage::GetVehicleProtectionClass(const ItemData* pVehicle) {
    const ItemVehicleData* pPart = pVehicle != nullptr ? pVehicle->GetVehicle() : nullptr;
    return pPart != nullptr ? pPart->VehicleClass : -1;
}

int WeaponDamage::GetVehicleSubClass(const ItemData* pVehicle) {
    const ItemVehicleData* pPart = pVehicle != nullptr ? pVehicle->GetVehicle() : nullptr;
    return pPart != nullptr ? pPart->VehicleValue0 : -1;
}
