#pragma once
// What several unit kinds share: the forwards to the base unit's build, joint set-up and model
// drawing, the control and step that only an active unit runs, and the drive and steering ramp of
// the ground kinds. Free functions on the base, so each kind picks the ones it uses.
#include "physics/records/UnitControlInput.h"
#include "physics/unit/PhysicUnit.h"

class CRenderer;

// The base build (parts, bodies, geoms, joints, models). False when the unit is not loaded.
bool CreateKindParts(CPhysicUnit& unit);
// The base joint set-up.
bool SetupKindJoints(CPhysicUnit& unit);
// The base part-model drawing; the triangle count.
int RenderKindModels(CPhysicUnit& unit, CRenderer* pRenderer, int nPass);
// The base control, only while the unit is active (an asleep unit ignores its rider). False when
// it did not run.
bool ApplyControlWhileActive(CPhysicUnit& unit, const UnitControlInput& input);
// The base step work, only while the unit is active.
bool StepDynamicsWhileActive(CPhysicUnit& unit);

// Whether the local player sits in a seat of the unit whose rider drives it.
[[nodiscard]] bool IsDrivenLocally(const CPhysicUnit& unit);
// v moved towards 0 by fStep when its size exceeds fThreshold, else 0.
[[nodiscard]] float ReturnTowardsZero(float v, float fThreshold, float fStep);
// v held within [fLow, fHigh]; fHigh wins when the two cross (tuning values may be negative).
[[nodiscard]] float ClampValue(float v, float fLow, float fHigh);

// How a kind's steering behaves without A or D in the driver's hands.
enum class ESteerReturn {
    ByReturnStep,       // returns by the return step while its size exceeds that step
    SnapWithinRateStep  // returns by the return step while its size exceeds the steering step
};

// The drive and steering ramps of the ground kinds, with dt the world's frame time and the rates
// of the info block per second. Driven locally: W raises the drive value (from a reverse value it
// first drops to 0), S lowers it (from a forward value it first drops to 0), neither returns it
// to 0; A raises and D lowers the steering value, neither returns it; the drive value is held
// within [-maximum reverse, maximum forward] and the steering value within +-fSteerLimit. Not
// driven locally, both values return to 0, unless a received state is being blended in. Needs
// the info block; does nothing without it.
void RampDriveAndSteer(CPhysicUnit& unit, const UnitControlInput& input, float fSteerLimit,
                       ESteerReturn steerReturn);
