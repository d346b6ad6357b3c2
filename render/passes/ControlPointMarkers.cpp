// The number glyphs the markers use, the control-point markers with their distance and label
// (kept to the screen's edge while their point is out of sight), and the objective beam.
#include <kv/d3d8/D3D8.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/math/Frustum.h"
#include "engine/math/Matrix4.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "engine/profiler/ProfilerScope.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/WorldToScreen.h"
#include "engine/services/GameGlobals.h"
#include "game/leveldata/ControlDevice.h"
#include "game/leveldata/ControlPoint.h"
#include "game/leveldata/ControlPointState.h"
#include "game/leveldata/FrameFlags.h"
#include "game/leveldata/LevelFlags.h"
#include "game/leveldata/SpriteVertex.h"
#include "game/services/GameRenderer.h"
#include "physics/services/GlueFrame.h"
#include "physics/services/GlueGame.h"
#include "render/effects/SpritePack.h"
#include "render/effects/TraceEffect.h"
#include "render/passes/Overlays.h"
#include "render/services/OverlayServices.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/SoldierList.h"
#include "ui/sprite/Sprite.h"

namespace {

// Draws screen-space markers for a level's control points and, in one game mode, a tall textured
// quad standing in the world. RenderControlPoints gathers the points, orders them by distance and
// updates their entries in g_ControlPointStates, whose last screen position, fade and highlight
// time carry over from frame to frame. It then picks a place and a look for a marker and passes
// them to DrawMarker, which layers picture, digits and label through UI::DrawSprite. The markers
// draw with depth testing off and blending on, and both are put back after the loop.
// RenderBeamMarker shares none of that state and builds its quad from g_ControlDevice.
constexpr const char* kControlPointsLabel = "Render::RenderControlPoints";
// The digit picture is 32 texels square and holds cells of 7 by 10, four to a row. Digits use
// cells 0 to 9 and the unit sign follows in cell 10.
constexpr int kDigitAtlas = 32;
constexpr int kUnitGlyph = 10;
constexpr int kLabelAtlas = 256;
// The markers drawn in one frame; a level with more control points draws the nearest of the first
// this many.
constexpr std::size_t kMaxMarkers = 256;
// World units added to a point's height; projection, the frustum test and the printed distance use
// this raised position.
constexpr float kMarkerRise = 100.0f;
// 25 world units count as one printed unit, so a marker 2500 units away reads 100.
constexpr float kDistanceUnit = 0.04f;
// Pixels between the screen border and the rectangle that edge markers are clamped to. A plain
// marker, with a half size of 8, just touches the border.
constexpr float kEdgeInset = 8.0f;
constexpr float kPulseRate = 18.84955592153876f;  // three pulses a second
constexpr float kPlainAlpha = 191.0f / 255.0f;
constexpr int kBeamGameMode = 4;
constexpr float kBeamHalfWidth = 20.0f;
constexpr float kBeamHeight = 5000.0f;

// One marker waiting to be sorted. nDistance is in whole world units and measured to the unraised
// point; it serves the ordering, while the printed distance is worked out later. nIndex keeps the
// link to g_ControlPointStates, which sorting would otherwise lose.
struct MarkerEntry {
    int nDistance = 0;
    int nIndex = 0;
    const ControlPoint* pPoint = nullptr;
};

// Packs channels as 0xAARRGGBB. Values are clamped to 0..1 first so that none spills into its
// neighbour, then truncated: 0.5 gives 127, not 128.
std::uint32_t ArgbOf(float fAlpha, float fRed, float fGreen, float fBlue) {
    auto channel = [](float f) { return static_cast<std::uint32_t>(std::clamp(f, 0.0f, 1.0f) * 255.0f); };
    return (channel(fAlpha) << 24) | (channel(fRed) << 16) | (channel(fGreen) << 8) | channel(fBlue);
}

// Expects the digit picture to be bound already, as DrawDigits does. Glyph 10 sits in column 10 %
// 4 = 2 and row 10 / 4 = 2, so its cell starts at (14, 20). The scale enlarges the drawn size and
// leaves the source cell alone.
void DrawGlyph(float x, float y, int nGlyph, std::uint32_t dwArgb, float fScale) {
    UI::DrawSprite(x, y, 7.0f * fScale, 10.0f * fScale, 7.0f * static_cast<float>(nGlyph % 4),
                   10.0f * static_cast<float>(nGlyph / 4), 7.0f, 10.0f, kDigitAtlas, kDigitAtlas,
                   static_cast<int>(dwArgb));
}

// The label cell's top row for the owner: team 1 at 64, nobody at 128, team 0 at 256 (which the
// wrapping addressing of the stage maps back to the top row).
float LabelBand(int nOwner) {
    if (nOwner == 1) return 64.0f;
    if (nOwner == 0) return 256.0f;
    return 128.0f;
}

// Which side of the screen an out-of-sight marker keeps to.
enum class Edge { Top, Bottom, Left, Right };

// Where the line from the centre towards (x, y) meets the screen rectangle shrunk by the inset, and
// on which edge; the vertical limit wins a tie.
Edge ClampToEdge(float cx, float cy, float* px, float* py) {
    // On an 800 by 600 screen the centre is (400, 300) and the limits are 392 and 292. A point at
    // (1200, 500) gives tx = 0.49 and ty = 1.46, so it lands at (792, 398) on the right edge. The
    // factor is not capped at 1: a point inside the rectangle is pushed outwards to the edge as
    // well.
    const float dx = *px - cx;
    const float dy = *py - cy;
    const float fHalfWidth = std::max(0.0f, cx - kEdgeInset);
    const float fHalfHeight = std::max(0.0f, cy - kEdgeInset);
    // An axis without offset gets an infinite factor, so the other axis decides. Both offsets
    // being zero would yield NaN positions, which is why the caller skips points at the centre.
    const float tx = dx != 0.0f ? fHalfWidth / std::fabs(dx) : INFINITY;
    const float ty = dy != 0.0f ? fHalfHeight / std::fabs(dy) : INFINITY;
    const float t = std::min(tx, ty);
    *px = cx + dx * t;
    *py = cy + dy * t;
    // Screen y grows downwards, so a negative dy means the top edge.
    if (ty <= tx) return dy < 0.0f ? Edge::Top : Edge::Bottom;
    return dx < 0.0f ? Edge::Left : Edge::Right;
}

// The defaults describe an unhighlighted marker of the player's own team in view. dwRgb must keep
// its top byte clear, because DrawMarker ORs the alpha into it.
struct MarkerLook {
    float fHalf = 8.0f;  // half the marker's size: 8, or 16 while highlighted
    float fAlpha = kPlainAlpha;
    std::uint32_t dwRgb = 0xFFFFFFu;
};

// The marker at (x, y) in the owner colour, its distance digits at (fDigitsX, fDigitsY) and its label.
void DrawMarker(CRenderer& r, CBaseTexture* pMarker, CBaseTexture* pLabels, float x, float y,
                const MarkerLook& look, float fDigitsX, float fDigitsY, int nDistance, int nLabel,
                int nOwner) {
    // Holds just the alpha byte, ready to be combined with a 24-bit colour: 0.75 gives 0xBF000000,
    // and with red 0xBFFF0000.
    const std::uint32_t dwAlpha = ArgbOf(look.fAlpha, 0.0f, 0.0f, 0.0f);
    // The marker picture is added to the scene, then the destination blend returns to inverse
    // source alpha for the digits and label. A missing picture drops this layer alone.
    if (pMarker != nullptr) {
        (void)r.SetTexture(0, pMarker);
        (void)r.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        (void)r.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        UI::DrawSprite(x - look.fHalf, y - look.fHalf, 2.0f * look.fHalf, 2.0f * look.fHalf, 0.0f, 0.0f, 1.0f,
                       1.0f, 1, 1, static_cast<int>(dwAlpha | look.dwRgb));
        (void)r.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    }
    const float s = look.fHalf / 8.0f;
    // DrawDigits binds its own picture to stage 0, so the label picture has to be bound after this
    // call.
    DrawDigits(fDigitsX, fDigitsY, nDistance, true, dwAlpha | 0xFFFFFFu, s, true);
    if (pLabels != nullptr) {
        // Labels count from 1 and cells from 0, sixteen to a row. Label 18 gives n = 17: column 1,
        // second row of the owner's band. The double modulo keeps the column within 0..15 even for
        // a negative n, so -1 becomes 15.
        const int n = nLabel - 1;
        const float u = 16.0f * static_cast<float>(((n % 16) + 16) % 16);
        const float v = LabelBand(nOwner) + 16.0f * static_cast<float>(n / 16);
        (void)r.SetTexture(0, pLabels);
        // The sprite's half-pixel shift puts the cell from (x - 8.5, y - 8.5) to (x + 7.5, y + 7.5).
        UI::DrawSprite(x - 8.0f, y - 8.0f, 16.0f, 16.0f, u, v, 16.0f, 16.0f, kLabelAtlas, kLabelAtlas,
                       static_cast<int>(dwAlpha | 0xFFFFFFu));
    }
}

// The team whose points show white: that of the own room slot, or of the watched soldier's slot
// while observing.
int LocalTeam() {
    const int nSlot = SessionGlue::IsObserver() ? CharData::GetLocalCharIndex() : SessionGlue::GetOwnSlot();
    return SessionGlue::GetSlotTeam(nSlot);
}

}  // namespace

