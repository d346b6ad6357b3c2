/*
 * Copies each weapon's item code into a record at the same index, then looks the weapon up again
 * by that code to set its counts, so a later refill needs only the table.
 */
#include "game/world/AmmoInventory.h"

#include "game/tables/ItemTable.h"

#include <cstring>

CAmmoInventory* g_pAmmoInventory = nullptr;

namespace {

constexpr int kWeaponKind = 3;

}  // namespace

int16_t CAmmoInventory::Build(const CItemTable& table) {
    m_Records.clear();
    const int nWeapons = table.GetItemCount(kWeaponKind);
    if (nWeapons <= 0) return -1;
    m_Records.resize(static_cast<std::size_t>(nWeapons));
    for (int i = 0; i < nWeapons; ++i) {
        const ItemData* pItem = table.GetItem(i, kWeaponKind);
        // The record keeps its place with default values; dropping it would shift every later
        // weapon's index.
        if (!pItem) continue;
        static_assert(sizeof(AmmoData::Code) == sizeof(ItemData::Code));
        std::memcpy(m_Records[static_cast<std::size_t>(i)].Code, pItem->Code, sizeof(AmmoData::Code));
        // Ends the copied 32 bytes with a zero whatever the source held, so at most 31 characters
        // count.
        m_Records[static_cast<std::size_t>(i)].Code[sizeof(AmmoData::Code) - 1] = '\0';
    }
    // Needs the codes in place, because Refill finds each weapon by its code.
    Refill(table, 0);
    return 1;
}

int16_t CAmmoInventory::Refill(const CItemTable& table, int bKeepLP) {
    for (AmmoData& ammo : m_Records) {
        if (bKeepLP && (ammo.Code[1] == 'L' || ammo.Code[1] == 'P')) continue;
        const ItemData* pItem = table.FindItem(ammo.Code);
        const ItemWeaponData* pWeapon = pItem ? pItem->GetWeapon() : nullptr;
        if (!pWeapon) continue;
        ammo.Rounds = pWeapon->MagazineSize;
        ammo.SpareMagazines = pWeapon->SpareMagazines;
    }
    return static_cast<int16_t>(m_Records.size());
}

AmmoData* CAmmoInventory::Get(int16_t nIndex) {
    if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= m_Records.size()) return nullptr;
    return &m_Records[static_cast<std::size_t>(nIndex)];
}
