#pragma once
// Segment queries over the dynamic objects: the unit the player looks at, and a segment cut at
// the first soldier, unit or level geometry it meets. Units are tested exactly against the
// collision trees of their part meshes after a bounding-box test. Main thread only.
#include <cstdint>

class CPhysicUnit;
class CVector3;

namespace Physic {

// The unit hit by the 100-unit view ray from the camera's target (the player's own unit and
// explosions, ragdolls and fragments left out): the last one hit in list order; -1 when none, or
// without a world or camera.
std::int32_t FindUnitInSight();
// Cuts from..to at soldiers (not the local one), units (not the ridden one, no transient ones)
// and then the level: 0 level geometry was hit, 1 a unit, 2 a soldier, -1 nothing or no level
// loaded (the outputs are then untouched). *pOutPoint receives the end of the cut segment;
// *pnOutSoldier and *pnOutUnit the soldier slot and unit index that cut it, -1 when none.
std::int16_t TraceSegment(const CVector3* pFrom, const CVector3* pTo, CVector3* pOutPoint,
                          std::int32_t* pnOutSoldier, std::int32_t* pnOutUnit);
// TraceSegment with pSkipUnit (null: none) left out in place of the ridden unit.
std::int16_t TraceSegmentPast(const CVector3* pFrom, const CVector3* pTo, CVector3* pOutPoint,
                              std::int32_t* pnOutSoldier, std::int32_t* pnOutUnit, const CPhysicUnit* pSkipUnit);

}  // namespace Physic
