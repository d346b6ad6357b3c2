/*
 * Runs per-frame steps for lights, the sound listener, rain, flags and bomb site beeps, and starts
 * the blink of a control point. UpdateLight does most of the work: one loop over g_Lights settles
 * what the camera sees and restarts fades, a second writes camera-facing glow quads, and a last
 * one appends beam quads for spot lights. The quads share g_LightGlowVertices, and two triangle
 * counts tell how much of it is filled. The steps take the camera and the frame time from globals,
 * so both must be current beforehand.
 */
#include "game/update/LightPasses.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/math/Plane.h"
#include "engine/profiler/ProfilerScope.h"
#include "engine/services/GameGlobals.h"
#include "engine/sound/SoundEmitter.h"
#include "game/app/AppOwners.h"
#include "game/app/GameApp.h"
#include "game/app/GameAppGlobals.h"
#include "game/app/UpdatePasses.h"
#include "game/leveldata/BombSite.h"
#include "game/leveldata/ControlPointState.h"
#include "game/leveldata/LevelFlags.h"
#include "game/leveldata/SpriteVertex.h"
#include "game/options/GameOption.h"
#include "game/world/LevelContainers.h"
#include "render/water/Rain.h"
#include "render/water/RainObjects.h"
#include "render/water/ScreenRain.h"

namespace {

constexpr float kGlowSpan = 40.0f;
constexpr int kQuadVertices = 6;

bool IsLevelLoaded() {
    // The acquire load keeps reads of level data that follow the test from being moved ahead of
    // it.
    return g_bLevelLoaded.load(std::memory_order_acquire) != 0;
}

bool IsDrawable(const Light& light) {
    // Only the low 16 bits count: 0x10000 would read as not drawable.
    return (light.drawable & 0xFFFF) != 0;
}

bool IsVisibleNow(const Light& light, const CVector3& vCamera) {
    const CVector3& p = light.transform.position;
    float fHit = 0.0f;
    if (light.type == Light::kOmni)
        return g_Frustum.ContainsPoint(p) && !Owners::TraceScene(vCamera, p, &fHit);
    if (!g_Frustum.ContainsSphere(p, light.falloff0)) return false;
    if (!Owners::TraceScene(vCamera, p, &fHit)) return true;
    // A hit close to the light still counts as seen, so the geometry around a lamp does not hide
    // it. With the light 500 units away, a hit at 492 passes (8 left) and one at 480 fails (20
    // left).
    return std::sqrt(p.Subtract(vCamera).LengthSq()) - fHit <= 10.0f;
}

std::uint32_t Argb(const float color[3], float fScale, float fAlpha) {
    // Clamping comes before the cast, so a bright colour cannot spill into the neighbouring byte
    // of the packed value. The cast truncates: 0.5 becomes 127.
    auto channel = [](float f) { return static_cast<std::uint32_t>(std::clamp(f, 0.0f, 1.0f) * 255.0f); };
    return channel(fAlpha) << 24 | channel(color[0] * fScale) << 16 | channel(color[1] * fScale) << 8 |
           channel(color[2] * fScale);
}

// Two triangles of the quad a, b, c, d (in order round the quad).
void PutQuad(SpriteVertex* pOut, const CVector3 corners[4], std::uint32_t dwColor) {
    static const int kOrder[kQuadVertices] = {0, 1, 2, 0, 2, 3};
    static const float kUv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < kQuadVertices; ++i) {
        const int k = kOrder[i];
        // The caller must have room for six vertices at pOut; no bound is checked here.
        pOut[i] = SpriteVertex{corners[k].x, corners[k].y, corners[k].z, dwColor, kUv[k][0], kUv[k][1]};
    }
}

// The light's alpha for this frame; the fade timer runs down by the frame time.
float StepFade(Light& light) {
    float fAlpha = 1.0f;
    if (light.fadeTimer > 0.0f) {
        // With 0.28 of the 0.35 seconds left, a light coming into view has alpha 0.2 and one going
        // out has 0.8. A finished timer gives 1 even for a hidden light, so the caller must skip
        // those.
        fAlpha =
            light.visible ? 1.0f - light.fadeTimer / kLightFadeSeconds : light.fadeTimer / kLightFadeSeconds;
        light.fadeTimer = std::max(0.0f, light.fadeTimer - g_fFrameTime);
    }
    return fAlpha;
}

}  // namespace

