// The two water targets the frame fills after the scene: the mirrored scene above the water and
// the fogged scene below it.
#include <kv/d3d8/D3D8.h>

#include "engine/math/Matrix4.h"
#include "engine/profiler/ProfilerScope.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Resources.h"
#include "game/leveldata/LevelDrawables.h"
#include "game/leveldata/LevelFlags.h"
#include "game/leveldata/WaterValues.h"
#include "game/options/GameOption.h"
#include "game/services/GameRenderer.h"
#include "render/passes/RenderPasses.h"
#include "render/passes/TargetScene.h"
#include "render/services/PassServices.h"
#include "render/water/Water.h"

namespace {

// Fills the reflection and refraction textures that the shader water samples. Each pass swaps in
// its texture with the shared water depth surface, clears it, sets a clip plane at the water
// height and draws through RenderWaterTargetScene. The reflection does this under a mirrored view
// and is skipped when the eye is under water. The refraction keeps the normal view and tints by
// depth through stage 3. Both put the kept surfaces back at the end.
constexpr const char* kReflectionLabel = "Render::RenderWaterReflectionTarget";
constexpr const char* kRefractionLabel = "Render::RenderWaterRefractionTarget";
// The depth, in world units, at which the refraction's ramp coordinate reaches 1.
constexpr float kWaterFogDepth = 350.0f;
constexpr float kUnderWaterFogEndOfTargets = 750.0f;

// The result of the query is ignored: h starts at 0 and stays so if no height is written.
float WaterHeightNow() {
    float h = 0.0f;
    (void)GetWaterSurfaceHeight(&h);
    return h;
}

// Above water the level's fog distance shrinks with the detail option: a far value of 4000 gives
// 2000 at detail 0, 3000 at 1 and 4000 otherwise.
float WaterTargetFogEnd() {
    if (g_bUnderWater != 0) return kUnderWaterFogEndOfTargets;
    const float fDetail = g_Option.m_nWorldDetail == 0 ? 0.5f : g_Option.m_nWorldDetail == 1 ? 0.75f : 1.0f;
    return g_fFogFar * fDetail;
}

// Direct3D 8 takes float render states as their raw bits in a DWORD. 750.0f passes as 0x443B8000,
// whereas a cast would pass the integer 750.
DWORD FloatBitsOf(float f) {
    DWORD d = 0;
    static_assert(sizeof d == sizeof f);
    __builtin_memcpy(&d, &f, sizeof d);
    return d;
}

// Takes the stage back to its own vertex coordinates without a texture transform, so later draws
// do not inherit the refraction's generated ones.
void SetWaterStageModulate(CRenderer& r, DWORD dwStage) {
    (void)r.SetTextureStageState(dwStage, D3DTSS_TEXCOORDINDEX, dwStage);
    (void)r.SetTextureStageState(dwStage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    RenderPass::SetModulateStage(r, dwStage);
}

}  // namespace

// Shared by both targets. The caller must already have set the surfaces, the view and the clip
// plane. Only stages 0 and 1 are set up here, so a caller's stage 3 is not touched by
// BeginTargetScene or EndTargetScene.
void RenderWaterTargetScene() {
    CRenderer* pRenderer = GetGameRenderer();
    if (pRenderer == nullptr) return;
    CRenderer& r = *pRenderer;
    RenderPass::BeginTargetScene(r, 2);
    // The fog range and colour are written after the sky, so they apply from the terrain onwards.
    if (g_bUnderWater != 0) {
        Render::RenderSky();
        (void)r.SetRenderState(D3DRS_FOGSTART, FloatBitsOf(g_fFogNear));
        (void)r.SetRenderState(D3DRS_FOGEND, FloatBitsOf(WaterTargetFogEnd()));
        (void)r.SetRenderState(D3DRS_FOGCOLOR,
                               RenderPass::PackOpaqueColour(g_vFogColor.x, g_vFogColor.y, g_vFogColor.z));
    }
    Render::RenderTerrain();
    Render::RenderStaticObject();
    (void)r.SetTexture(0, nullptr);
    (void)r.SetTexture(1, nullptr);
    (void)r.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    Render::RenderCable();
    (void)r.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
    (void)r.SetRenderState(D3DRS_LIGHTING, TRUE);
    // Lighting and the stage 0 operation are set again after this call, so that the characters do
    // not depend on what it leaves behind.
    Render::RenderPhysic();
    (void)r.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
    (void)r.SetRenderState(D3DRS_LIGHTING, TRUE);
    Render::RenderChar();
    RenderPass::EndTargetScene(r, 2);
}

void RenderWaterReflection() {
    CRenderer* pRenderer = GetGameRenderer();
    if (pRenderer == nullptr || g_pWaterShader == nullptr || g_pWaterReflectionTexture == nullptr ||
        g_bUnderWater != 0)
        return;
    CRenderer& r = *pRenderer;
    RenderPass::TargetSwap swap;
    // A failed Begin leaves bSet false, so there is nothing to put back and returning is enough.
    if (!swap.Begin(r, g_pWaterReflectionTexture, g_pWaterDepthSurface)) return;
    // The clear below masks the alpha byte away, so 0xFF336699 becomes 0x00336699 and texels no
    // draw covers keep alpha 0.
    const float h = WaterHeightNow();
    (void)r.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER,
                  RenderPass::PackOpaqueColour(g_vWaterShallowColor.x, g_vWaterShallowColor.y, g_vWaterShallowColor.z) &
                      0x00FFFFFFu,
                  1.0f, 0);
    const CMatrix4 keptView = RenderPass::BeginMirroredView(r, h);

