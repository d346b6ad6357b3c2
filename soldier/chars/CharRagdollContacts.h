#pragma once
// The blood decals of a ragdoll's contacts (decal kind 0 above impact 32, 1 above 22, else 2, for
// impacts of at least 10 on level meshes and terrain) and the one impact sound a frame may play.
#include "engine/math/Vector3.h"

class CPhysicUnit;

// What the contacts of one frame asked for besides their decals.
struct RagdollContactEffects {
    int nDecals = 0;        // decals added
    int nImpactSound = -1;  // effect sound 96, 97 or 98 (list 0), or -1 for none
    CVector3 vImpactAt;     // where it plays: the first decal's point
};

// Adds the decals of the ragdoll's last-step contacts. With bGore (the player allows gore) the
// first contact that left blood also asks for an impact sound, drawn with kv_rand; without it no
// number is drawn. Main thread.
[[nodiscard]] RagdollContactEffects AddRagdollContactDecals(const CPhysicUnit& ragdoll, bool bGore);
