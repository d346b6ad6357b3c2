/*
 * Fires a ray from the eye through the global scene tree and leaves the named kind of decal where
 * it lands, then ages and draws the decals. Build makes the decal manager and publishes it through
 * a global pointer, and Release withdraws it. Without a manager Shoot returns false and Draw does
 * nothing.
 */
#include "tools/kvdemo/DemoDecalShow.h"

#include <kv/d3d8/D3D8.h>

#include "Collision/scene/SceneHirerachyTree.h"
#include "Collision/scene/SceneItem.h"
#include "engine/math/Frustum.h"
#include "engine/renderer/Renderer.h"
#include "game/leveldata/LevelDrawables.h"
#include "render/effects/DecalManager.h"


namespace {

constexpr float kDemoShotReach = 4000.0f;
constexpr float kDemoSprayBack = 30.0f;  // the spray starts this far before the hit, towards the eye

}  // namespace

CDemoDecalShow::CDemoDecalShow() = default;

CDemoDecalShow::~CDemoDecalShow() {
    Release();
}

// These must match the strings Shoot compares; it returns false for a name it doesn't know.
std::vector<std::string> CDemoDecalShow::Names() {
    return {"hole", "scorch", "spray"};
}

void CDemoDecalShow::Build(CRenderer* pRenderer, CTextureManager* pTextures) {
    m_pDecals = std::make_unique<CDecalManager>();
    (void)m_pDecals->LoadTextures(pRenderer, pTextures);
    g_pDecalManager = m_pDecals.get();
}

void CDemoDecalShow::Release() {
    // Clears the global only if it still points at this manager, and does so before the manager is
    // destroyed, so it is never left dangling.
    if (g_pDecalManager == m_pDecals.get()) g_pDecalManager = nullptr;
    m_pDecals.reset();
}

void CDemoDecalShow::OnLostDevice() {
    // Direct3D 8 needs default-pool resources released before a device reset; OnResetDevice is the
    // other half of the pair.
    if (m_pDecals) (void)m_pDecals->InvalidateDeviceObjects(nullptr);
}

void CDemoDecalShow::OnResetDevice(CRenderer* pRenderer) {
    if (m_pDecals) (void)m_pDecals->RestoreDeviceObjects(pRenderer);
}

bool CDemoDecalShow::Shoot(const std::string& strName, const CVector3& vEye, const CVector3& vLook, FILE* pLog) {
    if (!m_pDecals || g_pSceneTree == nullptr) return false;
    // Normalized so that the reach and the spray's step back are true distances whatever the
    // length of vLook.
    const CVector3 vDirection = vLook.Normalize();
    CSceneHirerachyTree& tree = *g_pSceneTree;
    tree.RayTrace(vEye, vEye.Add(vDirection.Scale(kDemoShotReach)), CSceneHirerachyTree::kRayTriangle);
    const CSceneItem* pItem = tree.m_pHitItem;
    // Only standard meshes and terrain cells take decals, which is why the log line can call
    // whatever isn't terrain the crate.
    if (!tree.m_bHit || pItem == nullptr ||
        (pItem->kind != CSceneItem::kKindStandardMesh && pItem->kind != CSceneItem::kKindTerrainCell))
        return false;
    // A copy, since the tree holds only its latest trace result.
    const CVector3 vHit = tree.m_vHitPoint;
    int nResult = 0;
    if (strName == "hole") {
        nResult = m_pDecals->AddSurfaceDecal(vHit, tree.m_vHitNormal, tree.m_nTriangleId, pItem,
                                             CDecalManager::kBulletHoleBase, tree.m_nSurfaceCode, 1.0f);
    } else if (strName == "scorch") {
        nResult = m_pDecals->AddSurfaceDecal(vHit, tree.m_vHitNormal, tree.m_nTriangleId, pItem,
                                             CDecalManager::kScorchBase, tree.m_nSurfaceCode, 1.0f);
    } else if (strName == "spray") {
        // The spray call's success is read from the decal count: 5 before and 8 after counts as
        // placed, 5 and 5 as a miss.
        const std::size_t nBefore = m_pDecals->Decals().size();
        // With a hit at z = 100 and a view along +z, the spray starts at z = 70 and travels on
        // towards the surface.
        SprayBloodDecals(vHit.Subtract(vDirection.Scale(kDemoSprayBack)), vDirection, 100.0f, 8, 3, 2);
        nResult = m_pDecals->Decals().size() > nBefore ? 1 : 0;
    } else {
        return false;
    }
    if (nResult != 1) return false;
    std::fprintf(pLog, "kvdemo: %s at %.0f %.0f %.0f on the %s\n", strName.c_str(), vHit.x, vHit.y, vHit.z,
                 pItem->kind == CSceneItem::kKindTerrainCell ? "ground" : "crate");
    return true;
}

void CDemoDecalShow::Step(const CFrustum& frustum, float fFrameTime) {
    // The tree is tested against the current view before the decals update, and also when there is
    // no manager.
    if (g_pSceneTree != nullptr) g_pSceneTree->FrustumTest(frustum.planes);
    if (m_pDecals) (void)m_pDecals->Update(fFrameTime);
}

void CDemoDecalShow::Draw(CRenderer& renderer) {
    if (!m_pDecals) return;
    // No culling, as the frame's static-object pass leaves it for the decal pass: the faces of the
    // ground and of the meshes turn different ways.
    (void)renderer.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    (void)m_pDecals->Render(&renderer);
}
