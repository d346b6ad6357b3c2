// The spawn map's overview and its layers: the own team's soldiers, the vehicles, the spawn marks
// with their hit lists, and the display's event markers.
#include <kv/d3d8/D3D8Types.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/math/Matrix4.h"
#include "engine/math/Quaternion.h"
#include "engine/renderer/Renderer.h"
#include "game/leveldata/ControlPoint.h"
#include "game/leveldata/LevelBox.h"
#include "game/leveldata/LevelFlags.h"
#include "game/leveldata/PlayerSpawn.h"
#include "net/services/SpawnMapWnd.h"
#include "net/session/ClientSession.h"
#include "net/session/RoomRecords.h"
#include "physics/services/GlueGame.h"
#include "physics/unit/PhysicUnit.h"
#include "physics/world/PhysicWorld.h"
#include "screens/ingame/HudWnd.h"
#include "screens/ingame/SpawnMapDraw.h"
#include "soldier/chars/Char.h"
#include "ui/sprite/Sprite.h"

namespace {

// The colours are ARGB: opaque green for the local player, white at about 75 percent opacity (191
// of 255) for the others, and opaque white for vehicles with a driver of the own team.
constexpr DWORD kOwnColor = 0xFF00FF00u;
constexpr DWORD kOtherColor = 0xBFFFFFFFu;
constexpr DWORD kDrivenColor = 0xFFFFFFFFu;
// As a float this literal rounds to 1.0, so for soldiers the limit just catches a cosine that
// rounding pushed past 1, where acos would return NaN. The vehicle limit is a real margin and
// keeps the angle about 0.0045 radians off the two ends.
constexpr float kSoldierLimit = 0.999999999f;
constexpr float kVehicleLimit = 0.99999f;
constexpr float kEventSide = 16.0f;
constexpr float kEventGrowth = 128.0f;
// Also an index: DrawSpawnMarks picks the flag texture with it, so m_pSideFlags needs an entry for
// 0, 1 and 2.
constexpr int kNeutral = 2;

// Icon (index into the window's vehicle icons) and side length by unit kind; -1 for kinds the map
// does not show.
struct CVehicleLook {
    int nIcon;
    float fSide;
};
CVehicleLook LookOf(int nKind) {
    switch (nKind) {
        case kUnitCar: return {0, 16.0f};
        case kUnitTank: return {1, 32.0f};
        case kUnitHelicopter: return {2, 32.0f};
        case kUnitAirplane: return {3, 32.0f};
        case kUnitBoat: return {4, 32.0f};
        case kUnitMotorcycle: return {5, 16.0f};
        default: return {-1, 0.0f};  // void, explosions, fixed units, fragments, ragdolls
    }
}

// Callers may pass an unchecked number, such as a rider value or the session's slot index;
// anything outside the table gives null.
const CRoomPlayerSlot* SlotAt(int nSlot) {
    return nSlot >= 0 && nSlot < kRoomSlots ? &g_RoomSlots[nSlot] : nullptr;
}

const CRoomPlayerSlot* OwnSlot() {
    return g_pClientSession != nullptr ? SlotAt(g_pClientSession->ownSlot.slotIndex) : nullptr;
}

// The side of a spawn point: the team of the control point that lists it, neutral without one.
int SideOfSpawn(const PlayerSpawn* pSpawn) {
    // The first control point that lists the spawn decides. A point whose team is neither 0 nor 1
    // makes its spawns neutral, as does a spawn that no point lists.
    for (const ControlPoint* pPoint : LevelData::ControlPoints) {
        if (pPoint == nullptr) continue;
        if (std::find(pPoint->spawns.begin(), pPoint->spawns.end(), pSpawn) != pPoint->spawns.end())
            return pPoint->team == 0 || pPoint->team == 1 ? pPoint->team : kNeutral;
    }
    return kNeutral;
}

// (x, 0, z) normalised; a null vector stays null.
void Heading(float x, float z, float* pX, float* pZ) {
    // The threshold keeps a vanishing length from being divided by; the result (0, 0) is the null
    // heading that HeadingTurn describes.
    const float fLength = std::sqrt(x * x + z * z);
    *pX = fLength > 1e-6f ? x / fLength : 0.0f;
    *pZ = fLength > 1e-6f ? z / fLength : 0.0f;
}

// The fraction f becomes the alpha: 0.5 gives 127, or 0x7F, so an event of kind 2 is 0x7F0000FF.
// Kind 1 is white, kind 2 blue and other kinds red. The clamp keeps the product within one byte
// before the shift.
DWORD EventColor(short nKind, float f) {
    const auto nAlpha = static_cast<DWORD>(std::clamp(f, 0.0f, 1.0f) * 255.0f) << 24;
    if (nKind == 1) return nAlpha | 0x00FFFFFFu;
    if (nKind == 2) return nAlpha | 0x000000FFu;
    return nAlpha | 0x00FF0000u;
}

}  // namespace

