// The scope picture over the screen, the lock-on frame of the guided launchers and the engage
// gauges over the level's bomb targets.
#include <kv/d3d8/D3D8.h>

#include <cmath>
#include <cstdio>

#include "engine/camera/Camera.h"
#include "engine/math/Matrix4.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/WorldToScreen.h"
#include "engine/services/GameGlobals.h"
#include "engine/sound/SoundEmitter.h"
#include "game/leveldata/BombSite.h"
#include "game/leveldata/FrameFlags.h"
#include "game/leveldata/LevelFlags.h"
#include "game/services/GameRenderer.h"
#include "models/char/CharModelBase.h"
#include "physics/services/GlueFrame.h"
#include "physics/unit/PhysicUnit.h"
#include "physics/world/PhysicWorld.h"
#include "render/effects/ScreenVertex.h"
#include "render/passes/Overlays.h"
#include "render/services/OverlayServices.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/models/CharModel.h"
#include "soldier/services/LocalControlValues.h"
#include "ui/sprite/Sprite.h"

// The lock-on overlay multiplies this by 255 and keeps the low byte as alpha, so the value may
// pass 1 without a wrap of its own.
float g_fLockOnBlink = 0.0f;

namespace {

constexpr std::uint32_t kLockedColour = 0xBFFF0000u;
constexpr std::uint32_t kAimingColour = 0xBF00FF00u;
// The alpha byte is 0 because the locked bar ORs its blinking alpha into it; alpha bits set here
// would stay lit through the blink.
constexpr std::uint32_t kLockBarRgb = 0x00FF4C4Cu;
constexpr std::uint32_t kGaugeRed = 0xFFFF0000u;
constexpr int kOverlayAtlas = 128;
constexpr int kLockOnKindUnit = 0;
constexpr int kLockOnKindSoldier = 1;
constexpr int kSoldierSlotCount = 32;
constexpr std::uint32_t kLockOnTextFormat = 0x208;
constexpr std::uint32_t kEngageTextFormat = 0x20;
// Added to the target's world y before projection, so that the marker stands above the target and
// not on it.
constexpr float kBombMarkerRise = 20.0f;
// Turns a world distance into the number shown: 1010 units give 40.4, drawn as 40.
constexpr float kDistanceUnit = 0.04f;
constexpr float kBeepFarDistance = 1000.0f;
constexpr float kBeepNearDistance = 300.0f;

// The point the lock-on frame sits over: a unit's box centre or a soldier's light point; the origin
// for another kind, a unit index the world lacks or a slot without a soldier.
CVector3 LockOnTargetPoint() {
    // The centre is the midpoint of the two box corners, elements 0 to 2 and 3 to 5, so their
    // order does not matter: x values of 10 and 30 give 20.
    if (g_nLockOnMode == kLockOnKindUnit) {
        const CPhysicUnit* pUnit =
            g_pPhysicWorld != nullptr ? g_pPhysicWorld->GetUnit(g_nLockOnTarget) : nullptr;
        if (pUnit == nullptr) return {};
        float box[6] = {};
        pUnit->GetAABB(box);
        return CVector3((box[0] + box[3]) * 0.5f, (box[1] + box[4]) * 0.5f, (box[2] + box[5]) * 0.5f);
    }
    // The slot is range-checked before GetChar sees it, so a negative target or one of 32 and
    // above ends at the origin.
    if (g_nLockOnMode == kLockOnKindSoldier && g_nLockOnTarget >= 0 && g_nLockOnTarget < kSoldierSlotCount) {
        const CChar* pSoldier = CharData::GetChar(g_nLockOnTarget);
        if (pSoldier == nullptr || pSoldier->m_pModel == nullptr) return {};
        // The light offset is relative to the model, so the model's world matrix has to place it;
        // the frame then follows the soldier as it moves and turns.
        const CVector4 p = pSoldier->m_pModel->m_WorldMatrix.Transform(pSoldier->m_vLightOffset);
        return CVector3(p.x, p.y, p.z);
    }
    return {};
}

// An untextured bar: the sprite quad with no texture bound.
void DrawOverlayBar(CRenderer& r, float x, float y, float fWidth, float fHeight, std::uint32_t dwArgb) {
    (void)r.SetTexture(0, nullptr);
    // With no texture bound the colour alone fills the quad. The texture stays unbound afterwards,
    // so a picture drawn after a bar must bind its own again.
    UI::DrawSprite(x, y, fWidth, fHeight, 0.0f, 0.0f, 1.0f, 1.0f, 1, 1, static_cast<int>(dwArgb));
}

// Truncates and does not clamp: 0.456 gives 45, and 100 appears only once the fraction reaches 1.
int PercentOf(float fFraction) {
    return static_cast<int>(fFraction * 100.0f);
}

}  // namespace

