#pragma once
// What the render passes draw through owners above them or not yet in the tree. Main thread,
// inside the scene the frame function opened.
class CAttenuationLights;
class CBaseTexture;
class CDecalManager;
class CMatrix4;
class CMuzzleFlash;
class CPrefabMesh;
class CRenderer;
class CShellEjector;
class CShotManager;

inline constexpr int kFlagPrefabCount = 3;

// The game-wide managers (game/world creates them with the engine data and deletes them at
// exit); each null while it does not exist, and a pass whose manager is null draws nothing. The
// shot manager's g_pShotManager stands beside its class (soldier/chars/ShotManager.h).
extern CAttenuationLights* g_pAttenuationLights;
extern CDecalManager* g_pDecalManager;
// The control-point flags by owner team + 1 ("Flag/Flag_0.prf" nobody, "Flag_1.prf" and
// "Flag_2.prf" the two teams); an entry stays null when its file is missing.
extern CPrefabMesh* g_pFlagPrefabs[kFlagPrefabCount];

namespace Render {

// The placed cables and the placed mines, each in its own profile section, while a level is
// loaded and the manager exists. Defined in game/world beside the two managers.
void RenderCable();
void RenderMine();

}  // namespace Render

namespace PassServices {

// CShotManager::Render: the bullet traces and projectiles in flight. 1 when drawn, 0 for a null
// manager or renderer. The soldier code defines it.
int RenderShots(CShotManager* pShots, CRenderer* pRenderer);
// CDecalManager::Render and CAttenuationLights::Render: the triangles drawn.
int RenderDecals(CDecalManager* pDecals, CRenderer* pRenderer);
int RenderAttenuationLights(CAttenuationLights* pLights, CRenderer* pRenderer);

// A soldier's muzzle flash: whether it is showing, its world matrix, and CMuzzleFlash::Render in
// a mode (0 directly, as the first-person view draws it; 1 through its own sprite group) with
// the group flag. Nothing for a null flash (false, 0).
[[nodiscard]] bool IsMuzzleFlashActive(const CMuzzleFlash* pFlash);
void SetMuzzleFlashWorld(CMuzzleFlash* pFlash, const CMatrix4& world);
int RenderMuzzleFlash(CMuzzleFlash* pFlash, CRenderer* pRenderer, int nMode, int nGroup);
// A soldier's shell ejector: the frame its casings are drawn in, and CShellEjector::Render (0
// when there is no casing to draw). Nothing for a null ejector.
void SetShellEjectorFrame(CShellEjector* pEjector, const CMatrix4& frame);
int RenderShellEjector(CShellEjector* pEjector, CRenderer* pRenderer);

}  // namespace PassServices
