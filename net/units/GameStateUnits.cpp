// The game-state handlers' view of the physics world's units: their count, the server's snapshot
// of a unit placed on it, and the unit health table's values. Main thread.
#include "net/services/GameStateServices.h"

#include <algorithm>

#include "physics/records/PhysicBodyInfo.h"
#include "physics/unit/PhysicUnit.h"
#include "physics/world/PhysicWorld.h"

namespace {

// Turrets of at most this many seats are posed from a snapshot; later seats are not posed from it.
constexpr int kSnapshotSeats = 4;
// Dividing by this restores the angle: a received 180 becomes 0.5.
constexpr float kAngleScale = 360.0f;  // turret angles travel times 360

CPhysicUnit* Unit(int nUnit) {
    return g_pPhysicWorld != nullptr ? g_pPhysicWorld->GetUnit(nUnit) : nullptr;
}

// The current, target and previous angle get one value, so no difference between them is left that
// would read as a turn in progress.
void PoseTurret(CPhysicBodyInfo& body, int nAxis, float fAngle) {
    CBodyAxisInfo& axis = body.m_axis[nAxis];
    axis.m_fAngle = axis.m_fTargetAngle = axis.m_fPreviousAngle = fAngle;
}

}  // namespace

int GameServices::UnitCount() {
    return g_pPhysicWorld != nullptr ? g_pPhysicWorld->GetUnitCount() : 0;
}

// False means there was no world or no such unit, and nothing was changed.
bool GameServices::ApplyUnitSnapshot(int nUnit, const UnitSnapshot& snapshot) {
    CPhysicUnit* pUnit = Unit(nUnit);
    if (pUnit == nullptr) return false;
    CPhysicUnit& unit = *pUnit;
    // The same control values fill the local and the remote wheel compression, so the two copies
    // agree after placement.
    std::copy(std::begin(snapshot.control), std::end(snapshot.control), unit.WheelCompression);
    std::copy(std::begin(snapshot.control), std::end(snapshot.control), unit.RemoteWheelCompression);
    unit.Throttle = unit.RemoteThrottle = 0.0f;
    unit.Steer = unit.RemoteSteer = 0.0f;
    unit.WheelSpeed = unit.RemoteWheelSpeed = 0.0f;
    const float* p = snapshot.position;
    const float* q = snapshot.orientation;  // x, y, z, w
    std::copy(p, p + 3, unit.RemotePosition);
    unit.RemoteRotation = CQuaternion(q[0], q[1], q[2], q[3]);
    // A unit with six ride seats gets four posed and one with two gets two; a count of zero skips
    // the loop.
    const int nSeats = std::min(unit.GetNumRide(), kSnapshotSeats);
    for (int s = 0; s < nSeats; ++s) {
        CPhysicBodyInfo* pBody = unit.GetSeatBody(s);
        // The seat is skipped but its index is still used up, so later seats keep reading their
        // own snapshot entries.
        if (pBody == nullptr) continue;
        PoseTurret(*pBody, 0, static_cast<float>(snapshot.turretYaw[s]) / kAngleScale);
        PoseTurret(*pBody, 1, static_cast<float>(snapshot.turretPitch[s]) / kAngleScale);
    }
    unit.SetBodyPose(p[0], p[1], p[2], q[0], q[1], q[2], q[3]);
    unit.ClearRemoteState();
    // Comes last, once the loop has stored the angles in the seat bodies and the body pose is set.
    unit.ApplyTurretAngles(true);
    return true;
}

void GameServices::SetUnitHealth(int nUnit, int nValue) {
    CPhysicUnit* pUnit = Unit(nUnit);
    if (pUnit == nullptr) return;
    pUnit->HitPoints = static_cast<float>(nValue);
    // 300 points of 400 give 0.75. A maximum of zero or less gives 0 instead of a division by
    // zero.
    pUnit->Health = pUnit->MaxHitPoints > 0.0f ? pUnit->HitPoints / pUnit->MaxHitPoints : 0.0f;
}
