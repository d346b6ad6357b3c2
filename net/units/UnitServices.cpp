// The in-game commands' view of the physics world's units, by index: every call looks the unit up
// in g_pPhysicWorld and does nothing (or answers "none") without one.
#include "net/services/UnitServices.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Matrix4.h"
#include "physics/glue/Riding.h"
#include "physics/glue/Tables.h"
#include "physics/glue/VehicleSound.h"
#include "physics/glue/WeaponFire.h"
#include "physics/records/PhysicBodyInfo.h"
#include "physics/records/RideSeatInfo.h"
#include "physics/services/GlueGame.h"
#include "physics/services/GlueSoldiers.h"
#include "physics/unit/PhysicUnit.h"
#include "physics/world/PhysicWorld.h"

namespace {

// The world pointer is read afresh on each call, so clearing it takes effect at once. The result
// can be null and must be checked before use.
CPhysicUnit* Unit(int nUnit) {
    return g_pPhysicWorld != nullptr ? g_pPhysicWorld->GetUnit(nUnit) : nullptr;
}

// Seats the unit keeps a rider for.
bool IsUnitSeat(int nSeat) {
    // Guards direct indexing of the unit's Seats array; negative seats and kMaxSeats itself are
    // refused.
    return nSeat >= 0 && nSeat < CPhysicUnit::kMaxSeats;
}

}  // namespace

int Physic::GetUnitCount() {
    return g_pPhysicWorld != nullptr ? g_pPhysicWorld->GetUnitCount() : 0;
}

CPhysicUnit* Physic::GetUnit(int nUnit) {
    return Unit(nUnit);
}

int Physic::GetUnitKind(int nUnit) {
    const CPhysicUnit* p = Unit(nUnit);
    return p != nullptr ? p->Kind : -1;
}

const char* Physic::GetUnitName(int nUnit) {
    const CPhysicUnit* p = Unit(nUnit);
    return p != nullptr ? p->UnitName : nullptr;
}

// On false the caller's box is left as it was.
bool Physic::GetUnitBounds(int nUnit, CBoundBox* pBox) {
    const CPhysicUnit* p = Unit(nUnit);
    if (p == nullptr || pBox == nullptr) return false;
    float box[6] = {};
    // The six floats are the minimum corner's x, y, z followed by the maximum corner's.
    p->GetAABB(box);
    pBox->min = CVector3(box[0], box[1], box[2]);
    pBox->max = CVector3(box[3], box[4], box[5]);
    return true;
}

bool Physic::GetBodyBounds(int nUnit, CBoundBox* pBox) {
    const CPhysicUnit* p = Unit(nUnit);
    float box[6] = {};
    // The order matters: the null checks must come before the call through p. A unit that reports
    // no body bounds also gives false, with pBox untouched.
    if (p == nullptr || pBox == nullptr || !p->GetBodyBounds(box)) return false;
    pBox->min = CVector3(box[0], box[1], box[2]);
    pBox->max = CVector3(box[3], box[4], box[5]);
    return true;
}

bool Physic::GetForward(int nUnit, CVector3* pForward) {
    const CPhysicUnit* p = Unit(nUnit);
    if (p == nullptr || pForward == nullptr) return false;
    // The nose, as the unit's move direction takes it: minus the body's y axis turned by the
    // orientation with its w negated.
    CQuaternion q;
    (void)p->GetBodyPose(nullptr, &q);
    // For a unit quaternion, negating w alone gives the inverse rotation, since q and -q turn
    // alike: a quarter turn about z becomes a quarter turn the other way.
    q.w = -q.w;
    CMatrix4 r = CMatrix4::Identity();
    // For an unturned body w goes from 1 to -1, which is still no rotation, so the y axis stays
    // (0, 1, 0) and the result is (0, -1, 0).
    r.SetRotationQuaternion(q);
    *pForward = r.TransformNormal(CVector3(0.0f, 1.0f, 0.0f)).Negate().Normalize();
    return true;
}

float Physic::GetHealthFraction(int nUnit) {
    const CPhysicUnit* p = Unit(nUnit);
    // This is the stored fraction, not hit points divided by their maximum, so it does not follow
    // SetHealth. A missing unit reads the same as one at zero.
    return p != nullptr ? p->Health : 0.0f;
}