namespace spawnmap {

void GetDisplayScale(const CRenderer* pDevice, float* pSx, float* pSy) {
    float sx = 1.0f, sy = 1.0f;
    if (pDevice != nullptr && pDevice->m_d3dsdBackBuffer.Width > 0 && pDevice->m_d3dsdBackBuffer.Height > 0) {
        // Counting 1024 rows as 960 keeps the map's proportions on a 1280 x 1024 display: both
        // scales become 1.25, where the true height would give 1.33 vertically.
        const UINT nHeight = pDevice->m_d3dsdBackBuffer.Height == 1024 ? 960 : pDevice->m_d3dsdBackBuffer.Height;
        sx = static_cast<float>(pDevice->m_d3dsdBackBuffer.Width) / 1024.0f;
        sy = static_cast<float>(nHeight) / 768.0f;
    }
    *pSx = sx;
    *pSy = sy;
}

void Bind(CRenderer* pDevice, CBaseTexture* pTexture) {
    if (pDevice != nullptr) (void)pDevice->SetTexture(0, pTexture);
}

// Copies the level box as it is now, so a projection must not be kept across a level change; the
// drawing methods build a new one on each call. The extents are checked because Project divides by
// them.
CMapProjection::CMapProjection(float L, float T, float sx, float sy) : m_L(L), m_T(T), m_sx(sx), m_sy(sy) {
    m_x0 = g_vMapMin.x;
    m_z0 = g_vMapMin.z;
    m_dx = g_vMapMax.x - g_vMapMin.x;
    m_dz = g_vMapMax.z - g_vMapMin.z;
    m_bValid = std::isfinite(m_dx) && std::isfinite(m_dz) && m_dx != 0.0f && m_dz != 0.0f;
}

bool CMapProjection::Project(float x, float z, float* pX, float* pY) const {
    // Tested before clamping, because std::clamp lets a NaN through and the result would reach the
    // vertices.
    if (!m_bValid || !std::isfinite(x) || !std::isfinite(z)) return false;
    // A point outside the box (a map file's spawn, a unit thrown off the level) sits on the edge.
    const float u = std::clamp((x - m_x0) / m_dx, 0.0f, 1.0f);
    // World z grows upwards on the map while screen y grows downwards, so v is subtracted from the
    // full side. At scale 1 the smallest z lands at 76 + 512 = 588 below the window's top, the
    // largest at 76.
    const float v = std::clamp((z - m_z0) / m_dz, 0.0f, 1.0f);
    *pX = m_L + m_sx * (u * kMapSide + kMapLeft);
    *pY = m_T + m_sy * (kMapSide - v * kMapSide + kMapTop);
    return true;
}

// acos covers half a turn, so the sign of hx chooses the axis and thereby the other half. Heading
// (1, 0) has cosine 0 and turns 270 degrees about +z, while (-1, 0) turns 270 about -z, which
// equals 90 about +z. Heading (0, 1) has cosine -1 and gives pi + pi, a full turn. The limits keep
// the argument inside the domain of acos.
void HeadingTurn(float hx, float hz, float fLimit, float fClampTo, CMatrix4* pOut) {
    float c = -hz;
    if (c > fLimit) c = fClampTo;
    if (c < -fLimit) c = -fClampTo;
    const float s = hx > 0.0f ? 1.0f : (hx < 0.0f ? -1.0f : 0.0f);
    (void)pOut->SetIdentity();
    pOut->SetRotationAxis(CVector3(0.0f, 0.0f, s), std::acos(c) + std::numbers::pi_v<float>);
}

// The caller binds the texture first; this sets the vertex format and draws. Width and height are
// already in screen pixels, so the scale must be applied before the call.
void DrawTurnedQuad(CRenderer* pDevice, float x, float y, float fWidth, float fHeight, const CMatrix4& turn,
                    DWORD dwColor) {
    if (pDevice == nullptr) return;
    struct Vertex {
        float x, y, z, rhw;
        DWORD color;
        float u, v;
    };
    // Four floats, a colour and two floats make 16 + 4 + 8 bytes. The size is passed as the stride
    // and the order must match the vertex format, or the device would read shifted fields.
    static_assert(sizeof(Vertex) == 28);
    const float w = fWidth * 0.5f, h = fHeight * 0.5f;
    // Offsets from the centre with their texture coordinates, in strip order: top left, top right,
    // bottom left, bottom right. Another order would fold the two triangles over each other.
    const float corners[4][4] = {{-w, -h, 0, 0}, {w, -h, 1, 0}, {-w, h, 0, 1}, {w, h, 1, 1}};
    Vertex quad[4];
    for (int i = 0; i < 4; ++i) {
        const CVector3 o = turn.TransformNormal(CVector3(corners[i][0], corners[i][1], 0.0f));
        // The half pixel lines texels up with pixel centres, as Direct3D 8 needs for
        // pretransformed vertices. Just x and y of the turned offset are used, with depth fixed at
        // 0 and rhw at 1.
        quad[i] = {x - 0.5f + o.x, y - 0.5f + o.y, 0.0f, 1.0f, dwColor, corners[i][2], corners[i][3]};
    }
    (void)pDevice->SetVertexShader(UI::kSpriteFvf);
    (void)pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
}

}  // namespace spawnmap

