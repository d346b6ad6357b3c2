#pragma once
// The radar and the map view of the battle display: their geometry (the camera heading, the turned
// quads with a second set of coordinates for the round mask, the level box's projections), what
// they show (CHudRadarView, read from the world once per frame), and who is visible to whom. The
// drawing itself is CHudWnd::DrawRadar and CHudWnd::DrawMap. Main thread only.
#include <kv/base/Win32Types.h>

#include <vector>

class CBaseTexture;

namespace ingame {

// A pre-transformed vertex with a colour and two coordinate pairs: the picture's and the mask's.
struct CRadarVertex {
    float x = 0.0f, y = 0.0f, z = 0.0f, rhw = 1.0f;
    DWORD colour = 0xFFFFFFFF;
    float u0 = 0.0f, v0 = 0.0f, u1 = 0.0f, v1 = 0.0f;
};
inline constexpr DWORD kRadarFvf = 0x244;  // XYZRHW | DIFFUSE | TEX2
inline constexpr DWORD kRadarStride = 36;
static_assert(sizeof(CRadarVertex) == kRadarStride);

// The horizontal heading of a view direction (dx, dz): 0 looking along +z, pi/2 along +x, -pi/2
// along -x, pi along -z. 0 for a direction shorter than 1e-6.
[[nodiscard]] float CameraHeading(float dx, float dz);

// The four strip vertices (top-left, top-right, bottom-left, bottom-right) of a w x h rectangle
// turned by fSizeAngle, centred at (cx, cy) plus the offset (ox, oy) turned by fOffsetAngle, with
// the picture rectangle (u, v, du, dv) and the colour; every position times (sx, sy) at the end.
void BuildRotatedQuad(CRadarVertex (&quad)[4], float cx, float cy, float ox, float oy, float fOffsetAngle, float w,
                      float h, float fSizeAngle, float u, float v, float du, float dv, DWORD colour, float sx, float sy);
// The second coordinates of each vertex so that a W x H mask centred at (cx, cy) (layout units
// times sx, sy) covers the radar square.
void SetMaskTexCoords(CRadarVertex (&quad)[4], float cx, float cy, float W, float H, float sx, float sy);

// The level's box on the ground plane.
struct CLevelBox {
    float fMinX = 0.0f, fMinZ = 0.0f, fMaxX = 0.0f, fMaxZ = 0.0f;
    // Both sides longer than zero (a map without a usable box draws its picture only).
    [[nodiscard]] bool Usable() const;
};
// A world point in the map rectangle (x, y, W, H): the box's minimum at the bottom left. False,
// with nothing written, for an unusable box.
bool MapPoint(const CLevelBox& box, float wx, float wz, float x, float y, float W, float H, float* pX, float* pY);
// The radar's offset of a world displacement (dx, dz) from the viewed soldier, in map pixels of
// the 256-pixel picture: +x to the right, +z up. False for an unusable box.
bool RadarOffset(const CLevelBox& box, float dx, float dz, float* pOx, float* pOy);

inline constexpr int kSoldierSlots = 32;

struct CRadarSoldier {
    int nSlot = -1;
    float x = 0.0f, z = 0.0f;
    float fFacing = 0.0f;  // radians, the same sense as CameraHeading
    int nTeam = 2;
    int nTeamHalf = 2;
    int nHealth = 1000;
    bool bRiding = false;
    bool bDead = false;
};

struct CRadarUnit {
    int nKind = 0;
    bool bDestroyed = false;
    float x = 0.0f, z = 0.0f;  // the body pose plus the centre of the bounding box
    float fHeading = 0.0f;
    int nRiderTeam = -1;       // the team of the first rider in a player slot; -1 empty
    bool bLocalRides = false;
};

struct CRadarPoint {
    int nIndex = 0;  // position in the level's list
    float x = 0.0f, z = 0.0f;
    int nOwner = -1;
};

struct CRadarEvent {
    short nKind = 0;
    float x = 0.0f, z = 0.0f;
    float fTime = 0.0f;  // seconds left
};

struct CHudRadarTextures {
    CBaseTexture* pMap = nullptr;
    CBaseTexture* pMask = nullptr;
    CBaseTexture* pPlayer = nullptr;
    CBaseTexture* pVehicles[6] = {};  // car, tank, helicopter, aeroplane, boat, motorcycle
    CBaseTexture* pFlags[3] = {};     // owner 0, owner 1, nobody
    CBaseTexture* pPoint = nullptr;
    CBaseTexture* pCircle = nullptr;
    CBaseTexture* pSecond = nullptr;  // "tex18": the dead players' marker
    CBaseTexture* pNumbers = nullptr; // the 256 x 256 player numbers
};

// What the radar and the map show in one frame. The lists keep their room between frames.
struct CHudRadarView {
    bool bViewed = false;  // a viewed soldier exists
    CLevelBox box;
    float fViewedX = 0.0f, fViewedZ = 0.0f;
    int nViewedSlot = -1;
    int nViewedTeam = 2;
    int nViewedHalf = 2;
    bool bViewedRides = false;
    float fHeading = 0.0f;
    bool bReveal = false;
    int nChannelType = 0;
    int nRoomKind = 0;
    std::vector<CRadarSoldier> soldiers;
    std::vector<CRadarUnit> units;
    std::vector<CRadarPoint> points;
    std::vector<CRadarEvent> events;
};

// Soldiers, units and flags are left out in the mission channel's room kind 1.
[[nodiscard]] bool ShowsIconLayers(const CHudRadarView& view);
// A soldier on the radar: on foot, alive, not the viewed one, and of the viewed team unless all are
// revealed. Its colour: white for the viewed soldier's half, red for the other.
[[nodiscard]] bool ShowsSoldier(const CHudRadarView& view, const CRadarSoldier& s);
[[nodiscard]] DWORD SoldierColour(const CHudRadarView& view, const CRadarSoldier& s);
// A unit of kind 1..6 that is not destroyed and not ridden by the other team unless all are
// revealed: *pColour white (the viewed team rides), red (the other), orange (empty), and green for
// the map's unit the local player rides. The unit icon's size in screen pixels and icon index.
bool ShowsUnit(const CHudRadarView& view, const CRadarUnit& u, bool bMap, DWORD* pColour);
[[nodiscard]] int UnitIconSize(int nKind);
[[nodiscard]] int UnitIconIndex(int nKind);
// The event's colour by kind (0 red, 1 white, 2 green, others red) with alpha the pulse phase.
[[nodiscard]] DWORD EventColour(short nKind, float fPhase);

}  // namespace ingame