// Prints the last three digits of nValue, with negative values shown as 0. With leading zeros 7
// reads 007, which gives the markers a fixed width. Blending is left to the caller, and the digit
// picture stays bound to stage 0 on return.
void DrawDigits(float x, float y, int nValue, bool bLeadingZeros, std::uint32_t dwArgb, float fScale,
                bool bUnitGlyph) {
    CRenderer* pRenderer = GetGameRenderer();
    CBaseTexture* pNumber = OverlayServices::GetHudPicture(OverlayServices::HudPicture::Number);
    if (pRenderer == nullptr || pNumber == nullptr) return;
    (void)pRenderer->SetTexture(0, pNumber);
    (void)pRenderer->SetTexture(1, nullptr);
    const int nShown = std::max(0, nValue);
    const float fAdvance = 7.0f * fScale;
    const int nHundreds = nShown % 1000 / 100;
    const int nTens = nShown % 100 / 10;
    // The comparison with 100 keeps a zero hundreds digit when higher digits were cut off: 1005
    // prints 005 rather than 5. The tens test below does the same for 105, whose middle zero would
    // otherwise vanish.
    if (nHundreds > 0 || nShown > 100 || bLeadingZeros) {
        DrawGlyph(x, y, nHundreds, dwArgb, fScale);
        x += fAdvance;
    }
    if (nTens > 0 || nShown > 10 || bLeadingZeros) {
        DrawGlyph(x, y, nTens, dwArgb, fScale);
        x += fAdvance;
    }
    DrawGlyph(x, y, nShown % 10, dwArgb, fScale);
    x += fAdvance;
    if (bUnitGlyph) DrawGlyph(x, y, kUnitGlyph, dwArgb, fScale);
}

