// The water pass of the scene: the shader water or the fixed-function surface.
#include <kv/d3d8/D3D8.h>

#include "engine/camera/Camera.h"
#include "engine/profiler/ProfilerScope.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Resources.h"
#include "engine/services/GameGlobals.h"
#include "game/leveldata/LevelFlags.h"
#include "game/leveldata/WaterValues.h"
#include "game/options/GameOption.h"
#include "game/services/GameRenderer.h"
#include "render/passes/RenderPasses.h"
#include "render/water/Water.h"

namespace {

// Draws the water surface in one of two ways and records whether the eye is under it. The shader
// path combines the normal map with the reflection and refraction textures. The other path blends
// an animated ocean texture with fixed-function stages. Both set g_bUnderWater, which the water
// target passes read to choose what they draw.
constexpr const char* kWaterLabel = "Render::RenderWater";

}  // namespace

namespace Render {

// Every early return leaves g_bUnderWater at its last value, since it is written only once a water
// object is known to exist.
void RenderWater() {
    if (g_bLevelLoaded.load(std::memory_order_acquire) == 0 || g_bWaterEnable == 0) return;
    CRenderer* pRenderer = GetGameRenderer();
    if (pRenderer == nullptr) return;
    CProfilerScope profile(kWaterLabel);
    CRenderer& r = *pRenderer;
    // Without a camera the default vector stands in for the eye, so the height comparisons below
    // still have a value.
    const CVector3 vEye = g_pCamera != nullptr ? g_pCamera->m_vEye : CVector3();
    // The shader path needs both the loaded shader and the player's option. Otherwise the
    // fixed-function surface is tried.
    if (g_pWaterShader != nullptr && g_Option.m_nWaterEffect != 0) {
        (void)r.SetTexture(0, g_pWaterNormalTexture);
        (void)r.SetTexture(1, g_pWaterNormalTexture);
        (void)r.SetTexture(2, g_pWaterReflectionTexture);
        (void)r.SetTexture(3, g_pWaterRefractionTexture);
        // Stages 2 and 3 hold pictures of the screen, so a coordinate pushed past an edge must
        // repeat the edge and not wrap to the opposite side.
        for (DWORD s = 2; s < 4; ++s) {
            (void)r.SetTextureStageState(s, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
            (void)r.SetTextureStageState(s, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
        }
        (void)r.SetRenderState(D3DRS_FOGENABLE, TRUE);
        (void)r.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        (void)r.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        // Strictly below counts as under water: with the surface at 100, an eye at 100 gives 0 and
        // one at 99.9 gives 1.
        g_bUnderWater = vEye.y < g_pWaterShader->GetHeight() ? 1 : 0;
        SetWaterShaderConstants(&r, r.m_fTime);
        (void)g_pWaterShader->Render(&r, vEye);
        for (DWORD s = 2; s < 4; ++s) {
            (void)r.SetTextureStageState(s, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
            (void)r.SetTextureStageState(s, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
        }
        // Unbinds the reflection and refraction textures too, as the target passes later render
        // into them.
        for (DWORD s = 0; s < 4; ++s) (void)r.SetTexture(s, nullptr);
        return;
    }
    if (g_pWaterSurface == nullptr) return;
    // The frame is used as an index only when the texture list is not empty; see the check at
    // SetTexture below.
    const int nFrame = OceanFrameAt(r.m_fTime, static_cast<int>(g_OceanTextures.size()));
    g_bUnderWater = g_pWaterSurface->GetHeight() > vEye.y ? 1 : 0;
    (void)r.SetRenderState(D3DRS_TEXTUREFACTOR, RenderPass::PackOpaqueColour(
                                                    g_vWaterShallowColor.x, g_vWaterShallowColor.y, g_vWaterShallowColor.z));
    (void)r.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    (void)r.SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    (void)r.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    (void)r.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_CURRENT);
    (void)r.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TEXTURE);
    (void)r.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    (void)r.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
    (void)r.SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TEXTURE);
    (void)r.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATEALPHA_ADDCOLOR);
    (void)r.SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
    (void)r.SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    (void)r.SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    (void)r.SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    (void)r.SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_TEXTURE);
    (void)r.SetRenderState(D3DRS_FOGENABLE, TRUE);
    (void)r.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    (void)r.SetRenderState(D3DRS_LIGHTING, FALSE);
    (void)r.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    (void)r.SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    (void)r.SetTexture(0, g_OceanTextures.empty() ? nullptr : g_OceanTextures[static_cast<std::size_t>(nFrame)]);
    (void)r.SetTexture(1, nullptr);
    (void)r.SetTexture(2, nullptr);
    // Stages 0 and 1 above give diffuse + diffuse alpha x texture alpha x shallow colour. With
    // 0.2, 0.5, 0.6 and 0.4 that is 0.2 + 0.3 x 0.4 = 0.32. Depth writes are off while the blended
    // surface is drawn.
    g_pWaterSurface->Update(g_fFrameTime);
    (void)g_pWaterSurface->Render(&r, vEye);
    (void)r.SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    RenderPass::SetModulateStage(r, 0);
    RenderPass::SetModulateStage(r, 1);
}

}  // namespace Render
