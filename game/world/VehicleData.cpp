// A vehicle's numbers from the item table into its physics unit: hit points, seats and the seat
// weapons' magazines, timings and heat.
#include "game/world/PhysicDataReader.h"

#include "game/tables/ItemData.h"
#include "game/tables/ItemTable.h"
#include "physics/records/PhysicBodyInfo.h"
#include "physics/records/PhysicInfo.h"
#include "physics/records/RideSeatInfo.h"
#include "physics/unit/PhysicUnit.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr int kSeatWeaponRows = 2;

float Clamp100(float f) {
    if (!(f > 0.0f)) return 0.0f;  // negative, and not a number
    return f > 100.0f ? 100.0f : f;
}

// The item's number truncated to a whole one; 0 for one that is not finite or does not fit.
std::int32_t Truncated(float f) {
    if (!std::isfinite(f) || std::fabs(f) >= 2147483520.0f) return 0;
    return static_cast<std::int32_t>(f);
}

void ApplySeatWeapon(CBodyWeaponInfo& slot, const ItemWeaponData& weapon) {
    slot.m_nMagazineSize = static_cast<std::uint16_t>(weapon.MagazineSize);
    slot.m_nMagazineCount = static_cast<std::uint16_t>(weapon.SpareMagazines);
    slot.m_nFireInterval = static_cast<std::uint32_t>(Truncated(weapon.Factors2[0]));
    slot.m_nReloadTime = static_cast<std::uint32_t>(Truncated(weapon.Factors2[1]));
    slot.m_nWarmUpTime = static_cast<std::uint32_t>(Truncated(weapon.Factors2[4]));
    slot.m_nOverheatLockTime = static_cast<std::uint32_t>(Truncated(weapon.Factors2[5]));
    slot.m_fHeatPerShot = VehicleWeaponRate(weapon);
    slot.m_fCoolingRate = VehicleWeaponFraction(weapon);
}

}  // namespace

float VehicleWeaponRate(const ItemWeaponData& weapon) {
    const float fRate = weapon.Factors2[0];
    if (!std::isfinite(fRate) || !std::isfinite(weapon.Factors2[2]) || !std::isfinite(weapon.Factors2[3]))
        return 0.0f;
    // Beyond +-1000 the integer divisor is 0 as well; checked first so the conversion stays in range.
    if (std::fabs(fRate) >= 1001.0f) return 0.0f;
    const int nRate = static_cast<int>(fRate);
    if (nRate == 0) return 0.0f;
    const int nDivisor = 1000 / nRate;
    if (nDivisor == 0) return 0.0f;
    return Clamp100(weapon.Factors2[2] + weapon.Factors2[3]) / static_cast<float>(nDivisor) * 0.01f;
}

float VehicleWeaponFraction(const ItemWeaponData& weapon) {
    return Clamp100(weapon.Factors2[3]) * 0.01f;
}

int16_t ApplyVehicleData(CPhysicUnit* pUnit, const ItemData* pVehicle) {
    if (pUnit == nullptr || pVehicle == nullptr) return 0;
    // Only a vehicle record holds the seat part; a smaller record is never read past its end.
    const ItemVehicleData* pData = pVehicle->GetVehicle();
    if (pData == nullptr) return 0;
    pUnit->HitPoints = pUnit->MaxHitPoints = static_cast<float>(pData->Params[1]);
    pUnit->SeatCount = pData->SeatCount;
    for (CPhysicUnitSeat& seat : pUnit->Seats) {
        seat.Rider = CPhysicUnitSeat::kEmpty;
        seat.Stamp = 0;
    }
    if (!pUnit->Info) return 1;
    for (int nSeat = 0; nSeat < pUnit->GetNumRide(); ++nSeat) {
        const CRideSeatInfo* pSeat = pUnit->GetRideSeat(nSeat);
        CPhysicBodyInfo* pBody = pSeat != nullptr ? pUnit->Info->FindBodyInfo(pSeat->m_szWeaponBody) : nullptr;
        if (pBody == nullptr) continue;
        for (int nRow = 0; nRow < kSeatWeaponRows; ++nRow) {
            const ItemData* pWeapon = g_ItemTable.GetSeatWeapon(pVehicle, nSeat, nRow);
            const ItemWeaponData* pWeaponData = pWeapon != nullptr ? pWeapon->GetWeapon() : nullptr;
            if (pWeaponData != nullptr) ApplySeatWeapon(pBody->m_weapon[nRow], *pWeaponData);
        }
    }
    return 1;
}
