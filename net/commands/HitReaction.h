#pragma once
// How a soldier staggers when a hit reaches it and how the view shakes when the own soldier dies,
// by the weapon's letters (first letter 'D' a gun, 'E' a vehicle weapon whose ammunition entry
// names the shell). Random parts draw from kv_rand. Main thread only.
#include "engine/math/Vector3.h"

class CChar;
struct ItemData;

// The stagger of a soldier that was hit, pushed along vDirection: an animation, stance, pose and
// knock-back by the weapon's letters, and for guns a view kick of the camera (g_pCamera). The
// ammunition entry (nEntry, nGroup) names the shell of a vehicle weapon. vHitPosition is where the
// hit was registered (the screen effect of second letter 'O' needs it in view). Nothing for a null
// soldier or weapon.
void ApplyHitReaction(CChar* pChar, const CVector3& vDirection, const ItemData* pWeapon, int nEntry,
                      int nGroup, const CVector3& vHitPosition);

// The force that pushes a fresh ragdoll: the impulse scaled by the weapon (for vehicle weapons by
// the ammunition entry's shell), or along the direction from the attacker to the victim lifted a
// little. Any other weapon: the impulse itself.
[[nodiscard]] CVector3 ApplyDeathImpulse(const CVector3& vVictim, const CVector3& vAttacker,
                                         const CVector3& vImpulse, const ItemData* pWeapon, int nEntry,
                                         int nGroup);

// The camera shake of the own soldier's death by the weapon that killed it.
void ShakeCameraByWeapon(const ItemData* pWeapon, int nEntry, int nGroup);
