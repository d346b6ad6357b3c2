// The effect pass and the light glows: the effect instances with culling off, then the lights'
// glow and beam triangles added over the scene from the level's glow array.
#include <kv/d3d8/D3D8.h>

#include <algorithm>

#include "engine/math/Matrix4.h"
#include "engine/profiler/ProfilerScope.h"
#include "engine/renderer/Renderer.h"
#include "game/leveldata/LevelDrawables.h"
#include "game/leveldata/LevelFlags.h"
#include "game/leveldata/SpriteVertex.h"
#include "game/services/GameRenderer.h"
#include "render/effects/Effects.h"
#include "render/passes/RenderPasses.h"

namespace {

// Draws the effect instances, then the light glows and beams from one shared vertex array.
// RenderEffect only turns culling off and hands over. RenderLight limits the two triangle counts
// to the array, draws the glows from its front and the beams from right behind them, then puts
// back the blending, depth writing and texture addressing it changed.
constexpr const char* kEffectLabel = "Render::RenderEffect";
constexpr const char* kLightLabel = "Render::RenderLight";
// Position, diffuse colour and one texture coordinate pair; this has to agree with the layout of
// SpriteVertex, whose size is the stride below.
constexpr DWORD kSpriteVertexFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

}  // namespace

namespace RenderPass {

GlowTriangles ClampGlowTriangles(int nGlow, int nBeam) {
    constexpr int kMaxTriangles = kLightGlowVertexCount / 3;
    GlowTriangles t;
    t.nGlow = std::clamp(nGlow, 0, kMaxTriangles);
    // Glows take their share first and beams get what is left, so the sum never passes the array.
    // If it held 100 triangles, 80 glows and 50 beams would become 80 and 20; negative counts
    // become 0.
    t.nBeam = std::clamp(nBeam, 0, kMaxTriangles - t.nGlow);
    return t;
}

}  // namespace RenderPass

namespace Render {

void RenderEffect() {
    CRenderer* pRenderer = GetGameRenderer();
    if (pRenderer == nullptr) return;
    CProfilerScope profile(kEffectLabel);
    (void)pRenderer->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    RenderEffects();
}

void RenderLight() {
    if (g_bLevelLoaded.load(std::memory_order_acquire) == 0 || g_LightGlowVertices == nullptr) return;
    const RenderPass::GlowTriangles t =
        RenderPass::ClampGlowTriangles(g_nLightGlowTriangles, g_nLightBeamTriangles);
    // Leaves before any device state is touched when there is nothing to add.
    if (t.nGlow == 0 && t.nBeam == 0) return;
    CRenderer* pRenderer = GetGameRenderer();
    if (pRenderer == nullptr) return;
    CProfilerScope profile(kLightLabel);
    CRenderer& r = *pRenderer;

    (void)r.SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    (void)r.SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    (void)r.SetTexture(1, nullptr);
    // The vertices are used as world positions, so a matrix left by an earlier draw must not move
    // them.
    const CMatrix4 identity = CMatrix4::Identity();
    (void)r.SetTransform(D3DTS_WORLD, &identity);
    (void)r.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    (void)r.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    (void)r.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    (void)r.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    (void)r.SetVertexShader(kSpriteVertexFvf);

    (void)r.SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    // Glows are drawn with the depth test off and so show through whatever stands before them.
    if (t.nGlow > 0) {
        (void)r.SetTexture(0, g_pOmniGlowTexture);
        (void)r.DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(t.nGlow), g_LightGlowVertices,
                                sizeof(SpriteVertex));
    }
    (void)r.SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    (void)r.SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    // Beams are tested against depth but do not write it, so geometry hides them while they do not
    // hide one another. Their first vertex follows the last glow, three vertices a triangle, so
    // the offset must use the same clamped count as the glow draw.
    if (t.nBeam > 0) {
        (void)r.SetTexture(0, g_pSpotGlowTexture);
        (void)r.DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(t.nBeam),
                                g_LightGlowVertices + t.nGlow * 3, sizeof(SpriteVertex));
    }
    (void)r.SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    (void)r.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    (void)r.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    (void)r.SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    (void)r.SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
}

}  // namespace Render
