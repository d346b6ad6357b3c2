// The soldier crosshair and the sight of a flying unit: a panel with the pitch ladder turned by
// the bank, the speed and altitude gauges and the heading tape, cut from the sight's atlas.
#include <kv/d3d8/D3D8.h>

#include <algorithm>
#include <cmath>

#include "engine/math/Matrix4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/profiler/ProfilerScope.h"
#include "engine/renderer/Renderer.h"
#include "game/leveldata/LevelDrawables.h"
#include "game/leveldata/LevelFlags.h"
#include "game/leveldata/WaterValues.h"
#include "game/services/GameRenderer.h"
#include "models/terrain/Terrain.h"
#include "physics/glue/Tables.h"
#include "physics/records/RideSeatInfo.h"
#include "physics/services/GlueGame.h"
#include "physics/unit/PhysicUnit.h"
#include "render/effects/ScreenVertex.h"
#include "render/passes/Overlays.h"
#include "render/services/OverlayServices.h"
#include "render/water/Water.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/SoldierList.h"
#include "soldier/services/LocalControlValues.h"
#include "ui/sprite/Sprite.h"

namespace {

// Draws the aiming marks over the scene: four short lines round a red point, or the sight of an
// aircraft for a rider whose seat controls it. RenderCrossHair is the entry and tries the lines
// first, then the sight; both ask SightUnit whether a sight applies. For the sight, the unit's
// pose is reduced to bank, pitch, heading, speed and altitude in a SightValues, which
// DrawAircraftSight turns into sprites. The functions that compute those numbers touch no device,
// while the sprite helpers take no texture and so need the atlas bound to stage 0 beforehand.
constexpr const char* kCrossHairLabel = "Render::RenderCrossHair";
// Colours are ARGB: alpha 0xBF is 191 of 255, so the lines are about three quarters opaque, while
// the red point is fully opaque.
constexpr std::uint32_t kCrossHairWhite = 0xBFFFFFFFu;
constexpr std::uint32_t kCrossHairRed = 0xFFFF0000u;
constexpr float kCrossHairSegment = 10.0f;
constexpr float kDegreesPerRadian = 57.295776f;
constexpr float kRadiansPerDegree = 3.14159265358979f / 180.0f;
// The altitude unit of the sight: game units to the shown value.
constexpr float kAltitudeScale = 0.04251700680272109f;

// Only the panel itself is 322 x 250. The gauges and the tape hang below it, down to 329 pixels
// from its top, so the centring covers the panel and not the whole sight.
constexpr int kSightWidth = 322;
constexpr int kSightHeight = 250;
constexpr int kSightAtlas = 512;
// Pixels between rungs. LadderOffset moves the ladder 250 / 180 = 1.39 pixels for a degree, so a
// step stands for about 28 degrees of pitch.
constexpr float kRungStep = 39.0f;
constexpr float kLadderHalfHeight = 125.0f;
// The band is 152 pixels wide and centred on 161, half the panel's width, where the current
// heading stands.
constexpr float kTapeLeft = 85.0f;
constexpr float kTapeRight = 237.0f;
constexpr float kCompassLetterWidth = 26.0f;

bool IsFlyingKind(const CPhysicUnit& unit) {
    return unit.Kind == kUnitAirplane || unit.Kind == kUnitHelicopter;
}

// The ridden aircraft whose seat has the sight, or null.
CPhysicUnit* SightUnit(int nSeat) {
    CPhysicUnit* pUnit = g_pLocalRideUnit;
    if (pUnit == nullptr || !IsFlyingKind(*pUnit)) return nullptr;
    const CRideSeatInfo* pSeat = pUnit->GetRideSeat(nSeat);
    return pSeat != nullptr && pSeat->m_nControlsVehicle != 0 ? pUnit : nullptr;
}

ScreenVertex SightVertex(float x, float y, std::uint32_t dwColour, float u, float v) {
    ScreenVertex vertex;
    vertex.Set(x, y, 1.0f, 1.0f, dwColour, u, v);
    return vertex;
}

void DrawCrossHairLine(CRenderer& r, float x0, float y0, float x1, float y1) {
    const ScreenVertex line[2] = {SightVertex(x0, y0, kCrossHairWhite, 0.0f, 0.0f),
                                  SightVertex(x1, y1, kCrossHairWhite, 0.0f, 0.0f)};
    (void)r.DrawPrimitiveUP(D3DPT_LINELIST, 1, line, kScreenVertexStride);
}

// A horizontal unit vector at right angles to the axis's flattened direction: (-z, 0, x)
// normalised; a vector shorter than 1e-6 is left as it is.
CVector3 HorizontalNormal(const CVector3& vAxis) {
    // A vector that points straight up or down flattens to zero and stays zero. Its dot product
    // with any axis is then 0, which SignedAngle reports as 90 degrees.
    return CVector3(-vAxis.z, 0.0f, vAxis.x).Normalize();
}

float SignedAngle(const CVector3& a, const CVector3& b, float fSignOf) {
    // Both vectors must be of unit length for the dot product to be a cosine. Rounding can carry
    // it just past 1, where acos would return NaN, hence the clamp.
    const float fDegrees = std::acos(std::clamp(a.Dot(b), -1.0f, 1.0f)) * kDegreesPerRadian;
    return fSignOf < 0.0f ? -fDegrees : fDegrees;
}

// A sight sprite of the 512 x 512 atlas at its own size.
void SightSprite(float x, float y, float fWidth, float fHeight, float u, float v) {
    UI::DrawSprite(x, y, fWidth, fHeight, u, v, fWidth, fHeight, kSightAtlas, kSightAtlas, -1);
}

// Three digits with leading zeros, each 15 x 14 from the atlas row at v 319.
void SightDigits(float x, float y, int nValue) {
    // Only the last three digits survive and a negative value would index left of the row, so
    // callers clamp to 0..999 first. 47 gives 0, 4, 7 and the atlas columns 272, 332, 377.
    const int digits[3] = {nValue / 100 % 10, nValue / 10 % 10, nValue % 10};
    for (int i = 0; i < 3; ++i)
        SightSprite(x + 15.0f * static_cast<float>(i), y, 15.0f, 14.0f,
                    272.0f + 15.0f * static_cast<float>(digits[i]), 319.0f);
}

// A ladder label glyph at a point of the ladder, turned with it and shifted by (-8, -7).
void LadderLabel(const CMatrix4& turn, float fPivotX, float fPivotY, float x, float y, float u) {
    // Only the anchor point is turned; the glyph itself is drawn upright. The shift is about half
    // of the 15 x 14 glyph and so centres it on the point.
    const CVector3 p = turn.TransformNormal(CVector3(x, y, 0.0f));
    SightSprite(fPivotX + p.x - 8.0f, fPivotY + p.y - 7.0f, 15.0f, 14.0f, u, 438.0f);
}

void LadderRung(const CMatrix4& turn, float fPivotX, float fPivotY, float y, float fBarV, float fLabelU) {
    // The bar runs from -82 to 82 about the pivot, and 5 pixels of its 11 lie above y, so y is its
    // middle row. The labels at -100 and 100 stand just outside its ends.
    DrawRotatedSprite(-82.0f, y - 5.0f, 164.0f, 11.0f, 272.0f, fBarV, kSightAtlas, kSightAtlas, fPivotX,
                      fPivotY, turn);
    LadderLabel(turn, fPivotX, fPivotY, -100.0f, y, fLabelU);
    LadderLabel(turn, fPivotX, fPivotY, 100.0f, y, fLabelU);
}

void DrawHeadingTape(float ox, float oy, int nHeading) {
    // The circle is split into 32 steps of 11.25 degrees, each 30 pixels wide on the tape. Heading
    // 90 gives a = 8.
    const float a = static_cast<float>(nHeading) / 360.0f * 32.0f;
    // First step to look at, 2.5 steps left of the centre. The cast truncates towards zero, so
    // heading 0 gives -2 and not -3; the remainders below therefore have to cope with negative
    // steps.
    const int i0 = static_cast<int>(a - 2.5f);
    SightSprite(ox + kTapeLeft, oy + 317.0f, 152.0f, 12.0f,
                225.0f + 30.0f * (a - 2.5f - static_cast<float>(i0)), 453.0f);
    const float fBandLeft = ox + kTapeLeft;
    const float fBandRight = ox + kTapeRight;
    for (int i = i0; i <= i0 + 5; ++i) {
        // Letters stand on each fourth step, that is every 45 degrees.
        if (((i % 4) + 4) % 4 != 0) continue;
        // Wraps the step into 0..31 so that the tape closes on itself: at heading 340 the loop
        // covers 27 to 32, and step 32 takes letter 0 again.
        const int nIndex = (((i % 32) + 32) % 32) / 4;
        // Subtracting 13, half the letter's width, centres it on its step. At heading 70 (a =
        // 6.22) step 4 lands at ox + 81.3, so 3.7 pixels are cut on the left and 22.3 are drawn.
        const float x = ox + 161.0f + 30.0f * (static_cast<float>(i) - a) - 13.0f;
        // The letter is cut where it leaves the band, on the screen and in the atlas alike.
        const float fCutLeft = std::max(0.0f, fBandLeft - x);
        const float fCutRight = std::max(0.0f, x + kCompassLetterWidth - fBandRight);
        const float fWidth = kCompassLetterWidth - fCutLeft - fCutRight;
        // A letter wholly outside the band has no width left and must not reach the sprite call.
        if (fWidth <= 0.0f) continue;
        UI::DrawSprite(x + fCutLeft, oy + 298.0f, fWidth, 14.0f,
                       212.0f + 26.0f * static_cast<float>(nIndex) + fCutLeft, 466.0f, fWidth, 14.0f,
                       kSightAtlas, kSightAtlas, -1);
    }
}

// The body's axes in the world as the physics layer turns them (the conjugate's matrix applied
// to a row vector): up is the body's x axis, the nose its negative y axis, the side its z axis.
struct BodyAxes {
    CVector3 vUp;
    CVector3 vSide;
    CVector3 vNose;
};
BodyAxes BodyAxesOf(const CQuaternion& rotation) {
    CQuaternion conjugate = rotation;
    // Negating w alone gives the negative of the conjugate, and a quaternion and its negative
    // describe the same rotation.
    conjugate.w = -conjugate.w;
    CMatrix4 turn = CMatrix4::Identity();
    turn.SetRotationQuaternion(conjugate);
    return {turn.TransformNormal(CVector3(1.0f, 0.0f, 0.0f)).Normalize(),
            turn.TransformNormal(CVector3(0.0f, 0.0f, 1.0f)).Normalize(),
            turn.TransformNormal(CVector3(0.0f, -1.0f, 0.0f)).Normalize()};
}

}  // namespace