namespace Render {

void RenderControlPoints() {
    if (g_bShowInterface == 0 || g_bLevelLoaded.load(std::memory_order_acquire) == 0 ||
        g_pLocalChar == nullptr || !SessionGlue::HasSession())
        return;
    CRenderer* pRenderer = GetGameRenderer();
    if (pRenderer == nullptr || g_pCamera == nullptr) return;
    CProfilerScope profile(kControlPointsLabel);
    CRenderer& r = *pRenderer;
    const CVector3 vEye = g_pCamera->m_vEye;

    std::array<MarkerEntry, kMaxMarkers> entries;
    // Points and states are matched by index, so the shorter list bounds the loop, as does the
    // capacity of the local array.
    const std::size_t nCount =
        std::min({LevelData::ControlPoints.size(), g_ControlPointStates.size(), kMaxMarkers});
    std::size_t nEntries = 0;
    for (std::size_t i = 0; i < nCount; ++i) {
        const ControlPoint* pPoint = LevelData::ControlPoints[i];
        // Empty slots are skipped, so nEntries can fall behind i; the sort must cover just the
        // filled part of the array.
        if (pPoint == nullptr) continue;
        const float fDistance = std::sqrt(pPoint->transform.position.Subtract(vEye).LengthSq());
        entries[nEntries++] = {static_cast<int>(fDistance), static_cast<int>(i), pPoint};
    }
    // Farthest first, so nearer markers are drawn over farther ones.
    std::sort(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(nEntries),
              [](const MarkerEntry& a, const MarkerEntry& b) { return a.nDistance > b.nDistance; });

    (void)r.SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    (void)r.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    CBaseTexture* pMarker = OverlayServices::GetHudPicture(OverlayServices::HudPicture::ControlMarker);
    CBaseTexture* pLabels = OverlayServices::GetHudPicture(OverlayServices::HudPicture::ControlLabels);
    (void)r.SetTexture(0, pMarker);
    const CVector3 vView = g_pCamera->m_vTarget.Subtract(vEye).Normalize();
    const float cx = static_cast<float>(r.m_d3dsdBackBuffer.Width) * 0.5f;
    const float cy = static_cast<float>(r.m_d3dsdBackBuffer.Height) * 0.5f;
    const int nOwnTeam = LocalTeam();

    // The state is updated before any of the skips that depend on visibility, so a highlight keeps
    // running down while its marker is not drawn.
    for (std::size_t e = 0; e < nEntries; ++e) {
        const MarkerEntry& entry = entries[e];
        ControlPointState& state = g_ControlPointStates[static_cast<std::size_t>(entry.nIndex)];
        const CVector3& p = entry.pPoint->transform.position;
        const CVector3 vMarker(p.x, p.y + kMarkerRise, p.z);
        const CVector3 vToMarker = vMarker.Subtract(vEye);
        const int nDistance = static_cast<int>(std::sqrt(vToMarker.LengthSq()) * kDistanceUnit);
        if (state.highlightTimer > 0.0f)
            state.highlightTimer = std::max(0.0f, state.highlightTimer - g_fFrameTime);
        // This tests the half-space ahead of the eye, not the field of view. A marker can be in
        // front and still lie outside the frustum, in which case it goes to the screen edge.
        const bool bFront = vToMarker.Normalize().Dot(vView) >= 0.0f;
        if (bFront) {
            // The fade moves by 2 per second, so it takes half a second from 0 to 1 or back. A
            // frame of 0.02 seconds changes it by 0.04.
            state.fade = std::min(1.0f, state.fade + 2.0f * g_fFrameTime);
        } else {
            state.fade -= 2.0f * g_fFrameTime;
            // A marker behind the eye is still drawn at the edge until its fade runs out, and is
            // then skipped.
            if (state.fade < 0.0f) {
                state.fade = 0.0f;
                continue;
            }
        }
        // Projecting a point behind the eye would mirror its position, so the last position taken
        // in front is kept and gives the edge direction while the marker fades out.
        if (bFront) {
            CVector4 screen;
            (void)WorldToScreen(&screen, pRenderer, vMarker);
            state.screen[0] = screen.x;
            state.screen[1] = screen.y;
            state.screen[2] = screen.z;
            state.screen[3] = screen.w;
        }
        const int nOwner = entry.pPoint->team;
        MarkerLook look;
        // An owner of -1 shows orange, another team red, and the player's own team keeps the
        // default white.
        if (nOwner == -1)
            look.dwRgb = ArgbOf(0.0f, 0.75f, 0.5f, 0.12f);
        else if (nOwner != nOwnTeam)
            look.dwRgb = 0xFF0000u;
        const bool bHighlight = state.highlightTimer > 0.0f;
        // Swings between 0 and 1 as the timer runs down: 1/12 of a second left gives 1, and 1/4
        // gives 0. The value is used just while highlighted.
        const float fPulse = (std::sin(state.highlightTimer * kPulseRate) + 1.0f) * 0.5f;
        if (bHighlight) look.fHalf = 16.0f;
        const float s = look.fHalf / 8.0f;
        const float h = look.fHalf;
        const int nLabel = state.index + 1;
        float x = state.screen[0];
        float y = state.screen[1];
        // Markers in view ignore the fade. Their digits end at the marker's top edge, since 10 * s
        // is the height of a glyph.
        if (g_Frustum.ContainsPoint(vMarker)) {
            look.fAlpha = bHighlight ? fPulse : kPlainAlpha;
            DrawMarker(r, pMarker, pLabels, x, y, look, x - 12.0f * s, y - h - 10.0f * s, nDistance, nLabel,
                       nOwner);
            continue;
        }
        // At the screen centre there is no direction to push the marker in, and ClampToEdge could
        // not compute a position.
        if (std::hypot(x - cx, y - cy) < 1e-8f) continue;
        look.fAlpha = bHighlight ? fPulse : 0.75f * state.fade;
        // The digits keep to the inner side of the marker.
        float fDigitsX = x;
        float fDigitsY = y;
        // ClampToEdge moves x and y before a case runs, so the digit offsets below start from the
        // clamped position.
        switch (ClampToEdge(cx, cy, &x, &y)) {
            case Edge::Top:
                fDigitsX = x - 12.0f * s;
                fDigitsY = y + h;
                break;
            case Edge::Bottom:
                fDigitsX = x - 12.0f * s;
                fDigitsY = y - h - 10.0f * s;
                break;
            case Edge::Left:
                fDigitsX = x + h;
                fDigitsY = y - 4.5f * s;
                break;
            case Edge::Right:
                // Three digits and the unit glyph are 4 * 7 = 28 pixels wide at scale 1, so the
                // text ends at the marker's left side.
                fDigitsX = x - h - 28.0f * s;
                fDigitsY = y - 4.5f * s;
                break;
        }
        DrawMarker(r, pMarker, pLabels, x, y, look, fDigitsX, fDigitsY, nDistance, nLabel, nOwner);
    }
    (void)r.SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    (void)r.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
}

}  // namespace Render

