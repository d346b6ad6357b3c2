#pragma once
// The soldiers' character meshes, per side (0, 1): the third-person mesh with its motions and the
// first-person arms, and the texture manager of their textures. The engine-data loader makes them
// on the loading thread before the first map (the main thread reads them only after
// g_bEngineDataLoaded is set); CharData::Release deletes them at exit.
class CCharMesh;
class CTextureManager;

extern CCharMesh* g_pThirdPersonMesh[2];
extern CCharMesh* g_pFirstPersonMesh[2];
extern CTextureManager* g_pCharTextureManager;
// The index of the bone "Bip01_Head" in the third-person mesh; -1 until the loader finds it.
extern int g_nHeadBone;

// Deletes the meshes of both sides and their texture manager (all null after) and sets g_nHeadBone
// back to -1. Main thread, with the loading thread ended (or on it, when its own load fails).
void FreeCharMeshes();