namespace Overlay {

Attitude AttitudeOf(const CQuaternion& rotation) {
    const BodyAxes axes = BodyAxesOf(rotation);
    // The side's reference is the horizontal normal of the nose, the nose's that of the side; in
    // level flight each equals the axis it is compared with.
    Attitude attitude;
    // Each reference comes from the other axis, so both angles can pass 90 degrees. Level flight
    // upside down gives bank 180 and pitch 180, which LadderTurn and LadderOffset fold back to 0.
    attitude.fBank = SignedAngle(axes.vSide, HorizontalNormal(axes.vNose), axes.vSide.y);
    attitude.fPitch = SignedAngle(axes.vNose, HorizontalNormal(axes.vSide).Scale(-1.0f), axes.vNose.y);
    return attitude;
}

int HeadingOf(const CQuaternion& rotation) {
    const CVector3 vNose = BodyAxesOf(rotation).vNose;
    // Dropping y keeps climbs and dives out of the heading.
    const CVector3 vFlat = CVector3(vNose.x, 0.0f, vNose.z).Normalize();
    // A nose along +x gives -90 + 180 = 90, along -z 180 and along -x 270. Along +z the result is
    // 0 or 360, depending on the sign of a tiny x; the tape shows the same letter for both.
    const float fHeading = SignedAngle(CVector3(0.0f, 0.0f, -1.0f), vFlat, -vFlat.x) + 180.0f;
    return std::clamp(static_cast<int>(fHeading), 0, 360);
}

int SightGauge(float fValue) {
    // Written as a negated comparison so that NaN also ends as 0. Both limits are tested before
    // the cast, because converting a float that does not fit an int is undefined.
    if (!(fValue > 0.0f)) return 0;
    if (fValue >= 999.0f) return 999;
    return static_cast<int>(fValue);
}

int SightAltitude(float fHeight, bool bWater, float fWaterLevel, float fTerrainBase) {
    // Without water the base is read as written: the height minus (base x -0.5), then scaled.
    const float fAbove = bWater ? (fHeight - fWaterLevel) : (fHeight - fTerrainBase * -0.5f);
    // A height of 500 over water at 100 gives 400 x 0.0425 = 17.0, shown as 017. The gauge stops
    // at 999, about 23,500 units up, and shows 0 below the base.
    return SightGauge(fAbove * kAltitudeScale);
}

float LadderTurn(float fBank) {
    float r = std::fabs(fBank);
    // Past 90 degrees the angle is measured from the inverted position: a bank of 170 turns the
    // ladder by 10. A bank of 120 folds to 60 and is then held at 50.
    if (r > 90.0f) r = 180.0f - r;
    r = std::min(r, 50.0f);
    return fBank < 0.0f ? -r : r;
}

float LadderOffset(float fPitch) {
    float p = std::fabs(fPitch);
    if (p > 90.0f) p = 180.0f - p;
    p = std::min(p, 70.0f);
    // Ninety degrees would be half the panel, 125 pixels; a pitch of 30 gives 41.7. The limit of
    // 70 degrees keeps the offset within 97.2, so the middle rung stays inside the ladder's half
    // height.
    const float fOffset = p / 90.0f * 0.5f * static_cast<float>(kSightHeight);
    return fPitch < 0.0f ? -fOffset : fOffset;
}

void DrawAircraftSight(const SightValues& values) {
    CRenderer* pRenderer = GetGameRenderer();
    CBaseTexture* pAtlas = OverlayServices::GetAircraftSightAtlas();
    if (pRenderer == nullptr || pAtlas == nullptr) return;
    CRenderer& r = *pRenderer;
    // The size is cast to int before the subtraction, since an unsigned width below 322 would wrap
    // round. Halving in whole numbers keeps the sprites on whole pixels: a width of 640 gives 159.
    const float ox = static_cast<float>((static_cast<int>(r.m_d3dsdBackBuffer.Width) - kSightWidth) / 2);
    const float oy = static_cast<float>((static_cast<int>(r.m_d3dsdBackBuffer.Height) - kSightHeight) / 2);
    const float fPivotX = ox + 161.0f;
    const float fPivotY = oy + 125.0f;

    (void)r.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    (void)r.SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    (void)r.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    (void)r.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    (void)r.SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    (void)r.SetTexture(0, pAtlas);

    SightSprite(ox + 141.0f, oy + 105.0f, 41.0f, 30.0f, 383.0f, 254.0f);
    SightSprite(ox, oy, 18.0f, 250.0f, 425.0f, 0.0f);
    SightSprite(ox + 304.0f, oy, 18.0f, 250.0f, 479.0f, 0.0f);

    CMatrix4 turn = CMatrix4::Identity();
    turn.SetRotationAxis(CVector3(0.0f, 0.0f, 1.0f), LadderTurn(values.attitude.fBank) * kRadiansPerDegree);
    // Screen y grows downwards, so a nose above the horizon, with its positive offset, lowers the
    // middle rung.
    const float V = LadderOffset(values.attitude.fPitch);
    LadderRung(turn, fPivotX, fPivotY, V, 296.0f, 212.0f);
    // Rungs are laid outwards from the middle one until they pass the half height, and the label
    // column advances 15 texels a rung. With V = 41.7 there are four above (2.7 to -114.3) and two
    // below (80.7 and 119.7).
    float fLabelU = 227.0f;
    for (float y = V - kRungStep; y > -kLadderHalfHeight; y -= kRungStep, fLabelU += 15.0f)
        LadderRung(turn, fPivotX, fPivotY, y, 285.0f, fLabelU);
    // The labels start again, so rungs equally far from the middle one carry the same glyph on
    // both sides; only the bar's atlas row differs.
    fLabelU = 227.0f;
    for (float y = V + kRungStep; y < kLadderHalfHeight; y += kRungStep, fLabelU += 15.0f)
        LadderRung(turn, fPivotX, fPivotY, y, 307.0f, fLabelU);

    SightSprite(ox, oy + 288.0f, 81.0f, 24.0f, 425.0f, 342.0f);
    SightDigits(ox + 1.0f, oy + 315.0f, std::clamp(values.nSpeed, 0, 999));
    SightSprite(ox + 241.0f, oy + 288.0f, 81.0f, 24.0f, 425.0f, 367.0f);
    SightDigits(ox + 277.0f, oy + 315.0f, std::clamp(values.nAltitude, 0, 999));
    DrawHeadingTape(ox, oy, std::clamp(values.nHeading, 0, 360));

    (void)r.SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    (void)r.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    (void)r.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}

}  // namespace Overlay

