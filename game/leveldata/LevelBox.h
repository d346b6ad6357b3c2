#pragma once
// The level's extent on the ground and its overview picture, which the radar and the spawn map
// project world points onto. The terrain reader writes the box (it keeps the last level's values
// after a clear); the level texture manager owns the picture, which is null until the loader
// loads it and again after ClearGameData. The main thread reads both once g_bLevelLoaded is set.
#include "engine/math/Vector3.h"

class CBaseTexture;

extern CVector3 g_vMapMin;
extern CVector3 g_vMapMax;
extern CBaseTexture* g_pMinimapTexture;  // "Minimap.dds" of the map's texture folder
