// The sun flare: its fade, its quad and its load and release with the level.
#include "render/passes/Flare.h"

#include <kv/crt/Rand.h>
#include <kv/d3d8/D3D8.h>

#include "Collision/scene/SceneHirerachyTree.h"
#include "engine/camera/Camera.h"
#include "engine/file/DataFolders.h"
#include "engine/math/Frustum.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/WorldToScreen.h"
#include "engine/services/GameGlobals.h"
#include "engine/texture/TextureManager.h"
#include "game/leveldata/LevelDrawables.h"
#include "game/leveldata/LevelFlags.h"
#include "game/services/GameRenderer.h"
#include "render/effects/ScreenVertex.h"

// Keeps and draws the sun's glow. Each frame RenderFlare places a point along the light direction,
// tests it against the frustum and the scene tree, and lets AdvanceFlare turn the answer into a
// brightness. The shared g_Flare carries the fade and the last screen position between frames, so
// LoadFlare has to reset it before a level's first frame.
FlareState g_Flare;

namespace {

constexpr int kFlareTextureFolder = 2;
// The inverse of the 0.15 second fade, so that a full timer maps to 1.
constexpr float kFlareFadeRate = 6.6666665f;
constexpr float kFlarePixelCentre = 0.5f;

// Starts a fade: continues from the brightness a running one had reached.
void StartFlareFade(float& fTimer) {
    // Mirrors the time left so the brightness does not jump. A fade-in with 0.05 s left stands at
    // 0.67; turning it into a fade-out sets 0.10 s, which is again 0.67.
    fTimer = fTimer > 0.0f ? kFlareFadeSeconds - fTimer : kFlareFadeSeconds;
}

// Whether the sun point is in the frame's view and nothing of the level stands before it.
bool IsSunVisible(const CVector3& vEye, const CVector3& vSun) {
    // The frustum test goes first and spares the ray when the sun is off screen.
    if (!g_Frustum.ContainsPoint(vSun)) return false;
    CSceneHirerachyTree* pTree = g_pSceneTree;
    if (pTree == nullptr) return true;
    pTree->RayTrace(vEye, vSun, CSceneHirerachyTree::kRayTriangle);
    return !pTree->m_bHit;
}

}  // namespace

FlareFrame AdvanceFlare(FlareState& state, bool bVisible, float dt) {
    float& t = state.fFadeTimer;
    if (bVisible && state.bHidden != 0) {
        StartFlareFade(t);
        state.bHidden = 0;
    } else if (!bVisible && state.bHidden == 0) {
        StartFlareFade(t);
        state.bHidden = 1;
    }
    // Hidden with no time left: nothing to draw, and the timer rests until the sun returns.
    if (!bVisible && !(t > 0.0f)) return {};
    FlareFrame frame;
    frame.bDraw = true;
    // Only a visible sun gets here with a negative timer, so this is the steady full glow.
    if (t < 0.0f)
        frame.fBrightness = 1.0f;
    else
        frame.fBrightness = state.bHidden != 0 ? t * kFlareFadeRate : 1.0f - t * kFlareFadeRate;
    // Runs down after the brightness is taken, so a full fade-in begins at 0; with dt = 0.05 the
    // next frames are 0.33 and 0.67.
    if (t >= 0.0f) t -= dt;
    return frame;
}

int LoadFlare(CRenderer* pRenderer, CTextureManager* pTextures) {
    // Hidden with no fade running, so the first sight of the sun starts a full fade-in.
    g_Flare.bHidden = 1;
    g_Flare.fFadeTimer = 0.0f;
    g_Flare.fHalfSize = kFlareHalfSize;
    g_Flare.pTexture = nullptr;
    if (pTextures != nullptr) {
        SetCurrentDataFolder(kFlareTextureFolder);
        const int nIndex = pTextures->LoadTexture(pRenderer, "Sprite\\Flare.dds");
        g_Flare.pTexture = nIndex >= 0 ? pTextures->GetTexture(nIndex) : nullptr;
    }
    return 1;
}

int ReleaseFlare() {
    g_Flare.pTexture = nullptr;
    return 1;
}

int RenderFlare() {
    if (g_bLevelLoaded.load(std::memory_order_acquire) == 0) return 0;
    CRenderer* pRenderer = GetGameRenderer();
    if (pRenderer == nullptr || g_pCamera == nullptr) return 0;
    CRenderer& r = *pRenderer;
    const CVector3 vEye = g_pCamera->m_vEye;
    const CVector3 vSun = vEye.Add(g_vLightDirection.Scale(kFlareSunDistance));
    const bool bVisible = IsSunVisible(vEye, vSun);
    // Must run on hidden frames too, as it is what notices the change and counts the fade down.
    const FlareFrame frame = AdvanceFlare(g_Flare, bVisible, g_fFrameTime);
    if (!frame.bDraw) return 0;

    (void)r.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    (void)r.SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    (void)r.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR);
    (void)r.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    (void)r.SetTexture(0, g_Flare.pTexture);
    (void)r.SetTexture(1, nullptr);
    // The stored position is written only while the sun is seen: a fading flare stays put.
    if (bVisible) (void)WorldToScreen(&g_Flare.vScreen, &r, vSun);
    float fBrightness = frame.fBrightness;
    // The negated test also turns NaN into 0 before the cast to an integer.
    if (!(fBrightness > 0.0f)) fBrightness = 0.0f;
    if (fBrightness > 1.0f) fBrightness = 1.0f;
    const auto c = static_cast<std::uint32_t>(fBrightness * 255.0f);
    // The same value fills alpha, red, green and blue: 0.5 gives 127 and 0x7F7F7F7F. As the source
    // colour is also its own blend factor, the glow fades faster than the brightness falls.
    const std::uint32_t dwColour = c << 24 | c << 16 | c << 8 | c;
    // A whole number from 0 to 14, drawn anew each frame, so the flare flickers to the right and
    // down from its position.
    const auto jx = static_cast<float>((kv_rand() % 100) / 7);
    const auto jy = static_cast<float>((kv_rand() % 100) / 7);
    const float h = g_Flare.fHalfSize;
    const float x = g_Flare.vScreen.x + jx - kFlarePixelCentre;
    const float y = g_Flare.vScreen.y + jy - kFlarePixelCentre;
    ScreenVertex quad[4];
    quad[0].Set(x - h, y + h, 0.0f, 1.0f, dwColour, 0.0f, 1.0f);
    quad[1].Set(x - h, y - h, 0.0f, 1.0f, dwColour, 0.0f, 0.0f);
    quad[2].Set(x + h, y + h, 0.0f, 1.0f, dwColour, 1.0f, 1.0f);
    quad[3].Set(x + h, y - h, 0.0f, 1.0f, dwColour, 1.0f, 0.0f);
    (void)r.SetVertexShader(kScreenVertexFvf);
    (void)r.DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, kScreenVertexStride);

    (void)r.SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    (void)r.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    (void)r.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    return 2;
}

void RenderFlareStep() {
    if (g_bLevelLoaded.load(std::memory_order_acquire) != 0) (void)RenderFlare();
}