void DrawRotatedSprite(float x, float y, float fWidth, float fHeight, float u, float v, float fAtlasWidth,
                       float fAtlasHeight, float fPivotX, float fPivotY, const CMatrix4& rotation) {
    // x and y are relative to the pivot: the corners are turned about the origin first and moved
    // to the pivot afterwards. The texture and the blending are the caller's to set.
    CRenderer* pRenderer = GetGameRenderer();
    if (pRenderer == nullptr || fAtlasWidth == 0.0f || fAtlasHeight == 0.0f) return;
    const float u0 = u / fAtlasWidth;
    const float u1 = (u + fWidth) / fAtlasWidth;
    const float v0 = v / fAtlasHeight;
    const float v1 = (v + fHeight) / fAtlasHeight;
    auto corner = [&](float px, float py, float tu, float tv) {
        const CVector3 p = rotation.TransformNormal(CVector3(px, py, 0.0f));
        return SightVertex(p.x + fPivotX, p.y + fPivotY, 0xFFFFFFFFu, tu, tv);
    };
    // Strip order is bottom left, top left, bottom right, top right; another order would fold the
    // quad.
    const ScreenVertex strip[4] = {corner(x, y + fHeight, u0, v1), corner(x, y, u0, v0),
                                   corner(x + fWidth, y + fHeight, u1, v1), corner(x + fWidth, y, u1, v0)};
    (void)pRenderer->SetVertexShader(kScreenVertexFvf);
    (void)pRenderer->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip, kScreenVertexStride);
}

