/*
 * Defines the level's shared texture pointers, which start null and are assigned by
 * LoadLevelTextures during a load.
 */
#include "game/world/LevelTextures.h"

CBaseTexture* g_pMapNameTexture = nullptr;
CBaseTexture* g_pOmniGlowTexture = nullptr;
CBaseTexture* g_pSpotGlowTexture = nullptr;
CBaseTexture* g_pScopeTexture = nullptr;
CBaseTexture* g_pStingerScopeTexture = nullptr;
CBaseTexture* g_pPanzerScopeTexture = nullptr;
CBaseTexture* g_pRpgScopeTexture = nullptr;
