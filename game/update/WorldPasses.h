#pragma once
// The world passes' own state: the occluder frustums of this frame, the crosshair spread and the
// lock-on of guided weapons. Main thread only.
#include <vector>

#include "engine/math/Frustum.h"
#include "engine/math/Vector3.h"
#include "soldier/services/LocalControlValues.h"

class CChar;

// The occluder frustums the occlusion pass built this frame, nearest first (also handed to the
// scene tree); what lies fully inside one of them is hidden.
extern std::vector<CFrustum> g_OccluderFrustums;

// The crosshair gap, the crosshair flag and the lock-on state are defined by this pass and
// declared with the other local control values.

// The index of the physics unit nearest to the screen centre among those that are not the local
// player's own ride nor an explosion, fragment or ragdoll: with bSegment the unit's box must be
// crossed by the segment, otherwise its centre must lie in the camera frustum; a unit behind
// scene geometry (traced from vStart to vEnd) is skipped. -1 when none.
int PickUnitOnScreen(const CVector3& vStart, const CVector3& vEnd, bool bSegment);
// Warns every rider of the unit that it is locked on: game event 200 with the mode, 5 for a
// seat weapon or 3 for a hand weapon, the weapon's item number and the position.
void SendLockOnWarning(int nUnit, int nMode, const char* szWeaponCode, const CVector3& vPosition);
