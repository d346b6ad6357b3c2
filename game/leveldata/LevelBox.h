#pragma once
// The loaded level's box and its overview picture, which the battle display's radar and map lay
// the level onto. The terrain reader writes them on the loading thread (game/world defines them);
// the main thread reads them once g_bLevelLoaded is set.
#include "engine/math/Vector3.h"

class CBaseTexture;

// The level's minimum and maximum corners; they keep the last level's values after a clear.
extern CVector3 g_vMapMin;
extern CVector3 g_vMapMax;
// "Minimap.dds" of the map's texture folder; null between levels. The level texture manager owns it.
extern CBaseTexture* g_pMinimapTexture;