void Update::UpdateLight() {
    CProfilerScope profile("Update::UpdateLight");
    // Cleared ahead of the early return, so a skipped pass reports no triangles instead of last
    // frame's.
    g_nLightGlowTriangles = 0;
    g_nLightBeamTriangles = 0;
    if (!IsLevelLoaded() || !g_Option.m_nDynamicLight || !g_pGameApp || !g_pCamera || !g_LightGlowVertices)
        return;
    const CVector3 vCamera = g_pCamera->m_vEye;
    for (Light* pLight : g_Lights) {
        if (!pLight || !IsDrawable(*pLight)) continue;
        if (pLight->type != Light::kOmni && pLight->type != Light::kSpot) continue;
        const bool bVisible = IsVisibleNow(*pLight, vCamera);
        // The comparison needs last frame's flag, so it must stay ahead of the store below.
        if (bVisible != (pLight->visible != 0)) pLight->fadeTimer = kLightFadeSeconds;
        pLight->visible = bVisible ? 1 : 0;
    }
    const CMatrix4& view = g_pGameApp->m_matView;
    // The columns of the view matrix's rotation are the camera's right and up axes in world space;
    // quads built on them face the screen.
    const CVector3 vRight(view.m[0][0], view.m[1][0], view.m[2][0]);
    const CVector3 vUp(view.m[0][1], view.m[1][1], view.m[2][1]);
    const int nQuads = kLightGlowVertexCount / kQuadVertices;
    int nUsed = 0;
    // Beams wait here until the glows are written, so the array holds all glow quads first and the
    // beams directly after them. Glows also get first claim on the space.
    std::vector<std::pair<Light*, float>> beams;
    for (Light* pLight : g_Lights) {
        if (!pLight || !IsDrawable(*pLight) || (!pLight->visible && pLight->fadeTimer <= 0.0f)) continue;
        // Stepped before the buffer check, so the fade of a light that gets no quad still runs on.
        const float fAlpha = StepFade(*pLight);
        const CVector3& p = pLight->transform.position;
        const CVector3 vToCamera = vCamera.Subtract(p).Normalize();
        const CVector3 vDirection = CVector3(pLight->transform.world.m[2][0], pLight->transform.world.m[2][1],
                                             pLight->transform.world.m[2][2])
                                        .Normalize();
        // Near 1 when the spot is seen along its axis, from front or back, and 0 from the side. At
        // 60 degrees it is 0.5: the glow keeps half its colour and the beam half its alpha.
        // End-on, the beam vanishes and the glow is full.
        const float fCos = std::fabs(vDirection.Dot(vToCamera));
        if (pLight->type == Light::kSpot) beams.emplace_back(pLight, fAlpha * (1.0f - fCos));
        // A full buffer ends the glows for this frame; the lights after it are not drawn.
        if (nUsed >= nQuads) continue;
        const CVector3 r = vRight.Scale(kGlowSpan), u = vUp.Scale(kGlowSpan);
        const CVector3 corners[4] = {p.Subtract(r).Add(u), p.Add(r).Add(u), p.Add(r).Subtract(u),
                                     p.Subtract(r).Subtract(u)};
        const float fScale = pLight->type == Light::kSpot ? fCos : 1.0f;
        PutQuad(g_LightGlowVertices + nUsed * kQuadVertices, corners, Argb(pLight->color, fScale, fAlpha));
        ++nUsed;
        g_nLightGlowTriangles += 2;
    }
    for (const auto& [pLight, fAlpha] : beams) {
        if (nUsed >= nQuads) break;
        const CVector3& p = pLight->transform.position;
        const CVector3 vDirection = CVector3(pLight->transform.world.m[2][0], pLight->transform.world.m[2][1],
                                             pLight->transform.world.m[2][2])
                                        .Normalize();
        const CVector3 vEnd = p.Add(vDirection.Scale(pLight->falloff0));
        // Theta is a full cone angle in degrees. For 90 degrees and a falloff0 of 100, tan(45) *
        // 100 is the cone's radius at its end, 100, and the strip takes half of that, 50, to each
        // side along its whole length.
        const float fHalfWidth = std::tan(pLight->theta * 0.5f * 0.017453292f) * pLight->falloff0 * 0.5f;
        // Across the plane that holds the view and the light's direction.
        const CVector3 vAcross = vDirection.Cross(vCamera.Subtract(p)).Normalize().Scale(fHalfWidth);
        const CVector3 corners[4] = {p.Subtract(vAcross), p.Add(vAcross), vEnd.Add(vAcross),
                                     vEnd.Subtract(vAcross)};
        PutQuad(g_LightGlowVertices + nUsed * kQuadVertices, corners, Argb(pLight->color, 1.0f, fAlpha));
        ++nUsed;
        g_nLightBeamTriangles += 2;
    }
}

void Update::UpdateSound() {
    CProfilerScope profile("Update::UpdateSound");
    if (Owners::HasSoundManager()) Owners::UpdateSoundListener();
}

void Update::UpdateRain() {
    CProfilerScope profile("Update::UpdateRain");
    if (g_bRainEnabled == 0 || g_pCamera == nullptr) return;
    const CCamera& camera = *g_pCamera;
    if (g_pRain != nullptr) g_pRain->Update(g_fFrameTime, camera.m_vEye, camera.m_vDirection);
    if (g_pScreenRain != nullptr) g_pScreenRain->Update(g_fFrameTime, camera.m_vEye);
}

void Update::UpdateFlag() {
    CProfilerScope profile("Update::UpdateFlag");
    if (IsLevelLoaded()) Owners::AnimateFlags(g_fFrameTime);
}

void UpdateItemSoundRanges() {
    for (BombSite* pSite : g_BombSites) {
        if (!pSite || !pSite->pBeep) continue;
        const bool bActive = pSite->flag != 0;
        // The emitter fades out linearly to its radius: the 1000-unit range of an active site.
        pSite->pBeep->m_fRadius = bActive ? 1000.0f : 0.0f;
        if (g_pCamera) pSite->pBeep->Update(g_pCamera);
    }
}

void Update::UpdateBGM() {
    // The music step has no work: this client opens no music stream, and the theme is chosen
    // where a map or a room starts (CSoundManager::SelectThemeMusic).
    CProfilerScope profile("Update::UpdateBGM");
}

void FlashControlPoint(int nIndex) {
    // The size is cast to int so that the comparison stays signed.
    if (!IsLevelLoaded() || nIndex < 0 || nIndex >= static_cast<int>(g_ControlPointStates.size())) return;
    g_ControlPointStates[static_cast<std::size_t>(nIndex)].highlightTimer = 5;
}