void CSpawnMapWnd::DrawMap(CRenderer* pDevice, int L, int T, float sx, float sy) {
    // The acquire load keeps the reads of level data below from moving ahead of this check.
    if (g_bLevelLoaded.load(std::memory_order_acquire) == 0) {
        // No marks are on the screen, so none may stay clickable.
        m_HitRects.clear();
        m_HitIds.clear();
        return;
    }
    const auto fL = static_cast<float>(L), fT = static_cast<float>(T);
    // The overview is drawn first because the layers go over it, in the order soldiers, vehicles,
    // spawn marks and events.
    spawnmap::Bind(pDevice, g_pMinimapTexture);
    UI::DrawSprite(fL + spawnmap::kMapLeft * sx, fT + spawnmap::kMapTop * sy, spawnmap::kMapSide * sx,
                   spawnmap::kMapSide * sy, 0.0f, 0.0f, spawnmap::kMapSide, spawnmap::kMapSide, spawnmap::kAtlasSide,
                   spawnmap::kAtlasSide, spawnmap::kWhite);
    const spawnmap::CMapProjection map(fL, fT, sx, sy);
    const CClientSession* pSession = g_pClientSession;
    if (map.IsValid() && pSession != nullptr && pSession->room.roomKind != 1) {
        DrawSoldiers(pDevice, L, T, sx, sy);
        DrawVehicles(pDevice, L, T, sx, sy);
        DrawSpawnMarks(pDevice, L, T, sx, sy);
    } else {
        // DrawSpawnMarks normally empties these lists before refilling them. It does not run on
        // this path, so marks of an earlier frame would otherwise stay clickable.
        m_HitRects.clear();
        m_HitIds.clear();
    }
    // Events need just a valid level box; they appear without a session and in rooms of kind 1
    // too.
    if (map.IsValid()) DrawEvents(pDevice, L, T, sx, sy);
}

void CSpawnMapWnd::DrawSoldiers(CRenderer* pDevice, int L, int T, float sx, float sy) const {
    const spawnmap::CMapProjection map(static_cast<float>(L), static_cast<float>(T), sx, sy);
    const CRoomPlayerSlot* pOwn = OwnSlot();
    const int nOwnTeam = pOwn != nullptr ? pOwn->team : -1;
    const CChar* pLocal = CharData::GetLocalChar();
    spawnmap::Bind(pDevice, m_pSoldierTex);
    for (int nSlot = 0; nSlot < kRoomSlots; ++nSlot) {
        const CChar* pChar = CharData::GetChar(nSlot);
        // A riding soldier gets no arrow of his own, as DrawVehicles shows the vehicle.
        if (pChar == nullptr || pChar->m_nStance == CChar::kStanceRiding) continue;
        DWORD dwColor = kOtherColor;
        if (pChar == pLocal) {
            dwColor = kOwnColor;
        } else {
            const CRoomPlayerSlot* pSlot = SlotAt(nSlot);
            const int nTeam = pSlot != nullptr ? pSlot->team : -1;
            // Hides a soldier just when the two teams are 0 and 1 and differ. With no own slot the
            // own team is -1, so nobody is hidden by this test.
            if ((nOwnTeam == 0 && nTeam == 1) || (nOwnTeam == 1 && nTeam == 0)) continue;
        }
        float px = 0.0f, py = 0.0f;
        if (!map.Project(pChar->m_vPos.x, pChar->m_vPos.z, &px, &py)) continue;
        float hx = 0.0f, hz = 0.0f;
        // The vector runs from the aim's end back to its start; swapping the two would turn the
        // icon by half a turn.
        Heading(pChar->m_vAimStart.x - pChar->m_vAimEnd.x, pChar->m_vAimStart.z - pChar->m_vAimEnd.z, &hx, &hz);
        CMatrix4 turn;
        spawnmap::HeadingTurn(hx, hz, kSoldierLimit, 1.0f, &turn);
        spawnmap::DrawTurnedQuad(pDevice, px, py, kMarkSide * sx, kMarkSide * sy, turn, dwColor);
    }
}

