/*
 * Draws one frame of a loaded level by setting base device states, running the passes in a fixed
 * order and then resetting the states for the screen overlays. Device state is carried from pass
 * to pass, so moving a call can change how its neighbours look. Opaque world objects come first,
 * blended ones after them, then the first-person view, and last the pictures laid over the screen.
 * The small helpers for colours, blending and texture stages are shared with other passes through
 * the RenderPass namespace.
 */
#include <kv/d3d8/D3D8.h>

#include <algorithm>

#include "engine/math/Matrix4.h"
#include "engine/profiler/ProfilerScope.h"
#include "engine/renderer/Renderer.h"
#include "game/leveldata/LevelDrawables.h"
#include "game/leveldata/LevelFlags.h"
#include "game/options/GameOption.h"
#include "game/services/GameRenderer.h"
#include "models/renderstate/SharedRenderStates.h"
#include "render/passes/Flare.h"
#include "render/passes/RenderPasses.h"
#include "render/services/PassServices.h"

namespace {

constexpr const char* kSceneLabel = "Render::RenderScene";

// Takes the smaller of the device's limit and the array limit, so the loops in RenderScene set no
// stage beyond either.
DWORD SceneStageCount() {
    return std::min<DWORD>(GetMaxSimultaneousTextures(), kD3DMaxStages);
}

// The rotation from camera space back to world space: the view matrix transposed, its
// translation row cleared.
CMatrix4 CameraToWorldRotation(const CMatrix4& view) {
    // A transpose undoes the view's rotation only because its axes are perpendicular and of unit
    // length; a view with scaling would need a real inverse.
    CMatrix4 m = view;
    m.Transpose();
    m.m[3][0] = m.m[3][1] = m.m[3][2] = 0.0f;
    return m;
}

// Stage 0 the texture times the current colour, doubled, with lighting on: the soldiers and the
// units are lit by the device lights.
void SetLitModulate2x(CRenderer& r) {
    (void)r.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_CURRENT);
    (void)r.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
    (void)r.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TEXTURE);
    (void)r.SetRenderState(D3DRS_LIGHTING, TRUE);
}

}  // namespace

