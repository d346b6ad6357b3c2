// Releasing a level: the loader is stopped and waited for first, then every level object goes in
// a fixed order (the models before the objects placed from them, so no placed object's destructor
// may use its model), and the round values of the other owners are reset.
#include "engine/renderer/DisplaySettings.h"
#include "engine/services/GameData.h"
#include "engine/sound/SoundManager.h"
#include "engine/texture/TextureManager.h"
#include "game/app/GameApp.h"
#include "game/leveldata/FrameFlags.h"
#include "game/leveldata/LevelData.h"
#include "game/leveldata/SpriteVertex.h"
#include "game/loading/LoadingOwners.h"
#include "game/loading/LoadingScreen.h"
#include "game/loading/LoadingThread.h"
#include "game/services/GameRenderer.h"
#include "game/world/CableManager.h"
#include "game/world/LevelContainers.h"
#include "game/world/LevelTextures.h"
#include "game/world/MineManager.h"
#include "models/deco/Decoration.h"
#include "models/renderstate/SharedRenderStates.h"
#include "models/static/StaticObjectRenderer.h"
#include "models/terrain/Terrain.h"
#include "physics/world/PhysicWorld.h"
#include "render/effects/DamageEffect.h"
#include "render/effects/DecalManager.h"
#include "render/effects/Effects.h"
#include "render/passes/Flare.h"
#include "render/water/RainObjects.h"
#include "render/water/Water.h"
#include "screens/ingame/HudWnd.h"
#include "soldier/chars/ShotManager.h"
#include "soldier/services/LocalControlValues.h"

#include <kv/win32/Display.h>
#include <kv/win32/Window.h>

namespace {

// Deletes a level object through its owner's operation and forgets it; null is skipped.
template <typename T>
void DeleteAbsent(T*& p) {
    if (p == nullptr) return;
    Owners::Delete(p);
    p = nullptr;
}

template <typename T>
void DeletePlain(T*& p) {
    delete p;
    p = nullptr;
}

void ReleaseTerrain(CTerrain*& p) {
    if (p == nullptr) return;
    p->Release();
    DeletePlain(p);
}

// Empties a container from its last element to its first, releasing each with fnRelease before
// it is removed.
template <typename T, typename F>
void EmptyFromLast(std::vector<T*>& items, F fnRelease) {
    while (!items.empty()) {
        T* p = items.back();
        if (p != nullptr) fnRelease(p);
        items.pop_back();
    }
}

void ReleaseLevelPointers() {
    DeletePlain(g_pTextureManager);
    ReleaseTerrain(g_pTerrain);
    for (CTerrain*& pLink : g_pTerrainLinks) ReleaseTerrain(pLink);
    DeleteAbsent(g_pSkyBoxMesh);
    DeleteAbsent(g_pSkyBox);
    DeleteAbsent(g_pSceneTree);
    DeletePlain(g_pCableManager);
}

void EmptyContainers() {
    const auto plain = [](auto* p) { delete p; };
    const auto absent = [](auto* p) { Owners::Delete(p); };
    EmptyFromLast(g_Occlusions, plain);
    g_VisibleOccluders.clear();
    EmptyFromLast(g_Lights, plain);
    EmptyFromLast(g_Decorations, [](CDecoration* p) {
        p->Release();
        delete p;
    });
    EmptyFromLast(g_StandardMeshes, absent);
    EmptyFromLast(g_StandardMeshObjects, absent);
    EmptyFromLast(g_TreeMeshes, absent);
    EmptyFromLast(g_TreeMeshObjects, absent);
    EmptyFromLast(LevelData::ControlPoints, plain);
    EmptyFromLast(g_ControlPointDefaults, plain);
    EmptyFromLast(g_PlayerSpawns, plain);
    EmptyFromLast(g_ObjectSpawns, plain);
}

// Back to the lobby's mode, which its screens are laid out on: the mode chosen in the options is
// the rounds' (the loading screen switches to it), and a smaller one would leave the lobby's
// controls out of the window with no way back to the options.
void SwitchDisplayBack() {
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
    mode.dmPelsWidth = static_cast<DWORD>(g_LobbyDisplaySettings.m_nWidth);
    mode.dmPelsHeight = static_cast<DWORD>(g_LobbyDisplaySettings.m_nHeight);
    mode.dmBitsPerPel = static_cast<DWORD>(g_LobbyDisplaySettings.m_nColorBit);
    // A desktop whose usable area is smaller than the lobby's mode refuses it; the lobby's screens
    // have no other layout, so its window takes that size all the same (a lobby mode never set,
    // of no size, leaves the window as it is).
    if (ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL && mode.dmPelsWidth > 0 &&
        mode.dmPelsHeight > 0 && g_pGameApp != nullptr && g_pGameApp->m_hWnd != nullptr)
        (void)SetWindowPos(g_pGameApp->m_hWnd, nullptr, 0, 0, g_LobbyDisplaySettings.m_nWidth,
                           g_LobbyDisplaySettings.m_nHeight, SWP_NOMOVE | SWP_NOZORDER);
    if (g_pGameApp != nullptr) (void)g_pGameApp->ApplyDisplaySettings(&g_LobbyDisplaySettings);
}

}  // namespace