void DrawCrossHair() {
    if (!g_bShowCrosshair || g_bZoomed) return;
    // In an aircraft seat with a sight, the sight is drawn instead.
    if (SightUnit(g_pLocalChar != nullptr ? g_pLocalChar->m_nRideSeat : -1) != nullptr) return;
    CRenderer* pRenderer = GetGameRenderer();
    if (pRenderer == nullptr) return;
    CRenderer& r = *pRenderer;
    const float cx = static_cast<float>(r.m_d3dsdBackBuffer.Width / 2);
    const float cy = static_cast<float>(r.m_d3dsdBackBuffer.Height / 2);
    // The spread is the gap between the centre and each line's inner end. With a centre of 320 and
    // a spread of 5, the left line runs from 305 to 315 and the right one from 325 to 335.
    const float g = g_fCrosshairSpread;
    (void)r.SetTexture(0, nullptr);
    (void)r.SetTexture(1, nullptr);
    (void)r.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    (void)r.SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    (void)r.SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    (void)r.SetVertexShader(kScreenVertexFvf);
    DrawCrossHairLine(r, cx - g - kCrossHairSegment, cy, cx - g, cy);
    DrawCrossHairLine(r, cx + g, cy, cx + g + kCrossHairSegment, cy);
    DrawCrossHairLine(r, cx, cy - g - kCrossHairSegment, cx, cy - g);
    DrawCrossHairLine(r, cx, cy + g, cx, cy + g + kCrossHairSegment);
    const ScreenVertex centre = SightVertex(cx, cy, kCrossHairRed, 0.0f, 0.0f);
    (void)r.DrawPrimitiveUP(D3DPT_POINTLIST, 1, &centre, kScreenVertexStride);
    (void)r.SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
}