void CSpawnMapWnd::DrawVehicles(CRenderer* pDevice, int L, int T, float sx, float sy) const {
    if (g_pPhysicWorld == nullptr) return;
    const spawnmap::CMapProjection map(static_cast<float>(L), static_cast<float>(T), sx, sy);
    const CRoomPlayerSlot* pOwn = OwnSlot();
    const int nOwnTeam = pOwn != nullptr ? pOwn->team : -1;
    for (int i = 0; i < g_pPhysicWorld->GetUnitCount(); ++i) {
        const CPhysicUnit* pUnit = g_pPhysicWorld->GetUnit(i);
        if (pUnit == nullptr || pUnit->Destroyed) continue;
        const CVehicleLook look = LookOf(pUnit->Kind);
        if (look.nIcon < 0) continue;
        DWORD dwColor = kOtherColor;
        // The vehicle the local player rides is green whichever seat he has, and it skips the
        // driver test below.
        if (pUnit == g_pLocalRideUnit) {
            dwColor = kOwnColor;
        } else if (const int nRider = pUnit->Seats[0].Rider; nRider != CPhysicUnitSeat::kEmpty) {
            // A claimed seat holds -1 - slot until the claim is confirmed.
            const CRoomPlayerSlot* pDriver = SlotAt(nRider >= 0 ? nRider : -1 - nRider);
            // A claim by slot 4 is stored as -5 and decodes to -1 + 5 = 4. A vehicle driven by
            // another team, or by a slot outside the table, is not drawn; one with an empty first
            // seat keeps the translucent white and shows to both teams.
            if (pDriver == nullptr || pDriver->team != nOwnTeam) continue;
            dwColor = kDrivenColor;
        }
        float box[6] = {};
        pUnit->GetAABB(box);
        float px = 0.0f, py = 0.0f;
        // Entries 0 and 3 bound the box along x, 2 and 5 along z, so the icon sits at the middle
        // of the unit's ground area.
        if (!map.Project((box[0] + box[3]) * 0.5f, (box[2] + box[5]) * 0.5f, &px, &py)) continue;
        CVector3 vPos;
        CQuaternion q;
        float hx = 0.0f, hz = 0.0f;
        // Without a body pose the heading stays null and the icon collapses, as HeadingTurn
        // describes.
        if (pUnit->GetBodyPose(&vPos, &q)) {
            // The body's up axis carried into the world, negated, flattened onto the ground.
            const float ux = 2.0f * (q.x * q.y - q.w * q.z);
            // With q.w and q.x at 0.7071 and the rest 0, ux is 0 and uz is 1, so the heading
            // becomes (0, -1). An up axis that stands vertically leaves no ground direction and
            // gives the null heading.
            const float uz = 2.0f * (q.y * q.z + q.w * q.x);
            Heading(-ux, -uz, &hx, &hz);
        }
        CMatrix4 turn;
        spawnmap::HeadingTurn(hx, hz, kVehicleLimit, kVehicleLimit, &turn);
        spawnmap::Bind(pDevice, m_pVehicleIcons[look.nIcon]);
        spawnmap::DrawTurnedQuad(pDevice, px, py, look.fSide * sx, look.fSide * sy, turn, dwColor);
    }
}

