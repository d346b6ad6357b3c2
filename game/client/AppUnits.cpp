// The physics world's units as the update passes and the game keys see them, by unit index: kind,
// box, driver's team, riders and seat weapon; the local player's seat and ride, the unit's view
// mode and the vehicle camera's mode and orbit angles; the engine sound and a motorcycle's kick.
// An index without a unit answers "none" and changes nothing. Main thread.
#include <cmath>
#include <cstdio>

#include "game/app/AppOwners.h"
#include "game/tables/ItemData.h"
#include "net/session/RoomRecords.h"
#include "net/session/RoomSlots.h"
#include "physics/glue/VehicleCamera.h"
#include "physics/glue/VehicleSound.h"
#include "physics/glue/WeaponFire.h"
#include "physics/kinds/MotorcycleUnit.h"
#include "physics/records/PhysicBodyInfo.h"
#include "physics/services/GlueGame.h"
#include "physics/unit/PhysicUnit.h"
#include "physics/world/PhysicWorld.h"
#include "soldier/chars/Char.h"

namespace {

constexpr int kSeatWeaponRows = 2;
constexpr float kRadiansToDegrees = 57.29578f;

CPhysicUnit* UnitAt(int nUnit) {
    return g_pPhysicWorld != nullptr ? g_pPhysicWorld->GetUnit(nUnit) : nullptr;
}

// The seats a unit's item gives it, within the seat table.
int SeatsOf(const CPhysicUnit& unit) {
    return unit.SeatCount < 0 ? 0 : unit.SeatCount > CPhysicUnit::kMaxSeats ? CPhysicUnit::kMaxSeats : unit.SeatCount;
}

}  // namespace

int Owners::GetUnitCount() {
    return g_pPhysicWorld != nullptr ? g_pPhysicWorld->GetUnitCount() : 0;
}

int Owners::GetUnitKind(int nUnit) {
    const CPhysicUnit* pUnit = UnitAt(nUnit);
    return pUnit != nullptr ? pUnit->Kind : kUnitVoid;
}

bool Owners::GetUnitBox(int nUnit, CVector3* pMin, CVector3* pMax) {
    const CPhysicUnit* pUnit = UnitAt(nUnit);
    if (pUnit == nullptr || pMin == nullptr || pMax == nullptr) return false;
    float box[6] = {};
    pUnit->GetAABB(box);
    *pMin = CVector3(box[0], box[1], box[2]);
    *pMax = CVector3(box[3], box[4], box[5]);
    return true;
}

int Owners::GetUnitDriverTeam(int nUnit) {
    const CPhysicUnit* pUnit = UnitAt(nUnit);
    const int nSeat = pUnit != nullptr ? pUnit->GetDriverSeat() : -1;
    if (nSeat < 0) return -1;
    const CRoomPlayerSlot* pSlot = RoomSlotAt(pUnit->Seats[nSeat].Rider);
    return pSlot != nullptr ? pSlot->team : -1;
}

int Owners::GetUnitRiders(int nUnit, int* pSlots, int nMax) {
    const CPhysicUnit* pUnit = UnitAt(nUnit);
    if (pUnit == nullptr || pSlots == nullptr) return 0;
    int n = 0;
    for (int nSeat = 0; nSeat < SeatsOf(*pUnit) && n < nMax; ++nSeat)
        if (pUnit->Seats[nSeat].Rider >= 0) pSlots[n++] = pUnit->Seats[nSeat].Rider;
    return n;
}

bool Owners::GetSeatWeaponCode(int nUnit, int nSeat, char* szCode, int nSize) {
    const CPhysicUnit* pUnit = UnitAt(nUnit);
    if (pUnit == nullptr || szCode == nullptr || nSize <= 0) return false;
    // A seat without a weapon body has no weapon, whatever the item lists for it.
    if (Physic::FindSeatBody(pUnit, nSeat) == nullptr) return false;
    // Of the seat's two weapons a guided one (type letter I) is named first, so that its lock-on
    // is offered; otherwise the first row's, then the second's.
    const ItemData* pChosen = nullptr;
    for (int nRow = 0; nRow < kSeatWeaponRows; ++nRow) {
        const ItemData* pItem = Physic::GetSeatWeaponItem(pUnit, nSeat, nRow, nullptr);
        if (pItem == nullptr) continue;
        if (pChosen == nullptr || (pItem->Code[0] != '\0' && pItem->Code[1] == 'I')) pChosen = pItem;
        if (pChosen->Code[0] != '\0' && pChosen->Code[1] == 'I') break;
    }
    if (pChosen == nullptr) return false;
    std::snprintf(szCode, static_cast<std::size_t>(nSize), "%s", pChosen->Code);
    return true;
}

