// The mirrored view and the states around a target's scene, shared by the water's and the rain's
// targets.
#include "render/passes/TargetScene.h"

#include <kv/d3d8/D3D8.h>

#include "Collision/scene/SceneHirerachyTree.h"
#include "engine/math/Frustum.h"
#include "engine/services/GameGlobals.h"
#include "game/leveldata/LevelDrawables.h"
#include "game/leveldata/LevelFlags.h"
#include "render/passes/RenderPasses.h"

namespace RenderPass {

// Brackets a scene drawn into a texture with the states it needs. A caller puts its surfaces in
// place with TargetSwap::Begin, optionally mirrors the view, draws between BeginTargetScene and
// EndTargetScene, then calls EndMirroredView, which also ends the swap. The view, the mirror flag
// and the frustum are shared renderer state, so each begin needs its end. The caller holds the
// kept view in between.
CMatrix4 BeginMirroredView(CRenderer& r, float h) {
    const CMatrix4 keptView = r.m_matView;
    CMatrix4 mirror = CMatrix4::Identity();
    // With row vectors this gives y' = 2h - y: for h = 10, a point at y = 14 lands at y = 6.
    mirror.m[1][1] = -1.0f;
    mirror.m[3][1] = 2.0f * h;
    const CMatrix4 mirroredView = mirror.Multiply(keptView);
    // Built before the scene tree's query, which reads the frustum's planes.
    g_Frustum.Build(mirroredView, r.m_matProj);
    Update::UpdateOcclusion();
    if (g_pSceneTree != nullptr) g_pSceneTree->FrustumTest(g_Frustum.planes);
    // A point stays when y - h >= 0, so what lies below the height is cut from the mirrored
    // picture.
    const float plane[4] = {0.0f, 1.0f, 0.0f, -h};
    (void)r.SetClipPlane(0, plane);
    (void)r.SetRenderState(D3DRS_CLIPPLANEENABLE, 1);
    r.m_bMirror = true;
    r.m_matView = mirroredView;
    (void)r.SetTransform(D3DTS_VIEW, &mirroredView);
    const CMatrix4 identity = CMatrix4::Identity();
    (void)r.SetTransform(D3DTS_WORLD, &identity);
    return keptView;
}

void EndMirroredView(CRenderer& r, const CMatrix4& keptView, TargetSwap& swap) {
    r.m_bMirror = false;
    swap.End(r);
    r.m_matView = keptView;
    (void)r.SetTransform(D3DTS_VIEW, &keptView);
    g_Frustum.Build(keptView, r.m_matProj);
    (void)r.SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
}

// Nothing is saved here. EndTargetScene writes fixed values instead of restoring earlier ones, and
// it must be given the same nStages.
void BeginTargetScene(CRenderer& r, std::uint32_t nStages) {
    g_bMainScenePass = 0;
    SetOpaqueBlendStates(r);
    (void)r.SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    (void)r.SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    for (DWORD s = 0; s < nStages; ++s) {
        (void)r.SetTextureStageState(s, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        (void)r.SetTextureStageState(s, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
        (void)r.SetTextureStageState(s, D3DTSS_MIPFILTER, D3DTEXF_POINT);
        (void)r.SetTextureStageState(s, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
        (void)r.SetTextureStageState(s, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
    }
    (void)r.SetRenderState(D3DRS_TEXTUREFACTOR, PackOpaqueColour(g_vGlobalAmbient.x, g_vGlobalAmbient.y, g_vGlobalAmbient.z));
}

void EndTargetScene(CRenderer& r, std::uint32_t nStages) {
    (void)r.SetRenderState(D3DRS_LIGHTING, FALSE);
    const CMatrix4 identity = CMatrix4::Identity();
    (void)r.SetTransform(D3DTS_WORLD, &identity);
    for (DWORD s = 0; s < nStages; ++s) {
        (void)r.SetTextureStageState(s, D3DTSS_TEXCOORDINDEX, s);
        (void)r.SetTextureStageState(s, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
        SetModulateStage(r, s);
    }
    (void)r.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    (void)r.SetRenderState(D3DRS_FOGENABLE, FALSE);
    (void)r.SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    (void)r.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    (void)r.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // Set to 1 whatever it was before, so these scenes cannot be nested.
    g_bMainScenePass = 1;
}

}  // namespace RenderPass
