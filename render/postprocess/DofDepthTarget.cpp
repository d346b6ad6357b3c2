// The scene drawn a second time into the depth target, coloured by the focus lookup at each pixel's
// camera-space depth.
#include <kv/d3d8/D3D8.h>

#include "engine/math/Matrix4.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Resources.h"
#include "game/leveldata/FrameFlags.h"
#include "game/leveldata/LevelFlags.h"
#include "game/services/GameRenderer.h"
#include "render/effects/SpritePack.h"
#include "render/passes/RenderPasses.h"
#include "render/postprocess/DepthOfField.h"
#include "render/postprocess/PostProcess.h"
#include "render/postprocess/PostProcessTargets.h"
#include "render/postprocess/ShaderSupport.h"
#include "render/services/PassServices.h"

namespace PostProcess {

namespace {

constexpr DWORD kDepthLookupStage = 2;
// The stage before it passes the colour and alpha on untouched: a stage without a texture that
// reads one would end the cascade there, and the lookup would never be reached.
constexpr DWORD kDepthPassStage = 1;

// u = camera-space z / the last depth; the other coordinates stay 0.
CMatrix4 DepthToLookupMatrix() {
    CMatrix4 m;
    for (auto& row : m.m)
        for (float& f : row) f = 0.0f;
    m.m[2][0] = 1.0f / g_fDofMaxDepth;
    m.m[3][3] = 1.0f;
    return m;
}

void SetDepthLookupStage(CRenderer& r, CTexture* pLookup) {
    const CMatrix4 toLookup = DepthToLookupMatrix();
    (void)r.SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + kDepthLookupStage), &toLookup);
    (void)r.SetTextureStageState(kDepthLookupStage, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
    (void)r.SetTextureStageState(kDepthLookupStage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3);
    (void)r.SetTextureStageState(kDepthLookupStage, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    (void)r.SetTextureStageState(kDepthLookupStage, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    (void)r.SetTextureStageState(kDepthLookupStage, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    (void)r.SetTextureStageState(kDepthLookupStage, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    (void)r.SetTextureStageState(kDepthLookupStage, D3DTSS_MIPFILTER, D3DTEXF_POINT);
    (void)r.SetTextureStageState(kDepthLookupStage, D3DTSS_COLORARG2, D3DTA_TEXTURE);
    (void)r.SetTextureStageState(kDepthLookupStage, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    (void)r.SetTextureStageState(kDepthLookupStage, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
    (void)r.SetTextureStageState(kDepthLookupStage, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    (void)r.SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    (void)r.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    (void)r.SetTexture(kDepthLookupStage, pLookup);
    (void)r.SetTexture(kDepthPassStage, nullptr);
    (void)r.SetTextureStageState(kDepthPassStage, D3DTSS_COLORARG1, D3DTA_CURRENT);
    (void)r.SetTextureStageState(kDepthPassStage, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    (void)r.SetTextureStageState(kDepthPassStage, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
    (void)r.SetTextureStageState(kDepthPassStage, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
}

void LockDepthStages(CRenderer& r, int nStep) {
    for (DWORD s : {kDepthPassStage, kDepthLookupStage}) {
        r.m_nTextureLock[s] = static_cast<std::int16_t>(r.m_nTextureLock[s] + nStep);
        r.m_nStageStateLock[s] = static_cast<std::int16_t>(r.m_nStageStateLock[s] + nStep);
    }
}

void SetModulateStage(CRenderer& r, DWORD dwStage) {
    (void)r.SetTextureStageState(dwStage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    (void)r.SetTextureStageState(dwStage, D3DTSS_COLORARG2, D3DTA_CURRENT);
    (void)r.SetTextureStageState(dwStage, D3DTSS_COLOROP, D3DTOP_MODULATE);
    (void)r.SetTextureStageState(dwStage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    (void)r.SetTextureStageState(dwStage, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    (void)r.SetTextureStageState(dwStage, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
}

void ResetDepthLookupStage(CRenderer& r) {
    (void)r.SetTexture(kDepthLookupStage, nullptr);
    (void)r.SetTextureStageState(kDepthLookupStage, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    (void)r.SetTextureStageState(kDepthLookupStage, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
    (void)r.SetTextureStageState(kDepthLookupStage, D3DTSS_TEXCOORDINDEX, kDepthLookupStage);
    (void)r.SetTextureStageState(kDepthLookupStage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    SetModulateStage(r, kDepthLookupStage);
    SetModulateStage(r, kDepthPassStage);
    (void)r.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    (void)r.SetRenderState(D3DRS_FOGENABLE, FALSE);
    (void)r.SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    (void)r.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    (void)r.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    (void)r.SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
}

}  // namespace

std::int16_t RenderDepthTarget() {
    if (g_bPostProcessAvailable == 0) return 0;
    CRenderer* pRenderer = GetGameRenderer();
    if (pRenderer == nullptr || g_Targets.pDofDepth == nullptr || g_Targets.pDepth == nullptr) return -1;
    CRenderer& r = *pRenderer;
    if (!post_shader::SetTextureTarget(r, g_Targets.pDofDepth, g_Targets.pDepth)) return -1;
    (void)r.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    SetTargetViewport();

    SetDepthLookupStage(r, g_Targets.pFocusLookup);
    LockDepthStages(r, 1);
    // Not the main scene: the soldiers' once-a-frame steps and name tags stay out of this drawing.
    g_bMainScenePass = 0;
    Render::RenderSky();
    (void)r.SetRenderState(D3DRS_FOGENABLE, FALSE);
    Render::RenderTerrain();
    Render::RenderStaticObject();
    Render::RenderCable();
    Render::RenderPhysic();
    Render::RenderChar();
    Render::RenderCharEffect();
    Render::RenderFirstPersonChar();
    Render::RenderFirstPersonCharEffect();
    (void)r.SetTransform(D3DTS_PROJECTION, &r.m_matProj);
    g_bMainScenePass = 1;
    // The soldiers' effect pass queued their outside muzzle flashes again after the frame's effect
    // pass had drawn and emptied the pack; left there, the next frame would draw them twice.
    if (g_pSpritePack != nullptr) g_pSpritePack->Reset();
    LockDepthStages(r, -1);
    ResetDepthLookupStage(r);
    return 1;
}

}  // namespace PostProcess