void RenderBeamMarker() {
    if (g_bLevelLoaded.load(std::memory_order_acquire) == 0 || !SessionGlue::HasSession() ||
        SessionGlue::GetGameMode() != kBeamGameMode)
        return;
    CRenderer* pRenderer = GetGameRenderer();
    if (pRenderer == nullptr) return;
    CRenderer& r = *pRenderer;
    // State 0 gives yellow, 1 gives green and other values a pale blue.
    const std::int32_t nState = g_ControlDevice.state[0];
    const std::uint32_t dwColour = nState == 0 ? 0xFFFFFF19u : (nState == 1 ? 0xFF19FF19u : 0xFFA5BFFFu);
    // The camera's right axis: the view matrix's first column.
    const CMatrix4& view = r.m_matView;
    // Offsetting by 20 to both sides makes the quad 40 units wide and turns it towards the camera.
    // Its height follows the world's y axis instead, so looking up or down does not tilt it.
    const CVector3 vRight = CVector3(view.m[0][0], view.m[1][0], view.m[2][0]).Scale(kBeamHalfWidth);
    const CVector3 vBase(g_ControlDevice.rayPoint[0], g_ControlDevice.rayPoint[1],
                         g_ControlDevice.rayPoint[2]);
    const CVector3 vUp(0.0f, kBeamHeight, 0.0f);
    SpriteVertex beam[4];
    // The order is bottom left, top left, bottom right, top right, as a two-triangle strip needs.
    // The texture's v runs from 1 at the base to 0 at the top.
    beam[0].Set(vBase.Subtract(vRight), dwColour, 0.0f, 1.0f);
    beam[1].Set(vBase.Subtract(vRight).Add(vUp), dwColour, 0.0f, 0.0f);
    beam[2].Set(vBase.Add(vRight), dwColour, 1.0f, 1.0f);
    beam[3].Set(vBase.Add(vRight).Add(vUp), dwColour, 1.0f, 0.0f);
    // The corners are already in world space, so a world matrix left by an earlier draw would
    // displace them. The quad is then blended additively with depth writes off, so it does not
    // hide what is drawn behind it later.
    const CMatrix4 identity = CMatrix4::Identity();
    (void)r.SetTransform(D3DTS_WORLD, &identity);
    (void)r.SetTexture(0, GetTraceEffectTexture());
    (void)r.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    (void)r.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR);
    (void)r.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    (void)r.SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    (void)r.SetVertexShader(kSpriteVertexFvf);
    (void)r.DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, beam, sizeof(SpriteVertex));
    (void)r.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    (void)r.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    (void)r.SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
}
