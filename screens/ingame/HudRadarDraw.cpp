// The radar and the map view drawn: turned quads of two coordinate sets, the round mask on stage 1.
#include <cmath>

#include "engine/renderer/Renderer.h"
#include "screens/ingame/HudRadar.h"
#include "screens/ingame/HudWnd.h"

namespace {

using ingame::CHudRadarTextures;
using ingame::CHudRadarView;
using ingame::CRadarVertex;

constexpr float kPi = 3.14159265f;
constexpr float kMapPixels = 256.0f;
constexpr DWORD kWhite = 0xFFFFFFFF;
// The radar takes these as screen pixels, the map as layout units that grow with its scale.
constexpr float kSoldierArrow = 10.0f, kOwnArrow = 16.0f, kFlag = 16.0f, kEventPoint = 16.0f;
constexpr int kNumberSide = 256;

// One textured strip of the radar format; nothing without a texture.
void DrawQuad(CRenderer* pDevice, CBaseTexture* pTexture, const CRadarVertex (&quad)[4]) {
    // Without this test a missing picture would still draw its quad, only untextured.
    if (pTexture == nullptr) return;
    (void)pDevice->SetTexture(0, pTexture);
    (void)pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, ingame::kRadarStride);
}

// Both stages change together because the radar's picture and mask coordinates both run outside
// 0..1. Clamping repeats the edge texels there, where wrapping would bring in the opposite side.
void SetStages(CRenderer* pDevice, DWORD dwAddress) {
    for (DWORD stage = 0; stage < 2; ++stage) {
        (void)pDevice->SetTextureStageState(stage, D3DTSS_ADDRESSU, dwAddress);
        (void)pDevice->SetTextureStageState(stage, D3DTSS_ADDRESSV, dwAddress);
    }
}

// The mask on stage 1: the colour passes, the alpha is multiplied by the mask's.
void BindMask(CRenderer* pDevice, CBaseTexture* pMask) {
    (void)pDevice->SetTexture(1, pMask);
    (void)pDevice->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    (void)pDevice->SetTextureStageState(1, D3DTSS_COLOROP,
                                        pMask != nullptr ? D3DTOP_SELECTARG2 : D3DTOP_DISABLE);
    (void)pDevice->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    (void)pDevice->SetTextureStageState(1, D3DTSS_ALPHAOP,
                                        pMask != nullptr ? D3DTOP_MODULATE : D3DTOP_DISABLE);
    (void)pDevice->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    (void)pDevice->SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
}

// Stage 1 as the scene passes leave it for each other (the current colour times the texture): the
// terrain pass of the next frame sets only its operation, and with both arguments left at the
// current colour it would double the ground's colour onto itself, white.
void UnbindMask(CRenderer* pDevice) {
    (void)pDevice->SetTexture(1, nullptr);
    (void)pDevice->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    (void)pDevice->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
    (void)pDevice->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TEXTURE);
    (void)pDevice->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    (void)pDevice->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
    (void)pDevice->SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_TEXTURE);
    (void)pDevice->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
}