void Physic::SetHealthFraction(int nUnit, float fFraction) {
    if (CPhysicUnit* p = Unit(nUnit)) p->Health = fFraction;
}

// Health is left alone here: setting 300 of 400 does not make the fraction 0.75 until
// SetHealthFraction stores it.
void Physic::SetHealth(int nUnit, int nHealth, int nMaximum) {
    if (CPhysicUnit* p = Unit(nUnit)) {
        p->HitPoints = static_cast<float>(nHealth);
        p->MaxHitPoints = static_cast<float>(nMaximum);
    }
}

void Physic::SetMaxHealth(int nUnit, int nMaximum) {
    if (CPhysicUnit* p = Unit(nUnit)) p->MaxHitPoints = static_cast<float>(nMaximum);
}

int Physic::GetLocalPlayerUnitIndex() {
    // The answer follows the unit set by SetLocallyRidden, and is -1 once that has been cleared.
    return GetUnitIndex(GetLocalPlayerUnit());
}

void Physic::ApplyHitForce(int nUnit, const CVector3& vForce) {
    CPhysicUnit* p = Unit(nUnit);
    if (p == nullptr) return;
    float box[6] = {};
    // The force acts at the centre of the unit's box, halfway between the corners on each axis: a
    // minimum of 2 and a maximum of 6 give 4.
    p->GetAABB(box);
    (void)p->ApplyHitForce((box[0] + box[3]) * 0.5f, (box[1] + box[4]) * 0.5f, (box[2] + box[5]) * 0.5f,
                           vForce.x, vForce.y, vForce.z);
}

void Physic::Respawn(int nUnit) {
    if (CPhysicUnit* p = Unit(nUnit)) (void)p->Respawn();
}

void Physic::Destroy(int nUnit, bool bQuiet) {
    if (CPhysicUnit* p = Unit(nUnit)) p->Destroy(bQuiet);
}

// The last argument is ignored. A seat outside the unit's range is dropped silently, so with ten
// seats index 10 changes nothing.
void Physic::SetSeatRider(int nUnit, int nSeat, int nRider, int) {
    CPhysicUnit* p = Unit(nUnit);
    if (p == nullptr || !IsUnitSeat(nSeat)) return;
    p->Seats[nSeat].Rider = nRider;
}

int Physic::GetSeatRider(int nUnit, int nSeat) {
    const CPhysicUnit* p = Unit(nUnit);
    // A missing unit or a bad seat answers like a vacant seat, so this value does not prove that
    // the seat exists.
    if (p == nullptr || !IsUnitSeat(nSeat)) return kSeatEmpty;
    return p->Seats[nSeat].Rider;
}

// The four values are the round counts of the seat's weapon body: row 0 current and second, row 1
// current and second (each 16 bits).
void Physic::SetSeatTurret(int nUnit, int nSeat, const int (&values)[kTurretValues]) {
    CPhysicBodyInfo* pBody = FindSeatBody(Unit(nUnit), nSeat);
    // Seats without a body, such as a passenger's, keep no round counts, so the values are
    // dropped.
    if (pBody == nullptr) return;
    // The cast keeps the low 16 bits: 65535 survives, 65536 becomes 0 and -1 becomes 65535.
    pBody->m_weapon[0].m_nShotsLeft = static_cast<std::uint16_t>(values[0]);
    pBody->m_weapon[0].m_nMagazinesLeft = static_cast<std::uint16_t>(values[1]);
    pBody->m_weapon[1].m_nShotsLeft = static_cast<std::uint16_t>(values[2]);
    pBody->m_weapon[1].m_nMagazinesLeft = static_cast<std::uint16_t>(values[3]);
}

bool Physic::GetSeatTurret(int nUnit, int nSeat, int (&values)[kTurretValues]) {
    const CPhysicBodyInfo* pBody = FindSeatBody(Unit(nUnit), nSeat);
    // The caller's array is not written on this path, so it must not be read after false.
    if (pBody == nullptr) return false;
    values[0] = pBody->m_weapon[0].m_nShotsLeft;
    values[1] = pBody->m_weapon[0].m_nMagazinesLeft;
    values[2] = pBody->m_weapon[1].m_nShotsLeft;
    values[3] = pBody->m_weapon[1].m_nMagazinesLeft;
    return true;
}

