/*
 * Defines the level's ground box, zero-sized at start, and its picture pointer.
 */
#include "game/leveldata/LevelBox.h"

CVector3 g_vMapMin(0.0f, 0.0f, 0.0f);
CVector3 g_vMapMax(0.0f, 0.0f, 0.0f);
CBaseTexture* g_pMinimapTexture = nullptr;