void DrawScopeOverlay(CBaseTexture* pTexture) {
    if (g_bLevelLoaded.load(std::memory_order_acquire) == 0 || !g_bZoomed) return;
    CRenderer* pRenderer = GetGameRenderer();
    if (pRenderer == nullptr) return;
    CRenderer& r = *pRenderer;
    // Direct3D 8 puts pixel centres on whole coordinates, so the quad is shifted by half a pixel
    // to cover pixels exactly: a width of 1024 runs from -0.5 to 1023.5.
    const float fRight = static_cast<float>(r.m_d3dsdBackBuffer.Width) - 0.5f;
    const float fBottom = static_cast<float>(r.m_d3dsdBackBuffer.Height) - 0.5f;
    ScreenVertex quad[4];
    // The corners go top left, top right, bottom left, bottom right, the order in which a strip's
    // two triangles fill the rectangle.
    quad[0].Set(-0.5f, -0.5f, 1.0f, 1.0f, 0xFFFFFFFFu, 0.0f, 0.0f);
    quad[1].Set(fRight, -0.5f, 1.0f, 1.0f, 0xFFFFFFFFu, 1.0f, 0.0f);
    quad[2].Set(-0.5f, fBottom, 1.0f, 1.0f, 0xFFFFFFFFu, 0.0f, 1.0f);
    quad[3].Set(fRight, fBottom, 1.0f, 1.0f, 0xFFFFFFFFu, 1.0f, 1.0f);
    (void)r.SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    (void)r.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    (void)r.SetTexture(0, pTexture);
    (void)r.SetTexture(1, nullptr);
    (void)r.SetVertexShader(kScreenVertexFvf);
    (void)r.DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, kScreenVertexStride);
    (void)r.SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
}

// Reads the lock-on mode, target, meter and locked flag but changes only the blink. With the meter
// at 0 or below it just switches depth testing on; after a drawn frame blending stays on as well.
void DrawLockOnOverlay() {
    if (g_bLevelLoaded.load(std::memory_order_acquire) == 0) return;
    CRenderer* pRenderer = GetGameRenderer();
    if (pRenderer == nullptr) return;
    CRenderer& r = *pRenderer;
    if (g_fLockOnMeter > 0.0f) {
        CVector4 screen;
        (void)WorldToScreen(&screen, pRenderer, LockOnTargetPoint());
        const float sx = screen.x;
        const float sy = screen.y;
        const std::uint32_t dwColour = g_bLockedOn ? kLockedColour : kAimingColour;
        (void)r.SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        (void)r.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        // A missing picture leaves out only the frame; the bar and the text are still drawn.
        CBaseTexture* pLockOn = OverlayServices::GetHudPicture(OverlayServices::HudPicture::LockOn);
        if (g_bLockedOn) {
            // The blink is a saw tooth: only the low eight bits of the growing value count.
            const std::uint32_t dwAlpha =
                static_cast<std::uint32_t>(static_cast<int>(g_fLockOnBlink * 255.0f)) & 0xFFu;
            if (pLockOn != nullptr) {
                (void)r.SetTexture(0, pLockOn);
                // The cut from the atlas has the same 126 x 62 size as the drawn rectangle, so the
                // picture is not scaled.
                UI::DrawSprite(sx - 15.0f, sy - 15.0f, 126.0f, 62.0f, 1.0f, 44.0f, 126.0f, 62.0f,
                               kOverlayAtlas, kOverlayAtlas, static_cast<int>((dwAlpha << 24) | 0x00FFFFFFu));
            }
            DrawOverlayBar(r, sx - 15.0f, sy + 50.0f, 130.0f, 8.0f, (dwAlpha << 24) | kLockBarRgb);
            // Scaling by the frame time gives about three alpha ramps a second at any frame rate.
            // A blink of 0.5 gives alpha 127; 1.5 gives 382, whose low byte is 126.
            g_fLockOnBlink += 3.0f * g_fFrameTime;
        } else {
            if (pLockOn != nullptr) {
                (void)r.SetTexture(0, pLockOn);
                // The colour -1 is 0xFFFFFFFF, opaque white, which leaves the picture untinted.
                UI::DrawSprite(sx - 15.0f, sy - 15.0f, 41.0f, 41.0f, 1.0f, 1.0f, 41.0f, 41.0f, kOverlayAtlas,
                               kOverlayAtlas, -1);
            }
            // The bar grows with the meter towards the 130 pixels of the locked bar: a meter of
            // 0.5 draws 65.
            DrawOverlayBar(r, sx - 15.0f, sy + 50.0f, 130.0f * g_fLockOnMeter, 8.0f, dwColour);
            char szText[32];
            std::snprintf(szText, sizeof szText, "Targeting..%d%%", PercentOf(g_fLockOnMeter));
            GameGlue::DrawHeadlineText(sx + 20.0f, sy + 30.0f, szText, kLockOnTextFormat, 1.0f, dwColour);
            GameGlue::FlushHeadlineFont();
        }
    }
    (void)r.SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
}