// Additive blending adds the colour times its alpha to what is already drawn; otherwise the quad
// is mixed in by its alpha. DrawEvents switches it on and off again around its own icons.
void SetAdditive(CRenderer* pDevice, bool bAdditive) {
    (void)pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    (void)pDevice->SetRenderState(D3DRS_DESTBLEND, bAdditive ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
}

// Places icons on the radar: offsets from the viewed soldier turned with the radar, every quad
// masked round.
struct CRadarPainter {
    CRenderer* pDevice;
    // Held by reference, so a painter must not outlive the view it was built from.
    const CHudRadarView& view;
    // The radar's centre and size are in layout units; sx and sy turn them into screen pixels.
    float cx, cy, sx, sy, W, H;

    void Icon(CBaseTexture* pTexture, float wx, float wz, float fSize, float fTurn, DWORD colour) const {
        float ox = 0.0f, oy = 0.0f;
        if (!ingame::RadarOffset(view.box, wx - view.fViewedX, wz - view.fViewedZ, &ox, &oy)) return;
        // Layout sizes: the icon keeps its screen size whatever the scale.
        CRadarVertex quad[4];
        // The offset is rescaled from the 256-pixel picture to W x H and turned by minus the
        // heading, so that what lies ahead points up. Looking along +x (heading pi/2), a soldier
        // ahead has the offset (k, 0), which becomes (0, -k), straight above the centre. The
        // icon's own turn is separate and does not move it.
        ingame::BuildRotatedQuad(quad, cx, cy, ox * W / kMapPixels, oy * H / kMapPixels, -view.fHeading,
                                 fSize / sx, fSize / sy, fTurn, 0.0f, 0.0f, 1.0f, 1.0f, colour, sx, sy);
        // Measured from the radar's centre, not the icon's, so an icon near the rim is cut by the
        // same mask as the picture.
        ingame::SetMaskTexCoords(quad, cx, cy, W, H, sx, sy);
        DrawQuad(pDevice, pTexture, quad);
    }
};

// Places icons on the map: linear in the rectangle, north up.
struct CMapPainter {
    CRenderer* pDevice;
    const CHudRadarView& view;
    // Here x and y are the rectangle's top left corner, unlike the centre that CRadarPainter
    // keeps.
    float x, y, sx, sy, W, H;

    // The picture rectangle lets one cell of a larger sheet be drawn, and fShiftX moves the quad
    // sideways in layout units so that a number can stand beside its arrow. The first six
    // parameters match CRadarPainter::Icon, which lets DrawEvents take either painter.
    void Icon(CBaseTexture* pTexture, float wx, float wz, float fSize, float fTurn, DWORD colour,
              float u = 0.0f, float v = 0.0f, float du = 1.0f, float dv = 1.0f, float fShiftX = 0.0f) const {
        float px = 0.0f, py = 0.0f;
        if (!ingame::MapPoint(view.box, wx, wz, x, y, W, H, &px, &py)) return;
        CRadarVertex quad[4];
        ingame::BuildRotatedQuad(quad, px, py, fShiftX, 0.0f, 0.0f, fSize, fSize, fTurn, u, v, du, dv, colour,
                                 sx, sy);
        DrawQuad(pDevice, pTexture, quad);
    }
};

template <class Painter>
void DrawEvents(CRenderer* pDevice, const Painter& painter, const CHudRadarView& view,
                const CHudRadarTextures& t) {
    // Has to be undone after the loop, or the icons drawn next would be added to the picture as
    // well.
    SetAdditive(pDevice, true);
    for (const ingame::CRadarEvent& e : view.events) {
        // The time left runs down, giving two pulses a second. At 1.75 seconds p is 3.5 and f is
        // 0.5: alpha 128, a circle of 0.5 * 128 + 16 = 80, and the point turned by 3.5 quarter
        // turns. Within a pulse f falls from 1 to 0, so the circle grows from 16 towards 144 while
        // both icons fade.
        const float p = 2.0f * e.fTime;
        const float f = p - std::floor(p);
        const DWORD colour = ingame::EventColour(e.nKind, f);
        painter.Icon(t.pPoint, e.x, e.z, kEventPoint, p * kPi * 0.5f, colour);
        painter.Icon(t.pCircle, e.x, e.z, (1.0f - f) * 128.0f + 16.0f, 0.0f, colour);
    }
    SetAdditive(pDevice, false);
}

// Any owner other than 0 or 1, such as the -1 of a free point, gets the third flag.
CBaseTexture* FlagTexture(const CHudRadarTextures& t, int nOwner) {
    return nOwner == 0 ? t.pFlags[0] : (nOwner == 1 ? t.pFlags[1] : t.pFlags[2]);
}

}  // namespace