    RenderWaterTargetScene();

    RenderPass::EndMirroredView(r, keptView, swap);
}

// Unlike the reflection, this also runs with the eye under water; the clip plane then turns over.
void RenderWaterRefraction() {
    CRenderer* pRenderer = GetGameRenderer();
    if (pRenderer == nullptr || g_pWaterShader == nullptr || g_pWaterRefractionTexture == nullptr) return;
    CRenderer& r = *pRenderer;
    RenderPass::TargetSwap swap;
    if (!swap.Begin(r, g_pWaterRefractionTexture, g_pWaterDepthSurface)) return;
    const float h = WaterHeightNow();
    (void)r.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER,
                  RenderPass::PackOpaqueColour(g_vWaterDeepColor.x, g_vWaterDeepColor.y, g_vWaterDeepColor.z), 1.0f,
                  0);
    // Keeps y <= h. Under water the plane becomes y >= h - 5: for h = 100 the kept part changes
    // from y <= 100 to y >= 95, a strip of 5 units below the surface included.
    float plane[4] = {0.0f, -1.0f, 0.0f, h};
    if (g_bUnderWater != 0) {
        plane[1] = 1.0f;
        plane[3] = 5.0f - h;
    }
    (void)r.SetClipPlane(0, plane);
    (void)r.SetRenderState(D3DRS_CLIPPLANEENABLE, 1);
    const CMatrix4 identity = CMatrix4::Identity();
    (void)r.SetTransform(D3DTS_WORLD, &identity);

    // Stage 3: u = (h - y) / 350 from the camera-space position taken back to the world.
    CMatrix4 depth;
    // Every element is cleared so that u depends on the height alone and the other outputs are 0.
    for (auto& row : depth.m)
        for (float& f : row) f = 0.0f;
    // Row 1 takes the world y and column 0 gives u; row 3 adds the constant. With h = 100, y = 100
    // gives 0, y = -75 gives 0.5 and y = -250 gives 1. Clamping holds deeper points at the ramp's
    // end.
    depth.m[1][0] = -1.0f / kWaterFogDepth;
    depth.m[3][0] = h / kWaterFogDepth;
    // The stage generates camera-space positions, so the inverse view comes first. It has to be
    // the view the scene is drawn with.
    const CMatrix4 toDepth = r.m_matView.Inverse().Multiply(depth);
    (void)r.SetTransform(D3DTS_TEXTURE3, &toDepth);
    (void)r.SetTextureStageState(3, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
    (void)r.SetTextureStageState(3, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3);
    (void)r.SetTextureStageState(3, D3DTSS_COLORARG1, D3DTA_CURRENT);
    (void)r.SetTextureStageState(3, D3DTSS_COLORARG2, D3DTA_TEXTURE);
    (void)r.SetTextureStageState(3, D3DTSS_COLOROP, D3DTOP_BLENDTEXTUREALPHA);
    (void)r.SetTextureStageState(3, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
    (void)r.SetTextureStageState(3, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    (void)r.SetTextureStageState(3, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    (void)r.SetTextureStageState(3, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    (void)r.SetRenderState(D3DRS_FOGENABLE, FALSE);
    (void)r.SetTexture(3, g_pWaterDepthRamp);

    // In stage 3 the ramp's alpha is the share of the scene that stays: 0.25 leaves a quarter of
    // the scene and three quarters of the ramp's colour.
    RenderWaterTargetScene();

    (void)r.SetTexture(3, nullptr);
    SetWaterStageModulate(r, 3);
    (void)r.SetTextureStageState(3, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    (void)r.SetTextureStageState(3, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
    (void)r.SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
    swap.End(r);
}

namespace Render {

void RenderWaterReflectionTarget() {
    // Checked before the profiler scope opens, so a level without shader water records no entry.
    if (g_pWaterShader == nullptr) return;
    CProfilerScope profile(kReflectionLabel);
    RenderWaterReflection();
}

void RenderWaterRefractionTarget() {
    if (g_pWaterShader == nullptr) return;
    CProfilerScope profile(kRefractionLabel);
    RenderWaterRefraction();
}

}  // namespace Render
