#pragma once
// The game-wide managers that outlive maps (shots, placed explosives, attenuation lights, decals,
// ammunition), the three flag prefabs, the HUD textures, the lobby's vertical menu regions and the
// list of maps. Created once the common game data load, released at exit. Main thread, apart from
// CreateGameManagers, which the engine-data load runs on the loading thread.
#include "engine/math/Rectangle.h"
#include "engine/services/GameGlobals.h"  // g_MapList, which BuildMapNameList fills
#include "render/services/PassServices.h"  // the managers' and flags' globals, kFlagPrefabCount

#include <kv/base/Win32Types.h>

#include <cstdint>
#include <string>
#include <vector>

class CBaseTexture;

inline constexpr int kLobbyMenuRegionCount = 7;
inline constexpr int kHudUiTextureCount = 5;
// The texture ids of HudTextures::pUi: the menu background's four tiles, then the menu bar.
inline constexpr const char* kHudUiTextureIds[kHudUiTextureCount] = {"tex23", "tex24", "tex25", "tex26", "tex22"};
inline constexpr int kHudNumberSetCount = 4;  // char_num_sec, num_arrow, arrow_a, arrow_b

// The HUD's textures; each null when its file is missing (the HUD then skips it).
struct HudTextures {
    CBaseTexture* pUi[kHudUiTextureCount] = {};
    CBaseTexture* pLayerDown = nullptr;
    CBaseTexture* pRightMark = nullptr;
    CBaseTexture* pLeftMark = nullptr;
    CBaseTexture* pNumber = nullptr;
    CBaseTexture* pNumberSet[kHudNumberSetCount] = {};
    CBaseTexture* pArrowC = nullptr;
    CBaseTexture* pLockOn = nullptr;
    CBaseTexture* pBomb = nullptr;
};
extern HudTextures g_HudTextures;

// The lobby's seven menu regions (all 0 until CreateGameManagers) and the text area beside them.
extern CRectangle g_LobbyMenuRects[kLobbyMenuRegionCount];
extern CRectangle g_LobbyTextRect;
// The menu region under the pointer, -1 for none.
extern std::int16_t g_nHoveredMenuRegion;

// Creates every manager, loads the flags (read-only) from the StaticMesh folder and the HUD
// textures from the Texture folder, fills the menu regions and returns to the installation root.
// Returns 1.
int CreateGameManagers();
// Device lost and device reset for the attenuation lights, the placed explosives, the decals and
// the shot manager (each when it exists) and the flags' vertex buffers, in this order. Return 1.
int InvalidateGameManagers();
int RestoreGameManagers();
// Deletes every manager and flag that exists and nulls its pointer. Returns 1.
int ReleaseGameManagers();
// Appends the six maps to g_MapList and their names to the training screen's list.
void BuildMapNameList();
// A mouse message's position (x low, y high word of lParam) against the menu regions, only while
// the engine data are loaded and no level is loading or loaded: entering another region plays
// sound 121 of the Effect list once and remembers it; no region forgets the last. Returns 0.
int LobbyMenuHoverTest(WPARAM wParam, LPARAM lParam);
