#pragma once
// The blood decals of a ragdoll's contacts (decal kind 0 above impact 32, 1 above 22, else 2, for
// impacts of at least 10 on level meshes and terrain). The number added.
class CPhysicUnit;

int AddRagdollContactDecals(const CPhysicUnit& ragdoll);