void Owners::SetUnitViewMode(int nUnit, int nMode, int nSeat) {
    CPhysicUnit* pUnit = UnitAt(nUnit);
    if (pUnit == nullptr) return;
    (void)pUnit->SetViewMode(nMode, nSeat);
    // A seated view is the local player's: the vehicle camera follows the same mode.
    if (nSeat >= 0) g_nVehicleCameraMode = nMode;
}

float Owners::GetUnitHeading(int nUnit) {
    const CPhysicUnit* pUnit = UnitAt(nUnit);
    if (pUnit == nullptr) return 0.0f;
    // The nose as the move direction takes it: minus the body's y axis, turned by the orientation
    // with its w negated. Its compass angle from -z, clockwise seen from above.
    CQuaternion q;
    (void)pUnit->GetBodyPose(nullptr, &q);
    q.w = -q.w;
    CMatrix4 r = CMatrix4::Identity();
    r.SetRotationQuaternion(q);
    const CVector3 vNose = r.TransformNormal(CVector3(0.0f, 1.0f, 0.0f)).Negate();
    if (!(vNose.x * vNose.x + vNose.z * vNose.z > 1.0e-12f)) return 0.0f;  // nose straight up or down
    const float fDegrees = std::atan2(vNose.x, -vNose.z) * kRadiansToDegrees;
    return fDegrees < 0.0f ? fDegrees + 360.0f : fDegrees;
}

void Owners::SetUnitCameraAngles(float fFirst, float fSecond) {
    g_fVehicleCameraPitch = fFirst;
    g_fVehicleCameraYaw = fSecond;
}

void Owners::ApplyMotorcycleKick(int nUnit) {
    if (auto* pBike = dynamic_cast<CMotorcycleUnit*>(UnitAt(nUnit))) (void)pBike->ApplyKick();
}

bool Owners::SetLocalSeat(int nUnit, int nSeat) {
    CPhysicUnit* pUnit = UnitAt(nUnit);
    return pUnit != nullptr && pUnit->SetLocalSeat(nSeat);
}

void Owners::SetLocalRideUnit(int nUnit) {
    g_pLocalRideUnit = UnitAt(nUnit);
}

void Owners::StartVehicleSound(int nUnit) {
    CPhysicUnit* pUnit = UnitAt(nUnit);
    if (pUnit != nullptr && pUnit->VehicleSound != nullptr) pUnit->VehicleSound->Start(pUnit);
}

void Owners::StopVehicleSound(int nUnit) {
    const CPhysicUnit* pUnit = UnitAt(nUnit);
    if (pUnit != nullptr && pUnit->VehicleSound != nullptr) pUnit->VehicleSound->Stop();
}

bool Owners::TakeSeatShotValues(int nUnit, int nSeat, int values[4]) {
    CPhysicBodyInfo* pBody = Physic::FindSeatBody(UnitAt(nUnit), nSeat);
    if (pBody == nullptr || values == nullptr) return false;
    for (int nRow = 0; nRow < kSeatWeaponRows; ++nRow) {
        values[2 * nRow] = pBody->m_weapon[nRow].m_nShotsLeft;
        values[2 * nRow + 1] = pBody->m_weapon[nRow].m_nMagazinesLeft;
    }
    pBody->m_nFired = 0;
    return true;
}

int Owners::GetRiddenUnit(const CChar* pChar) {
    if (pChar == nullptr || pChar->m_pRideUnit == nullptr || g_pPhysicWorld == nullptr) return -1;
    const int nCount = g_pPhysicWorld->GetUnitCount();
    for (int nUnit = 0; nUnit < nCount; ++nUnit)
        if (g_pPhysicWorld->GetUnit(nUnit) == pChar->m_pRideUnit) return nUnit;
    return -1;
}

void Owners::SetRiddenUnit(CChar* pChar, int nUnit, int nSeat) {
    if (pChar == nullptr) return;
    pChar->m_pRideUnit = nUnit >= 0 ? UnitAt(nUnit) : nullptr;
    pChar->m_nRideSeat = pChar->m_pRideUnit != nullptr ? nSeat : -1;
}