void CSpawnMapWnd::DrawSpawnMarks(CRenderer* pDevice, int L, int T, float sx, float sy) {
    m_HitRects.clear();
    m_HitIds.clear();
    const spawnmap::CMapProjection map(static_cast<float>(L), static_cast<float>(T), sx, sy);
    const CRoomPlayerSlot* pOwn = OwnSlot();
    // Marks go by sideTeam, whereas the soldier and vehicle layers compare team. Unless it is 0 or
    // 1, no mark becomes clickable.
    const int p = pOwn != nullptr ? pOwn->sideTeam : -1;
    const bool bSided = p == 0 || p == 1;
    const float w = kMarkSide * sx, h = kMarkSide * sy;
    // A choice made on an earlier map with more spawn points names none of this one.
    if (g_nSelectedSpawnPoint >= static_cast<int>(g_PlayerSpawns.size())) g_nSelectedSpawnPoint = -1;
    for (std::size_t i = 0; i < g_PlayerSpawns.size(); ++i) {
        const PlayerSpawn* pSpawn = g_PlayerSpawns[i];
        if (pSpawn == nullptr) continue;
        const int s = SideOfSpawn(pSpawn);
        const bool bChosen = g_nSelectedSpawnPoint == static_cast<int>(i);
        // A chosen point that has passed to another side is dropped. This comes before the
        // projection, so it happens even if the mark cannot be placed, and the test below reads
        // the global again, so the selection picture disappears in the same frame.
        if (bChosen && bSided && s != p) g_nSelectedSpawnPoint = -1;
        float px = 0.0f, py = 0.0f;
        if (!map.Project(pSpawn->transform.position.x, pSpawn->transform.position.z, &px, &py)) continue;
        const float left = px - 32.0f * sx, top = py - 32.0f * sy;
        if (g_nSelectedSpawnPoint == static_cast<int>(i)) {
            spawnmap::Bind(pDevice, m_pSelectionTex);
            // A source size of 1 on an atlas side of 1 covers the whole texture, whatever its
            // pixel size.
            UI::DrawSprite(left, top, w, h, 0.0f, 0.0f, 1.0f, 1.0f, 1, 1, spawnmap::kWhite);
            spawnmap::Bind(pDevice, m_pSpawnTex);
            UI::DrawSprite(left + 59.0f * sx, top + 3.0f * sy, w, h, 0.0f, 0.0f, 1.0f, 1.0f, 1, 1, spawnmap::kWhite);
        }
        spawnmap::Bind(pDevice, m_pSideFlags[s]);
        UI::DrawSprite(left, top, w, h, 0.0f, 0.0f, 1.0f, 1.0f, 1, 1, spawnmap::kWhite);
        // Just the own side's marks can be clicked. Rectangle and id are pushed together so that
        // equal positions in the two lists belong together; the id is the index into
        // g_PlayerSpawns. If spawn 0 is the enemy's and 1 and 2 are the own side's, the ids are 1
        // and 2.
        if (bSided && s == p) {
            const int nLeft = static_cast<int>(left), nTop = static_cast<int>(top);
            m_HitRects.emplace_back(nLeft, nTop, static_cast<int>(static_cast<float>(nLeft) + w),
                                    static_cast<int>(static_cast<float>(nTop) + h));
            m_HitIds.push_back(static_cast<int>(i));
        }
    }
}

void CSpawnMapWnd::DrawEvents(CRenderer* pDevice, int L, int T, float sx, float sy) const {
    const spawnmap::CMapProjection map(static_cast<float>(L), static_cast<float>(T), sx, sy);
    // Additive blending makes the markers brighten the map beneath them instead of covering it.
    if (pDevice != nullptr) {
        (void)pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        (void)pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    }
    for (const CHudEvent& e : g_HudWnd.m_Events) {
        float px = 0.0f, py = 0.0f;
        if (!map.Project(e.m_vPos[0], e.m_vPos[2], &px, &py)) continue;
        const float t = e.m_fTime;
        // The fractional part of twice the time, so the pulse repeats two times per unit of
        // m_fTime: 1.3 gives 2.6 and thus 0.6.
        const float f = 2.0f * t - std::trunc(2.0f * t);
        const DWORD dwColor = EventColor(e.m_nKind, f);
        // The angle grows by pi squared / 180, about 0.055 radians or 3.14 degrees, per unit of
        // time. Point and circle share this turn and the colour.
        CMatrix4 turn;
        (void)turn.SetIdentity();
        turn.SetRotationAxis(CVector3(0.0f, 0.0f, 1.0f),
                             t * std::numbers::pi_v<float> * std::numbers::pi_v<float> / 180.0f);
        spawnmap::Bind(pDevice, g_HudWnd.m_pPointTex);
        spawnmap::DrawTurnedQuad(pDevice, px, py, kEventSide * sx, kEventSide * sy, turn, dwColor);
        // The circle closes in on the point as it grows more opaque: its side is 144 at f = 0, 80
        // at 0.5 and nears 16, the point's own size, before the pulse restarts.
        const float fSide = (1.0f - f) * kEventGrowth + kEventSide;
        spawnmap::Bind(pDevice, g_HudWnd.m_pCircleTex);
        spawnmap::DrawTurnedQuad(pDevice, px, py, fSide * sx, fSide * sy, turn, dwColor);
    }
    // Render states persist on the device, so without this step later blended drawing would be
    // additive as well.
    if (pDevice != nullptr) (void)pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}
