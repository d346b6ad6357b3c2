#pragma once
// The steps of CChar::Update, one concern per file: the lean (CharLean.cpp), the reactions to the
// motion events (CharMotionEvents.cpp), the lighting, dynamic lights and detail level
// (CharLighting.cpp) and the rider pose (CharRiderPose.cpp). Main thread only.
#include "engine/math/Vector3.h"

class CChar;

namespace char_update {

// Animation event bits of CChar::AdvanceAnimation.
inline constexpr int kLowerEnd = 0x08;
inline constexpr int kUpperEnd = 0x10;
inline constexpr int kLowerEvent = 0x200;
inline constexpr int kUpperEvent = 0x400;

// The lean keys E and Q of the local soldier, with the 20-unit side ray, over dt seconds.
void Lean(CChar& soldier, float dt);
// The move-state and action-state reactions to the frame's event flags; nShots is the upper-body
// event count that the fire event hands on.
void ReactToMotionEvents(CChar& soldier, int nSlot, int nFlags, int nShots);

// The point the soldier is lit and culled at.
[[nodiscard]] CVector3 LightSamplePoint(const CChar& soldier);
// The visibility test of a remote soldier in third-person view; false ends the soldier's update.
[[nodiscard]] bool TestVisibility(CChar& soldier, int nSlot, const CVector3& p);
// Level lighting, the dynamic-light list and the detail level at the sample point.
void LightSoldier(CChar& soldier, const CVector3& p);
void UpdateDynamicLights(CChar& soldier, const CVector3& p, float dt);
void ChooseDetailLevel(CChar& soldier, const CVector3& p);
// The detail level for a signed distance d beyond the near plane at WorldDetail nWorldDetail and
// the view's zoom factor.
[[nodiscard]] int DetailLevelFor(float d, int nWorldDetail, float fZoom);

// Whether the soldier rides a unit alive: it then takes the rider pose instead of its motions.
[[nodiscard]] bool RidesAlive(const CChar& soldier);
// The rider pose of its seat; nothing for a unit that no vehicle item names or a seat it lacks.
void PoseRider(CChar& soldier, float dt);

}  // namespace char_update
