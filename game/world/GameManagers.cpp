/*
 * Owns the life of the game-wide managers, from creation through device loss and reset to
 * deletion, and serves the HUD pictures and the lobby menu's hover test. CreateGameManagers fills
 * the globals on the loading thread; GetHudPicture and LobbyMenuHoverTest first check
 * g_bEngineDataLoaded with an acquire load, so they touch those globals only after the handover.
 * Invalidate, restore and release test pointers or delete null harmlessly, so they also work
 * before creation. Loading depends on the current data folder, which the helpers switch as they
 * go.
 */
#include "game/world/GameManagers.h"

#include "engine/file/DataFolders.h"
#include "engine/sound/SoundManager.h"
#include "engine/texture/TextureManager.h"
#include "game/app/GameApp.h"
#include "game/leveldata/LevelFlags.h"
#include "game/loading/LoadingOwners.h"
#include "game/loading/LoadingThread.h"
#include "game/tables/ItemTable.h"
#include "game/world/AmmoInventory.h"
#include "game/world/MineManager.h"
#include "net/services/TrainingMapNames.h"
#include "render/effects/AttenuationLights.h"
#include "render/effects/DecalManager.h"
#include "soldier/chars/ShotManager.h"
#include "render/services/OverlayServices.h"

#include <kv/crt/Stdio.h>

#include <cstdio>

// Null before CreateGameManagers and again after ReleaseGameManagers; the device functions rely on
// that.
CShotManager* g_pShotManager = nullptr;
CDecalManager* g_pDecalManager = nullptr;
CPrefabMesh* g_pFlagPrefabs[kFlagPrefabCount] = {};
HudTextures g_HudTextures;
CRectangle g_LobbyTextRect;
std::int16_t g_nHoveredMenuRegion = -1;
std::vector<MapRecord> g_MapList;
const int g_MapPictureIndex[kMapPictureCount] = {0, 3, 4, 5, 12, 14, 100};

// Maps a picture to its slot in g_HudTextures. Null means either that the data are not handed over
// yet or that the texture is missing, so callers have to check the result.
CBaseTexture* OverlayServices::GetHudPicture(HudPicture picture) {
    // The loading thread fills the pictures; the main thread takes them only once the engine data
    // are handed over (the flag's release store follows the last write), and draws nothing before.
    if (g_bEngineDataLoaded.load(std::memory_order_acquire) == 0) return nullptr;
    const HudTextures& hud = g_HudTextures;
    switch (picture) {
        case HudPicture::Number: return hud.pNumber;
        case HudPicture::ControlMarker: return hud.pArrowC;
        // Slot 0 is the first name in the setNames list of LoadHudTextures; reordering that list
        // changes this picture.
        case HudPicture::ControlLabels: return hud.pNumberSet[0];
        case HudPicture::LockOn: return hud.pLockOn;
        case HudPicture::Bomb: return hud.pBomb;
        case HudPicture::ScreenShotMark: return hud.pLayerDown;
        case HudPicture::LeftMark: return hud.pLeftMark;
        case HudPicture::RightMark: return hud.pRightMark;
        // These five cases follow the order of kHudUiTextureIds: the four tiles first, the bar
        // last. Change both together.
        case HudPicture::MenuTile0: return hud.pUi[0];
        case HudPicture::MenuTile1: return hud.pUi[1];
        case HudPicture::MenuTile2: return hud.pUi[2];
        case HudPicture::MenuTile3: return hud.pUi[3];
        case HudPicture::MenuButtons: return hud.pUi[4];
    }
    return nullptr;
}

