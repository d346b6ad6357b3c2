// The interface pass: the windows of the toolkit and the screen damage feedback over them, drawn
// with blending and alpha test on and depth testing off.
#include <kv/d3d8/D3D8.h>

#include "engine/profiler/ProfilerScope.h"
#include "engine/renderer/Renderer.h"
#include "engine/services/GameGlobals.h"
#include "game/leveldata/FrameFlags.h"
#include "game/services/GUI.h"
#include "game/services/GameRenderer.h"
#include "render/effects/DamageEffect.h"
#include "render/passes/RenderPasses.h"

namespace {
// Draws the interface over the finished picture. RenderUI sets the blending, alpha test and stage
// 0 states, lets RenderScreenEffectsAndUI draw the windows and then the damage effect, and puts
// depth testing, blending and alpha test back. Fog, the blend factors and the stage 0 setup stay
// as this pass leaves them.
constexpr const char* kUiLabel = "Render::RenderUI";
}  // namespace

// Returns 1 when it drew and 0 when it was held back. The renderer is passed on without a null
// check, so the caller has to make sure there is one, as RenderUI does.
int RenderScreenEffectsAndUI() {
    // The acquire load makes what was written before the flag's release store visible here before
    // it is used.
    if (g_bEngineDataLoaded.load(std::memory_order_acquire) == 0 || g_bShowInterface == 0) return 0;
    CRenderer* pRenderer = GetGameRenderer();
    (void)GUI::RenderAll(pRenderer);
    (void)g_DamageEffect.Render(pRenderer, g_fFrameTime);
    return 1;
}

namespace Render {

// An alpha test of "greater than 0" drops fully transparent pixels and lets an alpha of 1 out of
// 255 through to blending.
void RenderUI() {
    CRenderer* pRenderer = GetGameRenderer();
    if (pRenderer == nullptr) return;
    CProfilerScope profile(kUiLabel);
    CRenderer& r = *pRenderer;

    (void)r.SetTexture(0, nullptr);
    (void)r.SetTexture(1, nullptr);
    (void)r.SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    (void)r.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_CURRENT);
    (void)r.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    (void)r.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TEXTURE);
    (void)r.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    (void)r.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    (void)r.SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TEXTURE);
    (void)r.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    (void)r.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    (void)r.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    (void)r.SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    (void)r.SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    (void)r.SetRenderState(D3DRS_ALPHAREF, 0);
    (void)r.SetRenderState(D3DRS_ZENABLE, FALSE);
    (void)r.SetRenderState(D3DRS_FOGENABLE, FALSE);

    (void)RenderScreenEffectsAndUI();

    (void)r.SetRenderState(D3DRS_ZENABLE, TRUE);
    (void)r.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    (void)r.SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
}

}  // namespace Render
