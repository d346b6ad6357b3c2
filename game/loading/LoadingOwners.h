#pragma once
// Calls the loading screen, the game managers, the level clear and the round reset make into
// other owners: the input method and web page window, lights, prefab
// meshes, the standard and tree meshes, the scene tree, water, rain, flare, effects, HUD, options
// page, physics glue and soldiers.
// The client links the owners' definitions (prefabs, meshes, scene tree, general textures:
// game/world/LevelModelOwners.cpp, GeneralTextures.cpp; the rest beside their owners in game/world
// and game/client); tests link recording stand-ins. Main thread unless a line says otherwise.
#include <cstdio>

class CBaseTexture;
class CRenderer;
class CTextureManager;
class CPrefabMesh;
class CStandardMesh;
class CStandardMeshObject;
class CTreeMesh;
class CTreeMeshObject;
class CSceneHirerachyTree;

// The level name the level loader keeps (the map being loaded); emptied for a new loading screen.
extern char g_szLevelName[];

namespace Owners {

// Input method off; the embedded web page window hidden when shown (CWebBrowserWnd::Hide).
void SwitchImeOff();
void HideWebBrowser();

// A prefab mesh loaded from an open file (CPrefabMesh::Load with the renderer and the texture
// manager; textures relative to the current folder), or null when it does not load. Its vertex
// buffers go with a device loss and come back with the reset.
CPrefabMesh* LoadPrefab(FILE* pFile, CRenderer* pRenderer, CTextureManager* pTextures);
void ReleaseBuffers(CPrefabMesh* p);
void CreateBuffers(CPrefabMesh* p, CRenderer* pRenderer);
void Delete(CPrefabMesh* p);

// Level objects whose classes are not in this tree yet, deleted through their destructors.
void Delete(CStandardMesh* p);
void Delete(CStandardMeshObject* p);
void Delete(CTreeMesh* p);
void Delete(CTreeMeshObject* p);
void Delete(CSceneHirerachyTree* p);

// UI texture by text id through the window manager (GUI::LoadTexture, GUI::GetTexture); null
// when missing.
CBaseTexture* LoadUiTexture(CRenderer* pRenderer, const char* szTextureId);
// The application object's general texture manager, through which the game-wide textures load;
// null before the device objects exist.
CTextureManager* GetGeneralTextureManager();

// The round values of other owners that a level clear resets (the clear marks the screen damage
// effect to reset itself through the effect's own MarkReset; the lock-on and the heads-up
// display's lists and round values it resets itself): the options screen's in-game page
// (COptionDlg::DisableControls); the ridden unit, the post-processing flag and the chosen spawn
// point; the respawn and bomb-message values. (Every pooled effect is cleared by the effect
// manager, ClearEffects.)
void DisableOptionControls();
void ResetSessionState();
void ResetRespawnValues();

// The round reset's parts: scope zoom off, field of view 60 and no own-team control point; every
// unit back to its spawn (Physic::ResetAllUnits); every soldier deleted, the local soldier null and
// 32 empty soldier slots.
void ResetViewForRound();
void ResetAllUnits();
void ResetSoldiers();

}  // namespace Owners
