/*
 * Pure arithmetic and visibility rules for the radar and the map, with no device and no shared
 * state. A caller projects a world point with RadarOffset or MapPoint, turns the result into a
 * quad with BuildRotatedQuad and, for the radar, hands that quad to SetMaskTexCoords, which reads
 * the scaled positions and so has to run second. The remaining functions decide who is drawn and
 * in which colour, size and picture.
 */
#include "screens/ingame/HudRadar.h"

#include <cmath>

namespace ingame {

namespace {

constexpr float kMapPixels = 256.0f;
constexpr int kMissionChannel = 1;
constexpr DWORD kWhite = 0xFFFFFFFF;
constexpr DWORD kRed = 0xFFFF0000;
constexpr DWORD kOrange = 0xFFFF8800;
constexpr DWORD kGreen = 0xFF00FF00;

// Screen y grows downward, so a positive angle turns clockwise: (1, 0) turned by pi/2 gives (0,
// 1), from right to down.
void Turn(float x, float y, float a, float* pX, float* pY) {
    const float c = std::cos(a), s = std::sin(a);
    *pX = x * c - y * s;
    *pY = x * s + y * c;
}

}  // namespace

float CameraHeading(float dx, float dz) {
    const float fLength = std::sqrt(dx * dx + dz * dz);
    if (fLength < 1e-6f) return 0.0f;
    float fCos = dz / fLength;
    // Rounding can push the quotient just past 1, where acos returns NaN.
    fCos = fCos > 1.0f ? 1.0f : (fCos < -1.0f ? -1.0f : fCos);
    const float a = std::acos(fCos);
    return dx < 0.0f ? -a : a;
}

void BuildRotatedQuad(CRadarVertex (&quad)[4], float cx, float cy, float ox, float oy, float fOffsetAngle, float w,
                      float h, float fSizeAngle, float u, float v, float du, float dv, DWORD colour, float sx, float sy) {
    float tx = 0.0f, ty = 0.0f;
    Turn(ox, oy, fOffsetAngle, &tx, &ty);
    const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}};
    for (int i = 0; i < 4; ++i) {
        float rx = 0.0f, ry = 0.0f;
        Turn(corners[i][0] * w, corners[i][1] * h, fSizeAngle, &rx, &ry);
        CRadarVertex& q = quad[i];
        // The scale comes after both turns, so unequal sx and sy stretch the turned shape along
        // the screen axes.
        q.x = (cx + tx + rx) * sx;
        q.y = (cy + ty + ry) * sy;
        q.z = 0.0f;
        q.rhw = 1.0f;
        q.colour = colour;
        q.u0 = u + (corners[i][0] + 0.5f) * du;
        q.v0 = v + (corners[i][1] + 0.5f) * dv;
    }
}

void SetMaskTexCoords(CRadarVertex (&quad)[4], float cx, float cy, float W, float H, float sx, float sy) {
    if (W * sx == 0.0f || H * sy == 0.0f) return;
    for (CRadarVertex& q : quad) {
        // The mask stays upright while the quad turns: the centre gives 0.5, and a corner 181
        // right of it with W 256 gives 1.21, outside the mask.
        q.u1 = (q.x - cx * sx) / (W * sx) + 0.5f;
        q.v1 = (q.y - cy * sy) / (H * sy) + 0.5f;
    }
}

bool CLevelBox::Usable() const {
    // An infinite side would pass the test against zero, so finiteness is checked too.
    return fMaxX - fMinX > 0.0f && fMaxZ - fMinZ > 0.0f && std::isfinite(fMaxX - fMinX) &&
           std::isfinite(fMaxZ - fMinZ);
}

// Points outside the box are not clamped. With z from 0 to 1000, y 128 and H 512, wz 250 lands at
// 128 + 512 - 128 = 512.
bool MapPoint(const CLevelBox& box, float wx, float wz, float x, float y, float W, float H, float* pX, float* pY) {
    if (!box.Usable()) return false;
    *pX = x + (wx - box.fMinX) / (box.fMaxX - box.fMinX) * W;
    *pY = y + H - (wz - box.fMinZ) / (box.fMaxZ - box.fMinZ) * H;
    return true;
}

bool RadarOffset(const CLevelBox& box, float dx, float dz, float* pOx, float* pOy) {
    if (!box.Usable()) return false;
    *pOx = dx * (kMapPixels / (box.fMaxX - box.fMinX));
    *pOy = -dz * (kMapPixels / (box.fMaxZ - box.fMinZ));
    return true;
}

bool ShowsIconLayers(const CHudRadarView& view) {
    return view.box.Usable() && !(view.nChannelType == kMissionChannel && view.nRoomKind == 1);
}

bool ShowsSoldier(const CHudRadarView& view, const CRadarSoldier& s) {
    if (s.bRiding || s.bDead || s.nSlot == view.nViewedSlot) return false;
    return s.nTeam == view.nViewedTeam || view.bReveal;
}

DWORD SoldierColour(const CHudRadarView& view, const CRadarSoldier& s) {
    return s.nTeamHalf == view.nViewedHalf ? kWhite : kRed;
}

bool ShowsUnit(const CHudRadarView& view, const CRadarUnit& u, bool bMap, DWORD* pColour) {
    if (u.nKind < 1 || u.nKind > 6 || u.bDestroyed) return false;
    DWORD colour = kOrange;
    if (u.nRiderTeam >= 0) {
        const bool bFriendly = u.nRiderTeam == view.nViewedTeam;
        if (!bFriendly && !view.bReveal) return false;
        colour = bFriendly ? kWhite : kRed;
    }
    // Runs last, so green replaces the rider's white or red.
    if (bMap && u.bLocalRides) colour = kGreen;
    if (pColour != nullptr) *pColour = colour;
    return true;
}

int UnitIconSize(int nKind) {
    return nKind == 1 || nKind == 6 ? 16 : 32;
}

int UnitIconIndex(int nKind) {
    // The icons stand as car, tank, helicopter, aeroplane, boat, motorcycle; the kinds number the
    // aeroplane before the helicopter.
    static constexpr int kIndex[7] = {-1, 0, 1, 3, 2, 4, 5};
    return nKind >= 1 && nKind <= 6 ? kIndex[nKind] : -1;
}

DWORD EventColour(short nKind, float fPhase) {
    const float f = fPhase < 0.0f ? 0.0f : (fPhase > 1.0f ? 1.0f : fPhase);
    // Adding 0.5 rounds to nearest: phase 0.5 gives alpha 128.
    const DWORD a = static_cast<DWORD>(f * 255.0f + 0.5f) << 24;
    switch (nKind) {
        case 1: return a | 0xFFFFFF;
        case 2: return a | 0x00FF00;
        default: return a | 0xFF0000;
    }
}

}  // namespace ingame