int Physic::GetRideSeatKind(int nUnit, int nSeat) {
    const CPhysicUnit* p = Unit(nUnit);
    const CRideSeatInfo* pSeat = p != nullptr ? p->GetRideSeat(nSeat) : nullptr;
    // The driver's seat of the demo car gives 1 and its next seat 0; -1 means that the unit or the
    // ride seat is missing.
    return pSeat != nullptr ? pSeat->m_nControlsVehicle : -1;
}

int Physic::GetRiderCount(int nUnit) {
    const CPhysicUnit* p = Unit(nUnit);
    return p != nullptr ? p->GetRiderCount() : 0;
}

int Physic::GetControllerSlot(int nUnit) {
    const CPhysicUnit* p = Unit(nUnit);
    return p != nullptr ? p->GetControllerSlot() : -1;
}

// A unit the network drives (a state arrived lately) is simulated by another client.
bool Physic::IsDrivenHere(int nUnit) {
    const CPhysicUnit* p = Unit(nUnit);
    // False covers a missing unit as well as one driven remotely, so it alone does not show that
    // another client has it.
    return p != nullptr && !p->HasRemoteState;
}

void Physic::EnableBodies(int nUnit, bool bOn) {
    if (CPhysicUnit* p = Unit(nUnit)) p->EnableBodies(bOn);
}

void Physic::SetLocalSeat(int nUnit, int nSeat) {
    if (CPhysicUnit* p = Unit(nUnit)) (void)p->SetLocalSeat(nSeat);
}

// The ride command makes the unit the local ride unit; leaving it clears that, and only for it.
void Physic::SetLocallyRidden(int nUnit, bool bRidden) {
    CPhysicUnit* p = Unit(nUnit);
    if (p == nullptr) return;
    // Taking a unit replaces whichever was set before. After riding unit 1, a leave for unit 0
    // changes nothing, and only a leave for unit 1 clears the pointer.
    if (bRidden)
        g_pLocalRideUnit = p;
    else if (g_pLocalRideUnit == p)
        g_pLocalRideUnit = nullptr;
}

void Physic::MarkStatePending(int nUnit) {
    if (CPhysicUnit* p = Unit(nUnit)) p->StatePending = true;
}

void Physic::SetViewMode(int nUnit, int nMode, int nSeat) {
    if (CPhysicUnit* p = Unit(nUnit)) (void)p->SetViewMode(nMode, nSeat);
}

void Physic::AlightSoldier(int nUnit, int nSlot) {
    CPhysicUnit* p = Unit(nUnit);
    CChar* pChar = CharData::GetChar(nSlot);
    // This passes pointers, which do not convert to the index parameters, so it reaches the other
    // overload and does not recurse. An empty slot does nothing.
    if (p != nullptr && pChar != nullptr) AlightSoldier(p, pChar);
}

void Physic::StartEngineSound(int nSpawn, int nUnit) {
    CPhysicUnit* pSpawn = Unit(nSpawn);
    CPhysicUnit* p = Unit(nUnit);
    // The sound object belongs to the spawn's unit but is started for the unit given second; both
    // indexes may name the same unit. StopEngineSound therefore needs only the spawn's index.
    if (pSpawn != nullptr && p != nullptr && pSpawn->VehicleSound != nullptr) pSpawn->VehicleSound->Start(p);
}

void Physic::StopEngineSound(int nSpawn) {
    CPhysicUnit* pSpawn = Unit(nSpawn);
    if (pSpawn != nullptr && pSpawn->VehicleSound != nullptr) pSpawn->VehicleSound->Stop();
}

int Physic::ActivateRagDoll(int nSlot) {
    if (g_pPhysicWorld == nullptr) return -1;
    // The result is a unit index, not the slot passed in: with one car in the world, slot 0 can
    // get unit 1. It is -1 when no ragdoll is available, as when the only one is already in use.
    return GetUnitIndex(g_pPhysicWorld->ActivateRagDoll(nSlot));
}

int Physic::CountActiveRagDolls() {
    return g_pPhysicWorld != nullptr ? g_pPhysicWorld->CountActiveRagDolls() : 0;
}

void Physic::AddForceToAllParts(int nRagdoll, const CVector3& vForce) {
    // Expects the index that ActivateRagDoll returned, not the soldier's slot; its -1 finds no
    // unit and is ignored.
    if (CPhysicUnit* p = Unit(nRagdoll)) p->AddForceToAllParts(vForce.x, vForce.y, vForce.z);
}