namespace Render {

// Also drives the beeps, so they are updated only on frames that get past the checks here. There
// is no level check: with an empty site list only the device states are touched.
void RenderEngageGauges() {
    if (g_bShowInterface == 0) return;
    CRenderer* pRenderer = GetGameRenderer();
    if (pRenderer == nullptr) return;
    CRenderer& r = *pRenderer;
    (void)r.SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    (void)r.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    CBaseTexture* pBomb = OverlayServices::GetHudPicture(OverlayServices::HudPicture::Bomb);
    for (BombSite* pSite : g_BombSites) {
        if (pSite == nullptr) continue;
        const CVector3 vTarget(pSite->x, pSite->y, pSite->z);
        const bool bPlanted = pSite->flag != 0;
        // A planted bomb beeps within its range; an idle one is silent.
        if (pSite->pBeep != nullptr) {
            // Both distances are written on every pass, so a site that changes between planted and
            // idle needs no other step to switch its beep.
            pSite->pBeep->m_fRadius = bPlanted ? kBeepFarDistance : 0.0f;
            pSite->pBeep->m_fMinDistance = bPlanted ? kBeepNearDistance : 0.0f;
            if (bPlanted && g_pCamera != nullptr) pSite->pBeep->Update(g_pCamera);
        }
        const std::uint32_t dwMarker = bPlanted ? kGaugeRed : 0xFFFFFFFFu;
        CVector4 screen;
        (void)WorldToScreen(&screen, pRenderer, CVector3(vTarget.x, vTarget.y + kBombMarkerRise, vTarget.z));
        // A negative w means the point is behind the camera, where its projection would still land
        // at some screen position. The test comes after the beep, so a planted bomb behind the
        // viewer is still heard.
        if (screen.w < 0.0f) continue;
        const float sx = screen.x;
        const float sy = screen.y;
        if (pBomb != nullptr) {
            (void)r.SetTexture(0, pBomb);
            // Here the whole 128 x 128 picture is shrunk to 41 x 41, unlike the unscaled cuts of
            // the lock-on frame.
            UI::DrawSprite(sx - 15.0f, sy - 15.0f, 41.0f, 41.0f, 1.0f, 1.0f, 128.0f, 128.0f, kOverlayAtlas,
                           kOverlayAtlas, static_cast<int>(dwMarker));
        }
        // Without a camera the distance is measured from the world origin.
        const CVector3 vEye = g_pCamera != nullptr ? g_pCamera->m_vEye : CVector3();
        const float fDistance = std::sqrt(vTarget.Subtract(vEye).LengthSq());
        // The distance runs to the target itself, not to the raised marker, and is padded with
        // zeros: 40 shows as 040.
        DrawDigits(sx - 10.0f, sy - 15.0f, static_cast<int>(fDistance * kDistanceUnit), true, 0xFFFFFFFFu,
                   1.0f, true);
        // The progress in seconds as a percentage of the 10 seconds a charge takes, in one product so
        // that 9.9 s gives 99 and not 98.99...
        const int nPercent = static_cast<int>(pSite->time * 10.0f);
        // The text is hidden at both ends: an untouched site at 0 shows none, 4.56 s shows 45%,
        // and from 9.9 s (99) it disappears.
        if (nPercent >= 1 && nPercent <= 98) {
            char szText[32];
            std::snprintf(szText, sizeof szText, " Engageing..%d%%", nPercent);
            GameGlue::DrawHeadlineText(sx - 50.0f, sy - 30.0f, szText, kEngageTextFormat, 1.0f, kGaugeRed);
            GameGlue::FlushHeadlineFont();
        }
    }
    (void)r.SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    (void)r.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
}

}  // namespace Render
