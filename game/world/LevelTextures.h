#pragma once
// The level's shared textures, owned by the level texture manager: null until the level loader
// loads them, reset by ClearGameData when the manager goes. The main thread reads them once
// g_bLevelLoaded is set.
#include "game/leveldata/LevelBox.h"        // the overview picture
#include "game/leveldata/LevelDrawables.h"  // the glow and scope textures

class CBaseTexture;

extern CBaseTexture* g_pMapNameTexture;  // "MapName.dds" of the map's folder