void ClearGameData() {
    // A loader still filling the containers would be left holding freed objects.
    StopLoadingThread();

    // The screen feedback of the level that goes ends with it. Left running (a fade, the bands or
    // the intro of a round cut short) it would play on over the next map's loading and end there,
    // telling the room the intro is over before the soldier is in: the room then opens the respawn
    // screens over a soldier who is already standing.
    for (int nKind = 0; nKind < DAMAGEEFFECT_KINDS; ++nKind) g_DamageEffect.Stop(nKind);
    g_DamageEffect.MarkReset();
    g_bLevelLoaded.store(0, std::memory_order_release);
    g_bPostProcessAvailable = 0;
    if (g_pSoundManager != nullptr) g_pSoundManager->StopAll();  // frees every emitter, the beeps too

    ReleaseLevelPointers();
    EmptyContainers();
    // The placed objects' and the terrain's collision meshes went above: the world's end closes
    // the rigid-body library, which no geom may outlive.
    DeletePlain(g_pPhysicWorld);

    if (g_pStaticObjectRenderer != nullptr) g_pStaticObjectRenderer->Release();
    DeletePlain(g_pStaticObjectRenderer);
    delete[] g_LightGlowVertices;
    g_LightGlowVertices = nullptr;
    EmptyFromLast(g_BombSites, [](BombSite* p) {
        p->pBeep = nullptr;  // gone with the sound stop above: never freed twice
        delete p;
    });

    g_nBombTime = kBombTimeSeconds;
    for (CBaseTexture*& pImage : g_pLoadingImages) pImage = nullptr;
    // The level's shared textures went with its texture manager.
    for (CBaseTexture** pp :
         {&g_pMapNameTexture, &g_pOmniGlowTexture, &g_pSpotGlowTexture, &g_pScopeTexture,
          &g_pStingerScopeTexture, &g_pPanzerScopeTexture, &g_pRpgScopeTexture, &g_pMinimapTexture})
        *pp = nullptr;
    // The guided weapons' lock-on: a lock held on the last level's units would otherwise carry
    // into the next level's first shot.
    g_nLockOnTarget = -1;
    g_fLockOnMeter = 0.0f;
    g_bLockedOn = false;
    g_nLockOnReported = -1;
    g_HudWnd.ResetRoundValues();
    Owners::DisableOptionControls();
    ReleaseWater(GetGameRenderer());
    (void)ReleaseRain();
    (void)ReleaseFlare();
    EmptyFromLast(g_Ladders, [](LadderInfo* p) { delete p; });
    if (g_pMineManager != nullptr) g_pMineManager->Clear();
    // The decals point at the surfaces of the scene tree that went above.
    if (g_pDecalManager != nullptr) g_pDecalManager->RemoveAll();
    // The shots of the last level go with it: their trails are idled below, and a trail handed out
    // again must not be driven by a shot of a level that no longer exists.
    if (g_pShotManager != nullptr) g_pShotManager->Clear();
    Owners::ResetSessionState();
    if (g_pGameApp != nullptr) (void)g_pGameApp->ClearDebugText();
    g_HudWnd.ClearLists();
    Owners::ResetRespawnValues();
    SetEnvironmentMap(nullptr);
    SetSpecularCubeMap(nullptr);
    SwitchDisplayBack();
    ClearEffects();
}
