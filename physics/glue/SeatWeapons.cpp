/*
 * Looks up the weapon of a vehicle seat from two sources. FindSeatBody follows the seat's weapon
 * body name to its record in the unit's info, and GetSeatWeaponItem goes through the item table by
 * unit name, seat and row. Both return null when a link is absent.
 */
#include "game/tables/ItemTable.h"
#include "physics/glue/WeaponFire.h"
#include "physics/records/PhysicBodyInfo.h"
#include "physics/records/RideSeatInfo.h"
#include "physics/unit/PhysicUnit.h"

CPhysicBodyInfo* Physic::FindSeatBody(const CPhysicUnit* pUnit, int nSeat) {
    if (pUnit == nullptr || !pUnit->Info) return nullptr;
    const CRideSeatInfo* pSeat = pUnit->GetRideSeat(nSeat);
    // An empty name marks a seat without a weapon body, so no search is made.
    if (pSeat == nullptr || pSeat->m_szWeaponBody[0] == '\0') return nullptr;
    return pUnit->Info->FindBodyInfo(pSeat->m_szWeaponBody);
}

const ItemData* Physic::GetSeatWeaponItem(const CPhysicUnit* pUnit, int nSeat, int nRow,
                                          SeatWeaponValues* pValues) {
    if (pUnit == nullptr) return nullptr;
    const ItemData* pVehicle = g_ItemTable.FindItemByName(pUnit->UnitName, 4);
    if (pVehicle == nullptr) return nullptr;
    const ItemData* pItem = g_ItemTable.GetSeatWeapon(pVehicle, nSeat, nRow);
    const ItemWeaponData* pWeapon = pItem != nullptr ? pItem->GetWeapon() : nullptr;
    if (pWeapon == nullptr) return nullptr;
    // Filled only once the weapon is known; on a null return pValues is untouched, so callers test
    // the result first.
    if (pValues != nullptr) {
        // The weapon part's columns: magazine size, then range and gravity value (Params2), the
        // recoil (Factors[0]) and the projectile speed (Params3[0]).
        pValues->cLetter = pItem->Code[0] != '\0' ? pItem->Code[1] : '\0';
        pValues->nItem = pItem->Index;
        pValues->nFullRounds = pWeapon->MagazineSize;
        pValues->fSpeed = static_cast<float>(pWeapon->Params3[0]);
        pValues->fGravity = static_cast<float>(pWeapon->Params2[1]);
        pValues->fRecoil = pWeapon->Factors[0];
        pValues->szCode = pItem->Code;
    }
    return pItem;
}
