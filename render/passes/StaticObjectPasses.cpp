/*
 * Draws the level's static objects in a plain pass and an alpha pass, both lit by a sun built from
 * the level's light values. Each pass gets its renderer through one shared check, sets the sun as
 * light 0, draws, and then hands the device back through one shared restore. The control point
 * flags are drawn inside the plain pass, while the sun and the stage states set for them still
 * hold. The alpha pass first has its objects sorted for the camera.
 */
#include <kv/d3d8/D3D8.h>

#include "engine/camera/Camera.h"
#include "engine/math/Matrix4.h"
#include "engine/profiler/ProfilerScope.h"
#include "engine/renderer/Renderer.h"
#include "engine/services/GameGlobals.h"
#include "game/leveldata/LevelDrawables.h"
#include "game/leveldata/LevelFlags.h"
#include "game/services/GameRenderer.h"
#include "Collision/scene/SceneHirerachyTree.h"
#include "game/leveldata/ControlPoint.h"
#include "models/prefab/PrefabMesh.h"
#include "models/static/StaticObjectRenderer.h"
#include "render/passes/RenderPasses.h"
#include "render/services/PassServices.h"

namespace {

constexpr const char* kStaticLabel = "Render::RenderStaticObject";
constexpr const char* kAlphaStaticLabel = "Render::RenderAlphaStaticObject";
constexpr float kSunMeanFactor = 0.33333334f;
constexpr float kSunBoost = 1.35f;

// Reduces a colour to its brightness, so that the tint of the sun comes from the global ambient
// colour alone.
float StaticMeanOf(const CVector3& v) {
    return (v.x + v.y + v.z) * kSunMeanFactor;
}

// Light 0: the sun of the level's light values, enabled, with lighting on.
void SetSunLight(CRenderer& r) {
    // The light is cleared first, so the fields not set below, such as specular, are zero.
    D3DLIGHT8 sun{};
    sun.Type = D3DLIGHT_DIRECTIONAL;
    // A diffuse colour of (0.9, 0.6, 0.6) has the mean 0.7. With a global ambient of 1.0 in a
    // channel, the boost makes that channel 0.7 * 1.35 = 0.945.
    const float fDiffuse = StaticMeanOf(g_vDiffuse);
    const float fAmbient = StaticMeanOf(g_vAmbient);
    sun.Diffuse = {fDiffuse * g_vGlobalAmbient.x * kSunBoost, fDiffuse * g_vGlobalAmbient.y * kSunBoost,
                   fDiffuse * g_vGlobalAmbient.z * kSunBoost, 0.0f};
    sun.Ambient = {fAmbient * g_vGlobalAmbient.x * kSunBoost, fAmbient * g_vGlobalAmbient.y * kSunBoost,
                   fAmbient * g_vGlobalAmbient.z * kSunBoost, 0.0f};
    // Direct3D wants the direction in which the light travels, so the level's vector is reversed:
    // (0, 1, 0) becomes a light shining straight down.
    sun.Direction = {-g_vLightDirection.x, -g_vLightDirection.y, -g_vLightDirection.z};
    (void)r.SetLight(0, &sun);
    (void)r.LightEnable(0, TRUE);
    (void)r.SetRenderState(D3DRS_LIGHTING, TRUE);
}

// What both static passes leave behind.
void RestoreAfterStatic(CRenderer& r) {
    (void)r.LightEnable(0, FALSE);
    (void)r.SetRenderState(D3DRS_LIGHTING, FALSE);
    RenderPass::SetModulateStage(r, 0);
    RenderPass::SetModulateStage(r, 1);
    // Culling ends switched off here, whereas RenderTerrain leaves clockwise culling on, so a
    // later pass that depends on the cull mode has to set its own.
    RenderPass::SetOpaqueBlendStates(r);
    (void)r.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    (void)r.SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    (void)r.SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
}

// Returns null when there is nothing to draw. A result other than null also means that
// g_pStaticObjectRenderer is set, which is why both passes use that pointer without another check.
CRenderer* StaticPassRenderer() {
    if (g_bLevelLoaded.load(std::memory_order_acquire) == 0 || g_pSceneTree == nullptr ||
        g_pStaticObjectRenderer == nullptr)
        return nullptr;
    return GetGameRenderer();
}

}  // namespace

namespace Render {

void RenderStaticObject() {
    CRenderer* pRenderer = StaticPassRenderer();
    if (pRenderer == nullptr) return;
    CProfilerScope profile(kStaticLabel);
    CRenderer& r = *pRenderer;
    (void)r.SetTexture(0, nullptr);
    (void)r.SetTexture(1, nullptr);
    // The sun has to be set before the objects and stay on through the flags; RestoreAfterStatic
    // turns it off.
    SetSunLight(r);
    (void)g_pStaticObjectRenderer->Render(&r, &g_vGlobalAmbient, -1, -1);
    (void)r.SetTexture(0, nullptr);
    (void)r.SetTexture(1, nullptr);
    (void)r.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_CURRENT);
    (void)r.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
    (void)r.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TEXTURE);
    (void)r.SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
    (void)r.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    (void)r.SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TEXTURE);
    // The flags set no states of their own, so they need the stages prepared just above and must
    // be drawn before the restore below.
    RenderControlPointFlags();
    RestoreAfterStatic(r);
}

void RenderAlphaStaticObject() {
    CRenderer* pRenderer = StaticPassRenderer();
    if (pRenderer == nullptr) return;
    CProfilerScope profile(kAlphaStaticLabel);
    CRenderer& r = *pRenderer;
    (void)r.SetTexture(0, nullptr);
    (void)r.SetTexture(1, nullptr);
    (void)r.SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    (void)r.SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    (void)r.SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    (void)r.SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    SetSunLight(r);
    const CMatrix4 identity = CMatrix4::Identity();
    (void)r.SetTransform(D3DTS_WORLD, &identity);
    // Blended objects depend on their drawing order, so they are sorted by the eye and its
    // direction first. Without a camera the sort is skipped and they are drawn in the order they
    // already have.
    if (g_pCamera != nullptr) {
        (void)g_pStaticObjectRenderer->SortAlphaObjects(&g_pCamera->m_vEye, &g_pCamera->m_vDirection);
    }
    (void)g_pStaticObjectRenderer->RenderAlpha(&r, &g_vGlobalAmbient, -1, -1);
    (void)r.SetTexture(0, nullptr);
    (void)r.SetTexture(1, nullptr);
    RestoreAfterStatic(r);
}

}  // namespace Render

void RenderControlPointFlags() {
    if (g_bLevelLoaded.load(std::memory_order_acquire) == 0) return;
    CRenderer* pRenderer = GetGameRenderer();
    if (pRenderer == nullptr) return;
    for (const ControlPoint* pPoint : LevelData::ControlPoints) {
        // Team -1 uses the first prefab, so the index is the team plus one: team 0 takes entry 1.
        // A team whose index would fall outside the table draws no flag.
        if (pPoint == nullptr || pPoint->team < -1 || pPoint->team + 1 >= kFlagPrefabCount) continue;
        CPrefabMesh* pFlag = g_pFlagPrefabs[pPoint->team + 1];
        if (pFlag == nullptr) continue;
        // Points of the same team share one prefab, so its world matrix is overwritten just before
        // each draw and afterwards still holds that of the last point drawn.
        pFlag->m_Transform.world = pPoint->transform.world;
        (void)pFlag->Render(pRenderer);
    }
}
