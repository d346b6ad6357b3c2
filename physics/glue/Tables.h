#pragma once
// The per-unit tables the physics glue shares, indexed by a unit's position in the world's unit
// list, and the small unit queries that the glue, the network, the soldiers and the HUD ask.
//
// The world refuses a unit past CPhysicWorld::kMaxUnits, so no index reaches the end of a table.
// Main thread only.
#include <cstdint>
#include <vector>

#include "engine/math/Vector3.h"
#include "physics/world/PhysicWorld.h"

class CPhysicUnit;

inline constexpr int kUnitTableSize = CPhysicWorld::kMaxUnits;

// Light colours of unit i for this frame (RGB), written by the frame update; zero at start.
extern CVector3 g_UnitAmbientColour[kUnitTableSize];
// The sun's colour on unit i, the shadowed value when the unit stands in the sun's shadow.
extern CVector3 g_UnitDiffuseColour[kUnitTableSize];
// 1 when unit i passed this frame's view test; 0 when culled, occluded or not yet tested.
extern std::int16_t g_UnitVisible[kUnitTableSize];
// One byte per unit, appended by the physics loader as each unit is created: 1 means this client
// reports the unit's collision damage.
extern std::vector<std::uint8_t> g_UnitSyncOwner;
// Simulated time (seconds) carried from one frame to the next.
extern float g_fPhysicTimeAccumulator;

// True for aeroplanes and helicopters; false for null.
[[nodiscard]] bool IsAircraftUnit(const CPhysicUnit* pUnit);

namespace Physic {

// With a session, the unit the local soldier rides (null on foot or without a local soldier);
// without one, g_pLocalRideUnit.
[[nodiscard]] CPhysicUnit* GetLocalPlayerUnit();
// True when the body's local X axis (the up axis of a vehicle body) points below the horizontal
// plane, that is when the body is tilted past 90 degrees. False for null; a unit without a body
// part uses the identity orientation.
[[nodiscard]] bool IsUnitOverturned(const CPhysicUnit* pUnit);
// The drive value: Throttle for cars, tanks, helicopters and motorcycles; the first engine
// record's value for aeroplanes and boats (0 without one); 0 for other kinds and null.
[[nodiscard]] float GetUnitThrottle(const CPhysicUnit* pUnit);
// *pOut = |drive value| / the larger of its two limits (0 when that is 0). False, with *pOut 0,
// for null, kinds without a drive (void, explosion, fixed, fragment, ragdoll) and aeroplanes or
// boats without an engine record.
[[nodiscard]] bool GetUnitThrottleRatio(const CPhysicUnit* pUnit, float* pOut);
// The first engine record's value and its two limits; false when the unit has no info block or
// its engine list is empty.
[[nodiscard]] bool GetFirstEngine(const CPhysicUnit* pUnit, float* pValue, float* pLimit0, float* pLimit1);
// The unit's position in the world's unit list; -1 when it is not there (or there is no world).
[[nodiscard]] int GetUnitIndex(const CPhysicUnit* pUnit);

}  // namespace Physic