void DrawAircraftCrossHair() {
    if (g_nVehicleViewMode > 1) return;
    const CPhysicUnit* pUnit = SightUnit(-1);
    if (pUnit == nullptr) return;
    CVector3 vPosition;
    CQuaternion rotation;
    if (!pUnit->GetBodyPose(&vPosition, &rotation)) return;
    Overlay::SightValues values;
    values.attitude = Overlay::AttitudeOf(rotation);
    values.nSpeed = Overlay::SightGauge(pUnit->GetSpeed());
    float fWaterLevel = 0.0f;
    // The level is asked for only when water is enabled; if either test fails, the altitude is
    // measured from the terrain base.
    const bool bWater = g_bWaterEnable != 0 && GetWaterSurfaceHeight(&fWaterLevel);
    const float fTerrainBase = g_pTerrain != nullptr ? g_pTerrain->heightScale : 0.0f;
    values.nAltitude = Overlay::SightAltitude(vPosition.y, bWater, fWaterLevel, fTerrainBase);
    // The heading follows the unit the local player controls, else the ridden one.
    const CPhysicUnit* pControlled = Physic::GetLocalPlayerUnit();
    // Starts as the ridden unit's rotation so that the tape has a heading when no unit is
    // controlled.
    CQuaternion heading = rotation;
    if (pControlled != nullptr) (void)pControlled->GetBodyPose(nullptr, &heading);
    values.nHeading = Overlay::HeadingOf(heading);
    Overlay::DrawAircraftSight(values);
}

namespace Render {

void RenderCrossHair() {
    // The flag is read before any other level state, so that what was written ahead of its release
    // store can be seen here.
    if (g_bLevelLoaded.load(std::memory_order_acquire) == 0) return;
    if (g_pLocalChar != nullptr &&
        (g_pLocalChar->m_nStance == CChar::kStanceLadder || g_pLocalChar->m_nMove == CChar::kMoveDead))
        return;
    CProfilerScope profile(kCrossHairLabel);
    DrawCrossHair();
    DrawAircraftCrossHair();
}

}  // namespace Render