void CHudWnd::DrawRadar(CRenderer* pDevice, float cx, float cy, float sx, float sy, float W, float H,
                        const CHudRadarView& view, const CHudRadarTextures& t, short* pSelectedPoint) {
    // The radar is centred on the viewed soldier, so without one there is nothing to place.
    if (pDevice == nullptr || !view.bViewed) return;
    (void)pDevice->SetVertexShader(ingame::kRadarFvf);
    SetStages(pDevice, D3DTADDRESS_CLAMP);
    BindMask(pDevice, t.pMask);
    // Without a usable box the picture is still drawn, centred on its middle (128, 128), but no
    // icon can be placed.
    if (view.box.Usable() || t.pMap != nullptr) {
        float px = kMapPixels * 0.5f, pz = kMapPixels * 0.5f;
        if (view.box.Usable()) {
            px = (view.fViewedX - view.box.fMinX) * kMapPixels / (view.box.fMaxX - view.box.fMinX);
            pz = (view.fViewedZ - view.box.fMinZ) * kMapPixels / (view.box.fMaxZ - view.box.fMinZ);
        }
        CRadarVertex quad[4];
        // Takes a window of W x H picture pixels centred on the viewed soldier. With W 256 and px
        // 64 it starts at u 0.25 - 0.5 = -0.25 and spans 1, so its middle is at 0.25. The z term
        // is subtracted from 1 because the picture's top edge is the largest z.
        ingame::BuildRotatedQuad(quad, cx, cy, 0.0f, 0.0f, 0.0f, W, H, -view.fHeading,
                                 px / kMapPixels - W / 512.0f, 1.0f - pz / kMapPixels - H / 512.0f,
                                 W / kMapPixels, H / kMapPixels, kWhite, sx, sy);
        ingame::SetMaskTexCoords(quad, cx, cy, W, H, sx, sy);
        DrawQuad(pDevice, t.pMap, quad);
    }
    const CRadarPainter painter{pDevice, view, cx, cy, sx, sy, W, H};
    // Later layers cover earlier ones: soldiers, then units, then flags.
    if (ingame::ShowsIconLayers(view)) {
        for (const ingame::CRadarSoldier& s : view.soldiers) {
            if (!ingame::ShowsSoldier(view, s)) continue;
            // World facing minus the heading gives the turn on the screen, so a soldier facing the
            // way the camera looks points straight up.
            painter.Icon(t.pPlayer, s.x, s.z, kSoldierArrow, s.fFacing - view.fHeading,
                         ingame::SoldierColour(view, s));
        }
        for (const ingame::CRadarUnit& u : view.units) {
            DWORD colour = kWhite;
            if (!ingame::ShowsUnit(view, u, false, &colour)) continue;
            // The index cannot be -1 here, since ShowsUnit has already refused kinds outside 1..6.
            painter.Icon(t.pVehicles[ingame::UnitIconIndex(u.nKind)], u.x, u.z,
                         static_cast<float>(ingame::UnitIconSize(u.nKind)), u.fHeading - view.fHeading,
                         colour);
        }
        for (const ingame::CRadarPoint& p : view.points) {
            // Not turned: the flag stands upright whatever the heading.
            painter.Icon(FlagTexture(t, p.nOwner), p.x, p.z, kFlag, 0.0f, kWhite);
            // Drawing also drops the selection of a point that the viewed half does not own. The
            // pointer may be null, and nothing is dropped while the icon layers are hidden.
            if (pSelectedPoint != nullptr && *pSelectedPoint == p.nIndex && p.nOwner != view.nViewedHalf)
                *pSelectedPoint = -1;
        }
    }
    // Events do not depend on ShowsIconLayers, so they appear even where soldiers, units and flags
    // are left out.
    if (view.box.Usable()) DrawEvents(pDevice, painter, view, t);
    // Drawn last, over everything else, and never turned, because the radar itself turns around
    // this arrow.
    if (!view.bViewedRides && t.pPlayer != nullptr) {
        CRadarVertex quad[4];
        ingame::BuildRotatedQuad(quad, cx, cy, 0.0f, 0.0f, 0.0f, kOwnArrow / sx, kOwnArrow / sy, 0.0f, 0.0f,
                                 0.0f, 1.0f, 1.0f, kWhite, sx, sy);
        ingame::SetMaskTexCoords(quad, cx, cy, W, H, sx, sy);
        DrawQuad(pDevice, t.pPlayer, quad);
    }
    // Puts back wrapping and the stage 1 arguments, which would otherwise carry over into later
    // drawing.
    SetStages(pDevice, D3DTADDRESS_WRAP);
    UnbindMask(pDevice);
}

