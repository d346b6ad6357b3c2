// The rain's passes: the falling rain and its splashes in the scene, the drops on the screen after
// it, and the wet-ground target that the frame fills after the scene: the scene mirrored at height
// 0 and drawn above it, which the terrain pass lays over the ground.
#include <kv/d3d8/D3D8.h>
#include <kv/win32/Input.h>

#include "engine/math/Matrix4.h"
#include "engine/profiler/ProfilerScope.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Resources.h"
#include "game/leveldata/LevelDrawables.h"
#include "game/leveldata/LevelFlags.h"
#include "game/services/GameRenderer.h"
#include "render/passes/RenderPasses.h"
#include "render/passes/TargetScene.h"
#include "render/services/PassServices.h"
#include "render/water/Rain.h"
#include "render/water/RainObjects.h"
#include "render/water/ScreenRain.h"

namespace {

constexpr const char* kRainLabel = "Render::RenderRain";
constexpr const char* kScreenRainLabel = "Render::RenderSRain";
constexpr const char* kRainReflectionLabel = "Render::RenderRainReflectionTarget";
// Given to both BeginTargetScene and EndTargetScene, so that the pair works on the same number of
// texture stages.
constexpr DWORD kRainSceneStages = 5;

bool IsRainSwitchedOn() {
    return g_bRainEnabled != 0;
}

// In stage 0 the current colour is the lit vertex colour. Doubling the product means that a light
// of 0.5 leaves the texture as it is and stronger light brightens it.
void SetLitModulate2xStage(CRenderer& r) {
    (void)r.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_CURRENT);
    (void)r.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
    (void)r.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TEXTURE);
    (void)r.SetRenderState(D3DRS_LIGHTING, TRUE);
}

}  // namespace

namespace Render {

void RenderRain() {
    if (!IsRainSwitchedOn() || g_pRain == nullptr) return;
    CRenderer* pRenderer = GetGameRenderer();
    if (pRenderer == nullptr) return;
    CProfilerScope profile(kRainLabel);
    // The source is multiplied by itself and added to the picture: a channel of 0.5 adds 0.25 and
    // black adds nothing, so alpha plays no part. Depth writes are off so that rain does not hide
    // what is drawn behind it later; the usual alpha factors return at the end, while blending
    // stays on.
    CRenderer& r = *pRenderer;
    (void)r.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    (void)r.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR);
    (void)r.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    (void)r.SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    (void)g_pRain->Render(&r);
    (void)r.SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    (void)r.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    (void)r.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}

void RenderSRain() {
    if (!IsRainSwitchedOn() || g_pScreenRain == nullptr) return;
    CRenderer* pRenderer = GetGameRenderer();
    if (pRenderer == nullptr) return;
    CProfilerScope profile(kScreenRainLabel);
    // The drops lie on the screen and not in the world, so depth testing is off while they are
    // drawn; otherwise near scenery could cut them away.
    CRenderer& r = *pRenderer;
    (void)r.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    (void)r.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    (void)r.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    (void)r.SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    (void)g_pScreenRain->Render(&r);
    (void)r.SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
}

// Tests only for the rain object, not the rain switch that the two visible passes obey.
void RenderRainReflectionTarget() {
    if (g_pRain == nullptr) return;
    CProfilerScope profile(kRainReflectionLabel);
    (void)RenderRainReflection();
}

}  // namespace Render

// Draws into whatever target and view are set, so RenderRainReflection must have swapped the
// target and mirrored the view first.
void RenderRainReflectionScene() {
    CRenderer* pRenderer = GetGameRenderer();
    if (pRenderer == nullptr) return;
    CRenderer& r = *pRenderer;
    RenderPass::BeginTargetScene(r, kRainSceneStages);
    // A developer view: the mirrored scene as wireframe while "0" is held.
    if ((GetAsyncKeyState('0') & static_cast<SHORT>(0x8000)) != 0)
        (void)r.SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    Render::RenderStaticObject();
    (void)r.SetTexture(0, nullptr);
    (void)r.SetTexture(1, nullptr);
    // Both textures are unbound just before, so the cables do not pick up the last static object's
    // pictures.
    Render::RenderCable();
    SetLitModulate2xStage(r);
    Render::RenderPhysic();
    // Set again because the units' drawing may have changed stage 0 or the lighting.
    SetLitModulate2xStage(r);
    Render::RenderChar();
    RenderPass::EndTargetScene(r, kRainSceneStages);
}

int RenderRainReflection() {
    CRenderer* pRenderer = GetGameRenderer();
    if (pRenderer == nullptr) return 0;
    CRenderer& r = *pRenderer;
    RenderPass::TargetSwap swap;
    // The clear must wait for a successful swap, or it would wipe the target bound before. It
    // fills with the fog colour, so empty parts of the reflection look like distant haze.
    if (!swap.Begin(r, g_pRainReflectionTexture, g_pRainReflectionDepth)) return 0;
    (void)r.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER,
                  RenderPass::PackOpaqueColour(g_vFogColor.x, g_vFogColor.y, g_vFogColor.z), 1.0f, 0);
    // Mirrored at height 0: only what stands above the ground is drawn.
    const CMatrix4 keptView = RenderPass::BeginMirroredView(r, 0.0f);
    // From here on the kept view and the swap must both reach EndMirroredView, so an early return
    // must not be added in between.
    RenderRainReflectionScene();
    RenderPass::EndMirroredView(r, keptView, swap);
    return 1;
}