namespace {

constexpr int kRootFolder = 0;
constexpr int kTextureFolder = 2;
constexpr int kStaticMeshFolder = 6;
// Pixel edges of the menu column; CreateGameManagers stacks the regions downwards from kMenuTop.
constexpr int kMenuLeft = 40;
constexpr int kMenuRight = 166;
constexpr int kMenuTop = 424;
constexpr int kMenuBandHeight = 37;
constexpr int kEffectList = 0;
constexpr int kHoverSound = 121;

// The name is resolved against the current data folder, so the caller sets that first. Without a
// texture manager the result is null.
CBaseTexture* LoadGeneral(CTextureManager* pTextures, CRenderer* pRenderer, const char* szName) {
    if (pTextures == nullptr) return nullptr;
    return pTextures->GetTexture(pTextures->LoadTexture(pRenderer, szName));
}

void LoadFlags(CRenderer* pRenderer, CTextureManager* pTextures) {
    for (int i = 0; i < kFlagPrefabCount; ++i) {
        // Set again on every pass, because loading the previous flag left the Texture folder
        // current.
        SetCurrentDataFolder(kStaticMeshFolder);
        char szName[64];
        std::snprintf(szName, sizeof szName, "Flag/Flag_%d.prf", i);
        // Read-only: the prefab reader never writes, and the installation may be read-only.
        FILE* pFile = kv_fopen(szName, "rb");
        if (pFile == nullptr) continue;  // the flag stays empty and the flag pass skips it
        // The prefab file is already open, so switching folders does not affect it; the switch
        // lets the prefab's textures be found while it loads.
        SetCurrentDataFolder(kTextureFolder);
        g_pFlagPrefabs[i] = Owners::LoadPrefab(pFile, pRenderer, pTextures);
        std::fclose(pFile);
    }
}

void LoadHudTextures(CRenderer* pRenderer, CTextureManager* pTextures) {
    SetCurrentDataFolder(kTextureFolder);
    HudTextures& hud = g_HudTextures;
    // These go through the UI texture loader by id, unlike the textures below, which the general
    // manager loads by file name.
    for (int i = 0; i < kHudUiTextureCount; ++i) hud.pUi[i] = Owners::LoadUiTexture(pRenderer, kHudUiTextureIds[i]);
    hud.pLayerDown = LoadGeneral(pTextures, pRenderer, "layer_down01_1.dds");
    hud.pRightMark = LoadGeneral(pTextures, pRenderer, "UI/Temp/RightMark.dds");
    hud.pLeftMark = LoadGeneral(pTextures, pRenderer, "UI/Temp/LeftMark.dds");
    hud.pNumber = LoadGeneral(pTextures, pRenderer, "UI/Temp/number.dds");
    const char* const setNames[kHudNumberSetCount] = {"UI/Temp/char_num_sec.dds", "UI/Temp/num_arrow.dds",
                                                      "UI/Temp/arrow_a.dds", "UI/Temp/arrow_b.dds"};
    for (int i = 0; i < kHudNumberSetCount; ++i)
        hud.pNumberSet[i] = LoadGeneral(pTextures, pRenderer, setNames[i]);
    hud.pArrowC = LoadGeneral(pTextures, pRenderer, "UI/Temp/arrow_c.dds");
    hud.pLockOn = LoadGeneral(pTextures, pRenderer, "UI/lockon.dds");
    hud.pBomb = LoadGeneral(pTextures, pRenderer, "t_bomb.dds");
    // Leaves the installation root current for whatever loads next; LoadFlags does not do this
    // itself, so it has to run before this function.
    SetCurrentDataFolder(kRootFolder);
}

}  // namespace

// Call once, or again only after ReleaseGameManagers: the pointers are overwritten without a
// check. Load results are ignored, so a manager stays in place even when its textures fail.
// g_ItemTable must be filled beforehand, since the ammunition inventory is built from it here.
int CreateGameManagers() {
    CRenderer* pRenderer = g_pGameApp;
    CTextureManager* pTextures = Owners::GetGeneralTextureManager();
    g_pShotManager = new CShotManager;
    (void)g_pShotManager->Load(pRenderer, pTextures);
    g_pMineManager = new CMineManager(&g_ItemTable);
    (void)g_pMineManager->Load(pRenderer, pTextures);
    g_pAttenuationLights = new CAttenuationLights;
    (void)g_pAttenuationLights->LoadTextures(pRenderer, pTextures);
    g_pDecalManager = new CDecalManager;
    (void)g_pDecalManager->LoadTextures(pRenderer, pTextures);
    g_pAmmoInventory = new CAmmoInventory;
    (void)g_pAmmoInventory->Build(g_ItemTable);  // -1 without weapons: the inventory stays empty
    LoadFlags(pRenderer, pTextures);
    LoadHudTextures(pRenderer, pTextures);
    for (int i = 0; i < kLobbyMenuRegionCount; ++i) {
        const int nTop = kMenuTop + i * kMenuBandHeight;
        // The edges are inclusive, hence the - 1, which keeps neighbours from sharing a row:
        // region 0 spans 424 to 460, region 1 starts at 461, and region 6 ends at 682.
        g_LobbyMenuRects[i] = CRectangle(kMenuLeft, nTop, kMenuRight, nTop + kMenuBandHeight - 1);
    }
    g_LobbyTextRect = CRectangle(209, 86, 1101, 715);
    return 1;
}

