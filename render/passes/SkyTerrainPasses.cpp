/*
 * Draws the sky, the ground and the decoration layer of a loaded level, and each pass returns
 * without drawing when the level or the renderer is missing. The sky is drawn with the depth test
 * off and a projection of its own, so it paints over whatever is already in the frame and has to
 * come before the things that stand in front of it. The terrain pass works with two texture stages
 * and adds a third for wet ground in rain. The device states are shared with the other passes, so
 * the sky and terrain passes put back the transforms and most of the states they change.
 */
#include <kv/d3d8/D3D8.h>

#include "engine/camera/Camera.h"
#include "engine/math/Matrix4.h"
#include "engine/profiler/ProfilerScope.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Resources.h"
#include "engine/services/GameGlobals.h"
#include "game/leveldata/LevelDrawables.h"
#include "game/leveldata/LevelFlags.h"
#include "game/options/GameOption.h"
#include "game/services/GameRenderer.h"
#include "models/deco/Decoration.h"
#include "models/static/StandardMeshObject.h"
#include "models/terrain/Terrain.h"
#include "render/passes/RenderPasses.h"
#include "render/water/RainObjects.h"
#include "soldier/chars/ScopeZoom.h"

namespace {

constexpr const char* kSkyLabel = "Render::RenderSky";
constexpr const char* kTerrainLabel = "Render::RenderTerrain";
constexpr float kSkyDegreesToRadians = 0.017453292f;
// The sky has its own depth range, so its box is not cut by the near and far planes of the
// camera's projection.
constexpr float kSkyNear = 1.0f;
constexpr float kSkyFar = 5000.0f;

// Stage 2 lays the rain's reflection target over the terrain: the camera-space position projected
// to the screen and biased into texture space (v down), blended by the terrain colour's alpha.
void SetRainReflectionStage(CRenderer& r) {
    // All sixteen cells are cleared first, so only those set below take part in the product.
    CMatrix4 bias;
    for (auto& row : bias.m)
        for (float& f : row) f = 0.0f;
    // A clip position (x, y, z, w) becomes (0.5x + 0.5w, -0.5y + 0.5w, w, w). After the division
    // by w the left edge, -1, gives u = 0, the right edge gives u = 1, and the top edge, y = 1,
    // gives v = 0.
    bias.m[0][0] = 0.5f;
    bias.m[1][1] = -0.5f;
    bias.m[3][0] = 0.5f;
    bias.m[3][1] = 0.5f;
    // The stage uses three coordinates and divides by the third, so w has to stand there in place
    // of the depth.
    bias.m[3][2] = 1.0f;
    bias.m[3][3] = 1.0f;
    // The projection comes first and the bias second. No view matrix is needed, because the stage
    // generates its coordinates from the position already in camera space.
    const CMatrix4 projection = r.m_matProj.Multiply(bias);
    (void)r.SetTransform(D3DTS_TEXTURE2, &projection);
    (void)r.SetTexture(2, g_pRainReflectionTexture);
    (void)r.SetTextureStageState(2, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
    (void)r.SetTextureStageState(2, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3 | D3DTTFF_PROJECTED);
    (void)r.SetTextureStageState(2, D3DTSS_COLORARG1, D3DTA_CURRENT);
    (void)r.SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_BLENDCURRENTALPHA);
    (void)r.SetTextureStageState(2, D3DTSS_COLORARG2, D3DTA_TEXTURE);
    (void)r.SetTextureStageState(2, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
    (void)r.SetTextureStageState(2, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    (void)r.SetTextureStageState(2, D3DTSS_ALPHAARG2, D3DTA_TEXTURE);
}

// Undoes SetRainReflectionStage once the terrain is drawn. Left as it was, stage 2 would go on
// projecting the reflection over the meshes of later passes.
void ClearRainReflectionStage(CRenderer& r) {
    (void)r.SetTexture(2, nullptr);
    (void)r.SetTextureStageState(2, D3DTSS_TEXCOORDINDEX, 2);
    (void)r.SetTextureStageState(2, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    RenderPass::SetModulateStage(r, 2);
}

}  // namespace

// Gives the ratio of the projection's x scale to its y scale, so that another field of view can be
// used with the picture's shape kept. Scales of 1.5 and 2.0 give 0.75, the height over the width
// of a 4:3 picture. A zero y scale gives 1 instead of a division by zero.
float RenderPass::ProjectionAspect(const CMatrix4& proj) {
    if (proj.m[1][1] == 0.0f) return 1.0f;
    return proj.m[0][0] / proj.m[1][1];
}

namespace Render {

void RenderSky() {
    if (g_bLevelLoaded.load(std::memory_order_acquire) == 0 || g_pSkyBox == nullptr) return;
    CRenderer* pRenderer = GetGameRenderer();
    if (pRenderer == nullptr) return;
    CProfilerScope profile(kSkyLabel);
    CRenderer& r = *pRenderer;
    (void)r.SetRenderState(D3DRS_LIGHTING, FALSE);
    (void)r.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    (void)r.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    (void)r.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    (void)r.SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    (void)r.SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    (void)r.SetRenderState(D3DRS_FOGENABLE, FALSE);
    (void)r.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    // The box is centred on the eye each frame, so the camera can never come nearer to its walls.
    // Without a camera it stays where it was last put.
    if (g_pCamera != nullptr)
        g_pSkyBox->m_Transform.SetPosition(g_pCamera->m_vEye.x, g_pCamera->m_vEye.y, g_pCamera->m_vEye.z);
    CMatrix4 proj;
    // The field of view is held in degrees and the matrix takes radians: 60 becomes about 1.047.
    proj.SetPerspectiveFov(g_fFieldOfView * kSkyDegreesToRadians, RenderPass::ProjectionAspect(r.m_matProj),
                           kSkyNear, kSkyFar);
    (void)r.SetTransform(D3DTS_PROJECTION, &proj);
    // The mesh's own states are swallowed: the sky keeps the ones set above.
    ++r.m_nRenderStateLock;
    (void)g_pSkyBox->Render(&r, -1, -1);
    // The lock is a counter, so each raise needs its own release. It must come down before the
    // depth and fog states below are put back, or those calls would be swallowed too.
    --r.m_nRenderStateLock;
    (void)r.SetTransform(D3DTS_PROJECTION, &r.m_matProj);
    // The mesh may have left its own world matrix on the device, so later geometry given in world
    // space needs the identity again.
    const CMatrix4 identity = CMatrix4::Identity();
    (void)r.SetTransform(D3DTS_WORLD, &identity);
    (void)r.SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    (void)r.SetRenderState(D3DRS_FOGENABLE, TRUE);
}

void RenderTerrain() {
    if (g_bLevelLoaded.load(std::memory_order_acquire) == 0 || g_pTerrain == nullptr) return;
    CRenderer* pRenderer = GetGameRenderer();
    if (pRenderer == nullptr) return;
    CProfilerScope profile(kTerrainLabel);
    CRenderer& r = *pRenderer;
    (void)r.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    (void)r.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    (void)r.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TEXTURE);
    (void)r.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
    (void)r.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
    (void)r.SetTextureStageState(1, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    (void)r.SetTextureStageState(1, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    // Rain alone is not enough: without the reflection target the ground is drawn with its two
    // usual stages.
    const bool bWetGround = g_bRainEnabled != 0 && g_pRainReflectionTexture != nullptr;
    if (bWetGround) SetRainReflectionStage(r);
    (void)g_pTerrain->Render(&r, -1, -1);
    // The linked terrains are drawn under the same stage states as the main one, wet ground
    // included, so they must come before the states are put back.
    for (CTerrain* pLink : g_pTerrainLinks)
        if (pLink != nullptr) (void)pLink->Render(&r, -1, -1);
    if (bWetGround) ClearRainReflectionStage(r);
    const CMatrix4 identity = CMatrix4::Identity();
    (void)r.SetTransform(D3DTS_WORLD, &identity);
    (void)r.SetTextureStageState(1, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    (void)r.SetTextureStageState(1, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
    (void)r.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_CURRENT);
    (void)r.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TEXTURE);
    (void)r.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    (void)r.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    (void)r.SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    (void)r.SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
}

}  // namespace Render

// Draws the decorations when the option for their layer is on. Both textures are unbound first, so
// no picture of an earlier pass shows on them, and empty entries of the list are skipped.
void RenderDecorations() {
    if (g_bLevelLoaded.load(std::memory_order_acquire) == 0 || g_Option.m_nEnableDecoLayer == 0) return;
    CRenderer* pRenderer = GetGameRenderer();
    if (pRenderer == nullptr) return;
    (void)pRenderer->SetTexture(0, nullptr);
    (void)pRenderer->SetTexture(1, nullptr);
    for (CDecoration* pDecoration : g_Decorations)
        if (pDecoration != nullptr) (void)pDecoration->Render(pRenderer);
}