namespace RenderPass {

// A negative option is raised to 0 first, since the unsigned cast would turn it into a huge mip
// level.
std::uint32_t MaxMipLevel() {
    return static_cast<std::uint32_t>(std::max(0, static_cast<int>(g_Option.m_nTextureMipSkip)));
}

std::uint32_t PackOpaqueColour(float fRed, float fGreen, float fBlue) {
    auto channel = [](float f) {
        const float fScaled = f * 255.0f;
        // Written as a negated test so that NaN also gives 0, along with zero and negative values.
        // The colour (1, 0.5, 0) packs to 0xFFFF7F00, because 127.5 is cut to 127.
        if (!(fScaled > 0.0f)) return 0u;
        if (fScaled >= 255.0f) return 255u;
        return static_cast<std::uint32_t>(fScaled);
    };
    return 0xFF000000u | (channel(fRed) << 16) | (channel(fGreen) << 8) | channel(fBlue);
}

// The blend factors and the alpha comparison are set although both features are off, so a pass
// that only switches one on gets the usual behaviour.
void SetOpaqueBlendStates(CRenderer& r) {
    (void)r.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    (void)r.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    (void)r.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    (void)r.SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    (void)r.SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    (void)r.SetRenderState(D3DRS_ALPHAREF, 0);
}

// In stage 0 the current value is the vertex colour; in later stages it is the result of the stage
// before.
void SetModulateStage(CRenderer& r, std::uint32_t dwStage) {
    (void)r.SetTextureStageState(dwStage, D3DTSS_COLORARG1, D3DTA_CURRENT);
    (void)r.SetTextureStageState(dwStage, D3DTSS_COLOROP, D3DTOP_MODULATE);
    (void)r.SetTextureStageState(dwStage, D3DTSS_COLORARG2, D3DTA_TEXTURE);
    (void)r.SetTextureStageState(dwStage, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
    (void)r.SetTextureStageState(dwStage, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    (void)r.SetTextureStageState(dwStage, D3DTSS_ALPHAARG2, D3DTA_TEXTURE);
}

}  // namespace RenderPass

namespace Render {

void RenderScene() {
    if (g_bLevelLoaded.load(std::memory_order_acquire) == 0) return;
    CRenderer* pRenderer = GetGameRenderer();
    if (pRenderer == nullptr) return;
    CProfilerScope profile(kSceneLabel);
    CRenderer& r = *pRenderer;

    // A full baseline is needed each frame because the end of this function leaves culling off and
    // the stages set up for overlays.
    RenderPass::SetOpaqueBlendStates(r);
    (void)r.SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    (void)r.SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);

    const DWORD nStages = SceneStageCount();
    // A level of 1 skips the largest mip, so a 512-pixel texture is drawn from its 256-pixel level
    // at most; 0 allows full detail.
    const DWORD dwMaxMip = RenderPass::MaxMipLevel();
    for (DWORD s = 0; s < nStages; ++s) {
        (void)r.SetTextureStageState(s, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        (void)r.SetTextureStageState(s, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
        (void)r.SetTextureStageState(s, D3DTSS_MIPFILTER, D3DTEXF_POINT);
        (void)r.SetTextureStageState(s, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
        (void)r.SetTextureStageState(s, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
        (void)r.SetTextureStageState(s, D3DTSS_MAXMIPLEVEL, dwMaxMip);
    }
    (void)r.SetRenderState(D3DRS_TEXTUREFACTOR,
                           RenderPass::PackOpaqueColour(g_vGlobalAmbient.x, g_vGlobalAmbient.y, g_vGlobalAmbient.z));

    // The previous frame's water test chooses between fog and sky.
    if (g_bUnderWater != 0)
        (void)r.SetRenderState(D3DRS_FOGENABLE, TRUE);
    else
        RenderSky();

    // Lets stages 1 and 2 turn camera-space texture coordinates into world directions, so such a
    // lookup does not swing with the camera.
    const CMatrix4 rotation = CameraToWorldRotation(r.m_matView);
    (void)r.SetTransform(D3DTS_TEXTURE1, &rotation);
    (void)r.SetTransform(D3DTS_TEXTURE2, &rotation);

    RenderTerrain();
    RenderDecorations();
    RenderStaticObject();
    RenderMine();
    RenderDecal();
    RenderAttenuation();

    (void)r.SetTransform(D3DTS_TEXTURE1, &rotation);
    (void)r.SetTransform(D3DTS_TEXTURE2, &rotation);
    (void)r.SetTexture(0, nullptr);
    (void)r.SetTexture(1, nullptr);
    // The texture matrices are set again above because the passes since the terrain may have
    // replaced them.
    RenderCable();

    SetLitModulate2x(r);
    RenderChar();
    // Repeated because the soldiers' drawing may leave stage 0 or the lighting changed.
    SetLitModulate2x(r);
    RenderPhysic();

    (void)r.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    // Doubling is taken back to a plain product first, or the blended objects would come out too
    // bright. They follow the opaque passes because they must mix with a finished picture behind
    // them.
    RenderAlphaStaticObject();
    RenderWater();
    RenderTrace();
    RenderCharEffect();
    RenderEffect();
    RenderLight();
    RenderRain();
    RenderBeamMarker();
    // The first-person passes have to follow the world: the arms clear the depth buffer, so
    // anything of the world drawn later would no longer be hidden by walls. The projection they
    // replace is put back below.
    RenderFirstPersonChar();
    RenderFirstPersonVehicle();
    RenderFirstPersonCharEffect();

    (void)r.SetTransform(D3DTS_PROJECTION, &r.m_matProj);
    (void)r.SetRenderState(D3DRS_LIGHTING, FALSE);
    const CMatrix4 identity = CMatrix4::Identity();
    (void)r.SetTransform(D3DTS_WORLD, &identity);
    // Each stage goes back to its own coordinate set and the mip limit is lifted, so that the
    // detail option does not blur the overlay pictures.
    for (DWORD s = 0; s < nStages; ++s) {
        (void)r.SetTextureStageState(s, D3DTSS_TEXCOORDINDEX, s);
        RenderPass::SetModulateStage(r, s);
        (void)r.SetTextureStageState(s, D3DTSS_MAXMIPLEVEL, 0);
    }
    (void)r.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    (void)r.SetRenderState(D3DRS_FOGENABLE, FALSE);
    (void)r.SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    (void)r.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    (void)r.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);

    // These run after the reset because they cover the finished picture. The weapon overlays come
    // last, so the scope lies over the flare and the drops.
    RenderFlareStep();
    RenderSRain();
    RenderPass::RenderWeaponOverlays();
}

}  // namespace Render