void CHudWnd::DrawMap(CRenderer* pDevice, float x, float y, float sx, float sy, float W, float H,
                      const CHudRadarView& view, const CHudRadarTextures& t) {
    if (pDevice == nullptr) return;
    (void)pDevice->SetVertexShader(ingame::kRadarFvf);
    // The map has no round mask, so stage 1 is switched off before its first quad.
    UnbindMask(pDevice);
    CRadarVertex quad[4];
    ingame::BuildRotatedQuad(quad, x + W * 0.5f, y + H * 0.5f, 0.0f, 0.0f, 0.0f, W, H, 0.0f, 0.0f, 0.0f, 1.0f,
                             1.0f, kWhite, sx, sy);
    DrawQuad(pDevice, t.pMap, quad);
    // The picture alone needs no box; everything below goes through MapPoint and does.
    if (!view.box.Usable()) return;
    const CMapPainter painter{pDevice, view, x, y, sx, sy, W, H};
    if (ingame::ShowsIconLayers(view)) {
        // The reverse of the radar's order: units lie under the soldiers, so arrows and numbers
        // stay readable.
        for (const ingame::CRadarUnit& u : view.units) {
            DWORD colour = kWhite;
            if (!ingame::ShowsUnit(view, u, true, &colour)) continue;
            painter.Icon(t.pVehicles[ingame::UnitIconIndex(u.nKind)], u.x, u.z,
                         static_cast<float>(ingame::UnitIconSize(u.nKind)), u.fHeading, colour);
        }
        for (const ingame::CRadarSoldier& s : view.soldiers) {
            // The number cell below is computed from the slot, so slots outside 0..31 are skipped.
            if (s.nSlot < 0 || s.nSlot >= ingame::kSoldierSlots) continue;
            // ShowsSoldier is not used because the map also shows the viewed, the riding and the
            // dead soldiers, which it would refuse.
            if (s.nTeam != view.nViewedTeam && !view.bReveal) continue;
            painter.Icon(t.pPlayer, s.x, s.z, kSoldierArrow, s.fFacing, ingame::SoldierColour(view, s));
            const float fSide = static_cast<float>(kNumberSide);
            // A soldier without health gets the marker cell of the 512-wide sheet in place of the
            // number, 14 units to the right of the arrow.
            if (s.nHealth < 1) {
                painter.Icon(t.pSecond, s.x, s.z, 16.0f, 0.0f, kWhite, 221.0f / 512.0f, 274.0f / 512.0f,
                             13.0f / 512.0f, 14.0f / 512.0f, 14.0f);
            } else {
                // Each half of the slots has its own row of 16-pixel cells. Slot 21 gives j 5 and
                // row 64, the cell at (80, 64), so u is 0.3125 and v is 0.25.
                const int j = s.nSlot % (ingame::kSoldierSlots / 2);
                const int nRow = s.nSlot >= ingame::kSoldierSlots / 2 ? 64 : 0;
                painter.Icon(
                    t.pNumbers, s.x, s.z, 16.0f, 0.0f, kWhite, static_cast<float>(16 * (j % 16)) / fSide,
                    static_cast<float>(16 * (j / 16) + nRow) / fSide, 16.0f / fSide, 16.0f / fSide, 14.0f);
            }
        }
    }
    for (const ingame::CRadarPoint& p : view.points)
        painter.Icon(FlagTexture(t, p.nOwner), p.x, p.z, kFlag, 0.0f, kWhite);
    DrawEvents(pDevice, painter, view, t);
}