// The null checks let a device loss arrive before the managers exist, and skip flags whose file
// was not found.
int InvalidateGameManagers() {
    if (g_pAttenuationLights != nullptr) (void)g_pAttenuationLights->InvalidateDeviceObjects(g_pGameApp);
    if (g_pMineManager != nullptr) (void)g_pMineManager->InvalidateDeviceObjects();
    if (g_pDecalManager != nullptr) (void)g_pDecalManager->InvalidateDeviceObjects(g_pGameApp);
    if (g_pShotManager != nullptr) (void)g_pShotManager->InvalidateDeviceObjects(g_pGameApp);
    for (CPrefabMesh* pFlag : g_pFlagPrefabs)
        if (pFlag != nullptr) Owners::ReleaseBuffers(pFlag);
    return 1;
}

// Counterpart of InvalidateGameManagers, in the same order; flags get their vertex buffers back
// from the prefabs kept in memory.
int RestoreGameManagers() {
    if (g_pAttenuationLights != nullptr) (void)g_pAttenuationLights->RestoreDeviceObjects(g_pGameApp);
    if (g_pMineManager != nullptr) (void)g_pMineManager->RestoreDeviceObjects(g_pGameApp);
    if (g_pDecalManager != nullptr) (void)g_pDecalManager->RestoreDeviceObjects(g_pGameApp);
    if (g_pShotManager != nullptr) (void)g_pShotManager->RestoreDeviceObjects(g_pGameApp);
    for (CPrefabMesh* pFlag : g_pFlagPrefabs)
        if (pFlag != nullptr) Owners::CreateBuffers(pFlag, g_pGameApp);
    return 1;
}

namespace {
template <typename T>
void DeleteAndForget(T*& p) {
    // Takes the pointer by reference so that the global itself becomes null, not a copy. Deletion
    // goes through Owners::Delete, which is not called for null.
    if (p == nullptr) return;
    Owners::Delete(p);
    p = nullptr;
}
template <typename T>
void DeletePlain(T*& p) {
    // Deleting null does nothing, so no check is needed. T must be a complete type here for its
    // destructor to run.
    delete p;
    p = nullptr;
}
}  // namespace

int ReleaseGameManagers() {
    // The shot manager's own Release comes first, while the other managers still exist. Because
    // the pointers end up null, a second call does nothing.
    if (g_pShotManager != nullptr) g_pShotManager->Release();
    DeletePlain(g_pShotManager);
    DeletePlain(g_pMineManager);
    DeletePlain(g_pAttenuationLights);
    DeletePlain(g_pDecalManager);
    DeletePlain(g_pAmmoInventory);
    for (CPrefabMesh*& pFlag : g_pFlagPrefabs) DeleteAndForget(pFlag);
    return 1;
}

void BuildMapNameList() {
    // The records are local, so the name pointers handed to AddTrainingMapName are valid only
    // until this function returns. Both lists receive the maps in the same order, and a second
    // call would append them again.
    const MapRecord maps[] = {{0, "Montana", 24}, {1, "Havana", 24}, {2, "Ohara", 24},
                              {0, "Ravello", 16}, {3, "MARIEN", 8},  {3, "Velruf", 8}};
    for (const MapRecord& map : maps) {
        g_MapList.push_back(map);
        LobbyScreens::AddTrainingMapName(map.strName.c_str());
    }
}

int LobbyMenuHoverTest(WPARAM, LPARAM lParam) {
    // While this returns early, g_nHoveredMenuRegion keeps its last value.
    if (g_bEngineDataLoaded.load(std::memory_order_acquire) == 0 ||
        g_bLevelLoading.load(std::memory_order_acquire) != 0 ||
        g_bLevelLoaded.load(std::memory_order_acquire) != 0)
        return 0;
    // The 16-bit cast keeps the sign: a pointer just left of the window arrives as 0xFFFF and
    // becomes -1, not 65535.
    const int x = static_cast<std::int16_t>(LOWORD(static_cast<DWORD>(lParam)));
    const int y = static_cast<std::int16_t>(HIWORD(static_cast<DWORD>(lParam)));
    for (int i = 0; i < kLobbyMenuRegionCount; ++i) {
        const CRectangle& r = g_LobbyMenuRects[i];
        // An all-zero rectangle would otherwise match the point (0, 0), since the edges count as
        // inside.
        if (r.right <= r.left) continue;  // not filled yet
        if (x < r.left || x > r.right || y < r.top || y > r.bottom) continue;
        // Compared before the new index is stored: moving from region 2 to 3 plays the sound,
        // moving within 3 does not.
        if (i != g_nHoveredMenuRegion) (void)PlaySound2D(kEffectList, kHoverSound, false);
        g_nHoveredMenuRegion = static_cast<std::int16_t>(i);
        return 0;
    }
    // Forgetting the region means that coming back to the same one plays the sound again.
    g_nHoveredMenuRegion = -1;
    return 0;
}
