// The pose of a soldier seated on a unit: a passenger sits in the middle of its rider motions, a
// driver leans with the unit's speed, direction and steering, a gunner follows its turret's yaw
// and pitch. Main thread.
#include "physics/records/RideSeatInfo.h"
#include "physics/unit/PhysicUnit.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/CharUpdateSteps.h"

namespace {

constexpr float kStillSpeed = 2.0f;
constexpr int kMovingBackward = 2;

// The driver's lean: 0 at rest, -1 while the unit drives backwards, else 1.
float DriveValue(const CPhysicUnit& unit) {
    if (!(unit.GetSpeed() > kStillSpeed)) return 0.0f;
    if (unit.GetMoveDirection() == kMovingBackward && !unit.Parts.empty() && unit.Throttle < 0.0f) return -1.0f;
    return 1.0f;
}

}  // namespace

bool char_update::RidesAlive(const CChar& c) {
    return c.m_nStance == CChar::kStanceRiding && c.m_nMove != CChar::kMoveDead && c.m_pRideUnit != nullptr;
}

void char_update::PoseRider(CChar& c, float dt) {
    const int nEntry = c.GetRiderMotionEntry();
    if (nEntry < 0) return;
    CPhysicUnit& unit = *c.m_pRideUnit;
    const int nSeat = c.m_nRideSeat;
    const CRideSeatInfo* pSeat = unit.GetRideSeat(nSeat);
    if (pSeat == nullptr) return;
    // A turret seat: its weapon body turns about a joint.
    float fYawLow = 0.0f, fYawHigh = 0.0f;
    if (unit.GetSeatYawRange(&fYawLow, &fYawHigh, nSeat)) {
        float fPitchLow = 0.0f, fPitchHigh = 0.0f;
        (void)unit.GetSeatPitchRange(&fPitchLow, &fPitchHigh, nSeat);
        (void)c.BlendMoveAnimation(nEntry, unit.GetSeatTurretYaw(nSeat), unit.GetSeatTurretPitch(nSeat), fYawLow,
                                   fYawHigh, fPitchLow, fPitchHigh);
        return;
    }
    int nFlags = 0;
    (void)c.AdvanceAnimation(dt, &nFlags);
    if (pSeat->m_nControlsVehicle == 0)
        (void)c.PlayAnimationRange(nEntry, 0.0f, 0.0f, 2.0f, -2.0f, 0.1f);
    else
        (void)c.PlayAnimationRange(nEntry, DriveValue(unit), unit.Steer, 0.1f, -0.1f, 0.1f);
}
