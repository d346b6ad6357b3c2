// The battle display's frame: what it reads of the battle, the idle rule, the room line and the
// observer's box, the name under the crosshair, and the elements of the frame's plan in order.
#include <kv/win32/Input.h>
#include <kv/win32/Time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/camera/Camera.h"
#include "engine/math/Quaternion.h"
#include "engine/renderer/Renderer.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "engine/services/IdleTime.h"
#include "game/leveldata/ControlPoint.h"
#include "game/leveldata/LevelBox.h"
#include "game/leveldata/LevelFlags.h"
#include "game/services/GUI.h"
#include "game/services/GUISkin.h"
#include "game/services/IMEInput.h"
#include "game/tables/ItemData.h"
#include "game/tables/ItemTable.h"
#include "net/services/LobbyScreens.h"
#include "net/services/RoomServices.h"
#include "net/services/UnitServices.h"
#include "net/session/ClientSession.h"
#include "net/session/RoomRecords.h"
#include "physics/unit/PhysicUnit.h"
#include "screens/ingame/GameReadyWnd.h"
#include "screens/ingame/HudCells.h"
#include "screens/ingame/HudFrame.h"
#include "screens/ingame/HudFrameValues.h"
#include "screens/ingame/HudIndicators.h"
#include "screens/ingame/HudPanelReaders.h"
#include "screens/ingame/HudPanelState.h"
#include "screens/ingame/HudWnd.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/SoldierList.h"
#include "soldier/services/LocalControlValues.h"
#include "soldier/services/NameTagServices.h"
#include "soldier/services/SpectatedTeam.h"
#include "ui/font/GUIText.h"
#include "ui/panels/GameTimerPanel.h"
#include "ui/toolkit/IconTextures.h"

namespace {

constexpr float kPi = 3.14159265f;
// Length of the ray from the camera's eye along which a soldier is looked for, in world units.
constexpr float kNameRay = 5000.0f;
constexpr int kSoldierHit = 2;
// Only the top byte is read, as the name's opacity: 127 / 255, about a half. The red itself is
// passed to the text call.
constexpr DWORD kNameColour = 0x7FFF0000;
// Grey levels per second: the observer's text goes from black to white in about half a second.
constexpr float kGreyRate = 500.0f;
constexpr int kRespawnShortMs = 7000, kRespawnLongMs = 10000, kSmallRoomPlayers = 8;

// Turns a slot number into a record, or null outside the table, so callers can pass -1 for nobody.
// The record stays owned by g_RoomSlots.
const CRoomPlayerSlot* SlotAt(int nSlot) {
    return nSlot >= 0 && nSlot < kRoomSlots ? &g_RoomSlots[nSlot] : nullptr;
}

// Gathers the globals into one plain record, so the frame's plan is made from values that stay the
// same through the frame. Without a session or a viewed soldier, the facts that depend on them
// stay false or 0.
ingame::CHudFrameFacts ReadFacts(bool bChatOpen) {
    ingame::CHudFrameFacts f;
    const CClientSession* pSession = g_pClientSession;
    f.bGameRuns = g_bLevelLoaded.load() != 0;
    f.bDisplayOn = g_bHudDisplaySwitch != 0;
    f.bSession = pSession != nullptr;
    f.bObserving = pSession != nullptr && pSession->observer != 0;
    const CChar* pViewed = g_pLocalChar;
    f.bSoldierViewed = pViewed != nullptr;
    f.bSoldierDead = pViewed != nullptr && pViewed->m_nMove == CChar::kMoveDead;
    // The riding stance counts only together with a unit to ride.
    f.bRiding =
        pViewed != nullptr && pViewed->m_nStance == CChar::kStanceRiding && pViewed->m_pRideUnit != nullptr;
    f.bObserverCamera = g_bObserverCamera != 0;
    // The top bit tells that the key is down now; the lowest bit, a press since an earlier call,
    // is masked out.
    f.bMapKeyHeld = (GetAsyncKeyState('T') & static_cast<SHORT>(0x8000)) != 0;
    f.bChatOpen = bChatOpen;
    f.nChannelType = g_ChannelType;
    f.nRoomKind = pSession != nullptr ? pSession->room.roomKind : 0;
    f.nViewMode = g_nSpectatedTeam;
    return f;
}

// The unit's heading: its body's forward axis (+z) turned by the pose, on the ground plane.
float UnitHeading(const CQuaternion& q) {
    // The x and z parts of the rotated +z axis for a unit-length quaternion. A quarter turn about
    // y has y = w = 0.7071, which gives (1, 0) and a heading of pi/2; no turn gives (0, 1) and 0.
    const float fx = 2.0f * (q.x * q.z + q.w * q.y);
    const float fz = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
    return ingame::CameraHeading(fx, fz);
}

// Appends to the list without clearing it; ReadRadarView empties it first.
void ReadUnits(ingame::CHudRadarView& view) {
    // The own soldier, not the viewed one in g_pLocalChar, decides which unit is marked as ridden
    // by the local player.
    const CChar* pOwn = CharData::GetLocalChar();
    const int nUnits = Physic::GetUnitCount();
    for (int i = 0; i < nUnits; ++i) {
        const CPhysicUnit* pUnit = Physic::GetUnit(i);
        // Destroyed units are dropped here already, so bDestroyed keeps its default of false in
        // every entry added.
        if (pUnit == nullptr || pUnit->Kind < kUnitCar || pUnit->Kind > kUnitMotorcycle || pUnit->Destroyed)
            continue;
        ingame::CRadarUnit u;
        u.nKind = pUnit->Kind;
        CVector3 vPos;
        CQuaternion qRot;
        // Without a pose there is neither a heading nor a fallback position, so the unit is left
        // out of this frame.
        if (!pUnit->GetBodyPose(&vPos, &qRot)) continue;
        // The space's box is already in the world: its centre is where the unit stands.
        float box[6] = {};
        pUnit->GetAABB(box);
        // The array holds the three minimums, then the three maximums. A box still at zero fails
        // this test and the body's position is used; with x from 10 to 14 the unit stands at 12.
        const bool bBox = box[3] > box[0] && box[5] > box[2];
        u.x = bBox ? (box[0] + box[3]) * 0.5f : vPos.x;
        u.z = bBox ? (box[2] + box[5]) * 0.5f : vPos.z;
        u.fHeading = UnitHeading(qRot);
        // The first seat whose rider has a valid slot sets the team. With none found it stays -1,
        // which ShowsUnit treats as an empty unit.
        for (const CPhysicUnitSeat& seat : pUnit->Seats) {
            if (const CRoomPlayerSlot* pRider = SlotAt(seat.Rider)) {
                u.nRiderTeam = pRider->team;
                break;
            }
        }
        u.bLocalRides = pOwn != nullptr && pOwn->m_pRideUnit == pUnit;
        view.units.push_back(u);
    }
}

void ReadRadarView(ingame::CHudRadarView& view, const std::vector<CHudEvent>& events) {
    // The view is kept between frames, so the lists must be emptied before anything is appended,
    // or last frame's icons would be drawn again.
    view.soldiers.clear();
    view.units.clear();
    view.points.clear();
    view.events.clear();
    const CClientSession* pSession = g_pClientSession;
    // Only x and z are taken, in the member order of CLevelBox: both minimums, then both maximums.
    view.box = {g_vMapMin.x, g_vMapMin.z, g_vMapMax.x, g_vMapMax.z};
    view.nChannelType = g_ChannelType;
    view.nRoomKind = pSession != nullptr ? pSession->room.roomKind : 0;
    view.bReveal = g_bRevealAll != 0;
    const CChar* pViewed = g_pLocalChar;
    view.bViewed = pViewed != nullptr;
    // A player in the session is viewed through the own slot. An observer, or a display without a
    // session, uses the index of the soldier being watched.
    view.nViewedSlot = pSession != nullptr && pSession->observer == 0 ? pSession->ownSlot.slotIndex
                                                                      : CharData::GetLocalCharIndex();
    // With nobody viewed the old position stays in the view; DrawRadar stops on bViewed before
    // using it, and the map does not need it.
    if (pViewed != nullptr) {
        view.fViewedX = pViewed->m_vPos.x;
        view.fViewedZ = pViewed->m_vPos.z;
        view.bViewedRides = pViewed->m_nStance == CChar::kStanceRiding && pViewed->m_pRideUnit != nullptr;
    }
    const CRoomPlayerSlot* pViewedSlot = SlotAt(view.nViewedSlot);
    // 2 is the same default that the view and the soldier records start with, used when the viewed
    // slot is not valid.
    view.nViewedTeam = pViewedSlot != nullptr ? pViewedSlot->team : 2;
    view.nViewedHalf = pViewedSlot != nullptr ? pViewedSlot->sideTeam : 2;
    // The heading comes from the camera, not from the soldier, so the radar turns with the view.
    // Without a camera the last heading stays.
    if (const CCamera* pCamera = g_pCamera)
        view.fHeading = ingame::CameraHeading(pCamera->GetLookAt().x - pCamera->m_vEye.x,
                                              pCamera->GetLookAt().z - pCamera->m_vEye.z);
    // One number indexes both the characters and the room slots, so position and facing come from
    // the first, team and health from the second.
    for (int nSlot = 0; nSlot < kRoomSlots; ++nSlot) {
        const CChar* pChar = CharData::GetChar(nSlot);
        if (pChar == nullptr) continue;
        ingame::CRadarSoldier s;
        s.nSlot = nSlot;
        s.x = pChar->m_vPos.x;
        s.z = pChar->m_vPos.z;
        // The yaw is in degrees, the drawing works in radians: 90 becomes about 1.5708.
        s.fFacing = pChar->m_fYaw * kPi / 180.0f;
        s.nTeam = g_RoomSlots[nSlot].team;
        s.nTeamHalf = g_RoomSlots[nSlot].sideTeam;
        s.nHealth = g_RoomSlots[nSlot].roundStats.health;
        s.bRiding = pChar->m_nStance == CChar::kStanceRiding;
        s.bDead = pChar->m_nMove == CChar::kMoveDead;
        view.soldiers.push_back(s);
    }
    ReadUnits(view);
    // The list position is kept even when empty entries are skipped, because DrawRadar compares it
    // with the selected point's number.
    for (std::size_t i = 0; i < LevelData::ControlPoints.size(); ++i) {
        const ControlPoint* pPoint = LevelData::ControlPoints[i];
        if (pPoint == nullptr) continue;
        view.points.push_back(
            {static_cast<int>(i), pPoint->transform.position.x, pPoint->transform.position.z, pPoint->team});
    }
    // The event's height is dropped, as both views are flat.
    for (const CHudEvent& e : events) view.events.push_back({e.m_nKind, e.m_vPos[0], e.m_vPos[2], e.m_fTime});
}

}  // namespace

// Collects borrowed texture pointers for the panels, built again for each drawn frame so that a
// changed page is picked up. The caller must not release them.
CHudAtlases CHudWnd::PanelAtlases() const {
    CHudAtlases a;
    a.pMain = m_pMainAtlas;
    a.pSecond = m_pTex18Atlas;
    a.pLevels = m_pLevelTex;
    a.pCapture = m_pTex31Atlas;
    // Bounded by both the loaded pages and the array's size, so a short list leaves the remaining
    // entries at their defaults and a long one cannot write past the end.
    for (std::size_t i = 0; i < m_WeaponNamePages.size() && i < ingame::kNamePages; ++i)
        a.pWeaponNames[i] = m_WeaponNamePages[i];
    for (std::size_t i = 0; i < m_EquipNamePages.size() && i < ingame::kNamePages; ++i)
        a.pEquipNames[i] = m_EquipNamePages[i];
    for (std::size_t i = 0; i < m_EquipIconPages.size() && i < ingame::kIconPages; ++i)
        a.pEquipPictures[i] = m_EquipIconPages[i];
    // The weapon pictures are the pages the UI manager loads for the shop and the inventory.
    for (std::size_t i = 0; i < g_WeaponIconTextures.size() && i < ingame::kIconPages; ++i)
        a.pWeaponIcons[i] = g_WeaponIconTextures[i];
    return a;
}

namespace {

// The respawn countdown's whole seconds, drawn from 10 down to 1.
void DrawRespawnCountdown(CRenderer* pDevice, float sx, float sy) {
    // A slot counts as taken when its slotIndex is not negative. Eight players still get the short
    // wait of 7 seconds; the ninth makes it 10.
    int nPlayers = 0;
    for (const CRoomPlayerSlot& slot : g_RoomSlots)
        if (slot.slotIndex >= 0) ++nPlayers;
    const int nWait = nPlayers <= kSmallRoomPlayers ? kRespawnShortMs : kRespawnLongMs;
    // The unsigned difference stays right when the millisecond clock wraps round to zero.
    const int nSince = static_cast<int>(timeGetTime() - g_dwDeathTick);
    // Whole seconds, rounded down: with a wait of 7000 and 2500 passed, 4500 / 1000 shows 4.
    // During the last second the result is 0 and nothing is drawn.
    const int s = (nWait - nSince) / 1000;
    if (s >= 1 && s <= 10) g_GameReadyWnd.DrawNumber(pDevice, s, 500.0f * sx, 350.0f * sy, sx, sy);
}

// Sets the filters and the addressing of the stage that carries the pictures. Render clamps at the
// start of a frame and wraps for the lock-on warning.
void SetStageZero(CRenderer* pDevice, DWORD dwAddress) {
    (void)pDevice->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    (void)pDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    (void)pDevice->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_POINT);
    (void)pDevice->SetTextureStageState(0, D3DTSS_ADDRESSU, dwAddress);
    (void)pDevice->SetTextureStageState(0, D3DTSS_ADDRESSV, dwAddress);
}

}  // namespace

// Gathers the borrowed textures for DrawRadar and DrawMap. Missing ones may stay null, since
// DrawQuad skips them.
ingame::CHudRadarTextures CHudWnd::RadarTextures() const {
    ingame::CHudRadarTextures t;
    t.pMap = g_pMinimapTexture;
    t.pMask = m_pDirectionTex;
    t.pPlayer = m_pPlayerTex;
    // Copied by position, so m_pVehicleIcons has to keep the order that UnitIconIndex returns.
    for (int i = 0; i < kVehicleIcons; ++i) t.pVehicles[i] = m_pVehicleIcons[i];
    // The array is indexed by owner: owner 0 takes the B flag, owner 1 the A flag, and everyone
    // else the N flag.
    t.pFlags[0] = m_pFlagBTex;
    t.pFlags[1] = m_pFlagATex;
    t.pFlags[2] = m_pFlagNTex;
    t.pPoint = m_pPointTex;
    t.pCircle = m_pCircleTex;
    t.pSecond = m_pTex18Atlas;
    t.pNumbers = SoldierApp::GetSlotNumberTexture();
    return t;
}

void CHudWnd::DrawRoomLine(float sy) {
    const CClientSession* pSession = g_pClientSession;
    if (pSession == nullptr) return;
    const CRoomInfo& room = pSession->room;
    char szLine[kLineSize * 3] = {};
    // The height follows the scale but never drops below 20 pixels: a scale of 0.75 still gives
    // 20, while 1.5 gives 30.
    CRectangle rc(3, 3, 1024, static_cast<int>(20.0f * sy) > 20 ? static_cast<int>(20.0f * sy) : 20);
    if (pSession->offlineMode != 0) {
        // A training game is no room on a server: its line names the training and the map.
        ingame::FormatTrainingLine(szLine, sizeof szLine, pSession->ownSlot.profile.nickname,
                                   GetScriptString("m360").c_str(), RoomServices::GetMapName(room.mapIndex));
        GUI::DrawText(&rc, szLine, g_GUISkin.GetHeadlineFont(), 255, 255, 255, 8, -1, -1, -1);
        return;
    }
    // These strings are held in named variables because the line's texts keep only pointers into
    // them; temporaries would be gone before FormatRoomLine reads them.
    const std::string room403 = GetScriptString("m403"), number = GetScriptString("m403_1");
    const std::string password = GetScriptString("m215"), open = GetScriptString("m403_2");
    ingame::CRoomLineTexts texts;
    texts.szName = pSession->ownSlot.profile.nickname;
    texts.szRoom = room403.c_str();
    texts.szNumber = number.c_str();
    texts.szPassword = password.c_str();
    texts.szOpen = open.c_str();
    // The test against zero keeps a room without a master from matching an own slot that is also
    // -1.
    const bool bMaster = room.masterSlot >= 0 && room.masterSlot == pSession->ownSlot.slotIndex;
    ingame::FormatRoomLine(szLine, sizeof szLine, texts, room.roomNumber, room.title, room.locked != 0,
                           room.password, bMaster);
    GUI::DrawText(&rc, szLine, g_GUISkin.GetHeadlineFont(), 255, 255, 255, 8, -1, -1, -1);
}

void CHudWnd::DrawObserverBox(CRenderer* pDevice, float sx, float sy) {
    CGUIFont* pFont = g_GUISkin.GetHeadlineFont();
    const int nSlot = CharData::GetLocalCharIndex();
    // The box with number, name and score needs a watched soldier in a valid slot; the pulsing
    // text below is drawn either way.
    if (const CRoomPlayerSlot* pSlot = g_pLocalChar != nullptr ? SlotAt(nSlot) : nullptr) {
        (void)GUI::FillRect(
            pDevice,
            CRectangle(13, 13, 13 + static_cast<int>(200.0f * sy), 13 + static_cast<int>(44.0f * sy)),
            0xA0000000);
        if (CBaseTexture* pNumbers = SoldierApp::GetSlotNumberTexture()) {
            // The same sheet layout as on the map: slot 21 takes the cell at (80, 64), in the
            // second half's row.
            const int j = nSlot % (kRoomSlots / 2);
            const int nTeamRow = nSlot >= kRoomSlots / 2 ? 64 : 0;
            ingame::BindAtlas(pDevice, pNumbers);
            (void)ingame::DrawCellSized({16 * (j % 16), 16 * (j / 16) + nTeamRow, 16, 16}, 19.0f / sx,
                                        19.0f / sy, 32.0f * sy / sx, 32.0f, sx, sy, ingame::kOpaqueWhite,
                                        256);
        }
        CRectangle name(55, 13, 200, 35);
        GUI::DrawText(&name, pSlot->profile.nickname, pFont, 255, 255, 255, 0x48, -1, -1, -1);
        // A longer score line is cut to the buffer and still terminated.
        char szScore[128] = {};
        (void)std::snprintf(szScore, sizeof szScore, "[%s:%d/%s:%d]", GetScriptString("m880").c_str(),
                            pSlot->roundStats.scoreA, GetScriptString("m881").c_str(),
                            pSlot->roundStats.scoreB);
        CRectangle score(55, static_cast<int>(35.0f * sy), 311, static_cast<int>(35.0f * sy) + 22);
        GUI::DrawText(&score, szScore, pFont, 255, 255, 255, 8, -1, -1, -1);
    }
    // The step depends on the frame time, so the pulse keeps its speed at any frame rate: a frame
    // of 0.02 seconds adds 10.
    m_fObservingGrey += kGreyRate * g_fFrameTime;
    // Jumps back to black instead of fading, and keeps the grey within the 0..255 of a colour
    // part.
    if (m_fObservingGrey > 255.0f) m_fObservingGrey = 0.0f;
    const int nGrey = static_cast<int>(m_fObservingGrey);
    const int nWidth = static_cast<int>(pDevice->m_d3dsdBackBuffer.Width);
    CRectangle band(0, static_cast<int>(535.0f * sy), nWidth, static_cast<int>(535.0f * sy) + 22);
    GUI::DrawText(&band, GetScriptString("m926").c_str(), pFont, nGrey, nGrey, nGrey, 0x60, -1, -1, -1);
}

void CHudWnd::DrawNameTags(CRenderer* pDevice, float, float sy) {
    const CClientSession* pSession = g_pClientSession;
    const CCamera* pCamera = g_pCamera;
    // No name in the observer camera's view, nor without the session and camera that the test
    // below reads.
    if (g_bObserverCamera != 0 || pSession == nullptr || pCamera == nullptr || pDevice == nullptr) return;
    CVector3 dir(pCamera->GetLookAt().x - pCamera->m_vEye.x, pCamera->GetLookAt().y - pCamera->m_vEye.y,
                 pCamera->GetLookAt().z - pCamera->m_vEye.z);
    const float fLength = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
    // Eye and target in the same place give no direction, and the division below would be by zero.
    if (fLength < 1e-6f) return;
    const CVector3& eye = pCamera->m_vEye;
    const CVector3 to(eye.x + dir.x / fLength * kNameRay, eye.y + dir.y / fLength * kNameRay,
                      eye.z + dir.z / fLength * kNameRay);
    std::int32_t nChar = -1, nUnit = -1;
    // Only a hit on a soldier goes on; any other result of the ray, a unit included, shows no
    // name.
    if (CharData::RayTraceNoPoint(eye, to, &nChar, &nUnit) != kSoldierHit) return;
    const CRoomPlayerSlot* pHit = SlotAt(nChar);
    if (pHit == nullptr) return;
    const CRoomPlayerSlot* pViewed = SlotAt(CharData::GetLocalCharIndex());
    // In channel type 1 with room kind 1 a name is shown whatever the team. Elsewhere soldiers of
    // the viewed team stay unnamed, and when the viewed slot is not valid no team is excluded.
    const bool bAnyone = g_ChannelType == 1 && pSession->room.roomKind == 1;
    if (!bAnyone && pViewed != nullptr && pHit->team == pViewed->team) return;
    const int nWidth = static_cast<int>(pDevice->m_d3dsdBackBuffer.Width);
    // The format left-aligns the name in its rectangle: the rectangle starts where the name,
    // centred across the screen, begins (under the crosshair, over the soldier it names).
    CGUIFont* pFont = g_GUISkin.GetHeadlineFont();
    // The width is multiplied by the same text scale that Render has set for the frame, so the
    // centring fits the text as drawn.
    const int nText =
        static_cast<int>(static_cast<float>(GUI::GetTextWidth(pFont, pHit->profile.nickname)) * g_fTextScale);
    // A name 100 pixels wide on a screen of 1024 starts at 462; one wider than the screen starts
    // at the left edge.
    const int nLeft = std::max(0, (nWidth - nText) / 2);
    CRectangle rc(nLeft, static_cast<int>(415.0f * sy), nWidth, static_cast<int>(415.0f * sy) + 20);
    // The opacity is shared by all interface text, so it is lowered for this one call and put
    // back; otherwise every later text would be dimmed too.
    const float fSaved = g_fUIAlpha;
    g_fUIAlpha = fSaved * static_cast<float>(kNameColour >> 24) / 255.0f;
    GUI::DrawText(&rc, pHit->profile.nickname, pFont, 255, 0, 0, 520, -1, -1, -1);
    g_fUIAlpha = fSaved;
}

namespace {

constexpr int kHeldWeaponKind = 3;  // the item table's weapons

// The plant or defuse of the own soldier counts its seconds up while it runs; the zone test of the
// soldier's movement keeps them in the site's progress, which the site's gauge shows.
void CountObjectiveProgress(const ingame::CHudFrameFacts& facts) {
    const CChar* pOwn = CharData::GetLocalChar();
    // Without an own soldier, or while observing, the progress keeps its value and is neither
    // advanced nor reset here.
    if (pOwn == nullptr || facts.bObserving) return;
    const ItemData* pItem = g_ItemTable.GetItem(pOwn->m_nWeaponInHand, kHeldWeaponKind);
    // The second character of the item's code tells its type. The first is tested before it, since
    // an empty code ends there and has no second one.
    const char cType = pItem != nullptr && pItem->Code[0] != '\0' ? pItem->Code[1] : '\0';
    // Living, standing in the zone, using the fire action and holding a fitting item are all
    // passed on; the result only tells AdvanceObjectiveProgress whether the action runs.
    const bool bRuns = ingame::ObjectiveActionRuns(!facts.bSoldierDead, g_bInObjectiveZone != 0,
                                                   pOwn->m_nAction == CChar::kActionFire, cType);
    g_fObjectiveProgress = ingame::AdvanceObjectiveProgress(g_fObjectiveProgress, g_fFrameTime, bRuns);
}

}  // namespace

// Runs one frame in a fixed order: timers and rules first, then the drawing by plan. The early
// returns matter: events age even while the window is hidden, objective progress counts even with
// the display switched off, and the idle rule works without a device.
int CHudWnd::Render(CRenderer* pDevice) {
    for (CHudEvent& e : m_Events) e.m_fTime -= g_fFrameTime;
    // Expired events leave before anything is drawn, and the rest keep their order. An event at
    // exactly 0 still lasts one more frame.
    m_Events.erase(
        std::remove_if(m_Events.begin(), m_Events.end(), [](const CHudEvent& e) { return e.m_fTime < 0.0f; }),
        m_Events.end());
    // The base window's result is returned when the display is hidden or no game runs; from there
    // on the result is 1.
    const int nBase = CGUIWindow::Render(pDevice);
    if (m_nState == kStateHidden) return nBase;
    const ingame::CHudFrameFacts facts = ReadFacts(m_bChatActive);
    if (!facts.bGameRuns) return nBase;
    CountObjectiveProgress(facts);
    if (!facts.bDisplayOn) return 1;
    // Native input is switched off only while neither the chat nor an edit field takes text, so
    // typing is not disturbed.
    if (CIMEInput* pIme = GUI::GetIME(); pIme != nullptr && !m_bChatActive && pIme->m_pFocusEdit == nullptr)
        pIme->SetNativeMode(false);
    CClientSession* pSession = g_pClientSession;
    if (pSession != nullptr && ingame::ShouldLeaveIdleRoom(true, pSession->room.roomState, IsIdleTimeout())) {
        (void)pSession->requests.ExitRoom();
        // The idle count starts again once the exit has been requested, so the old count does not
        // ask for it again on the next frame.
        g_fIdleTime = 0.0f;
    }
    // Everything from here on draws. BeginText is matched by EndText at the end, so no step may
    // return out of the function.
    if (pDevice == nullptr) return 1;
    (void)GUI::BeginText(pDevice);
    SetStageZero(pDevice, D3DTADDRESS_CLAMP);
    // The steps start with the main atlas bound; one that leaves another texture behind has to
    // bind it again.
    ingame::BindAtlas(pDevice, m_pMainAtlas);
    float sx = 1.0f, sy = 1.0f;
    ingame::GetLayoutScale(pDevice, &sx, &sy);
    // Text is scaled through this global, which the steps read and which goes back to 1 when the
    // frame ends.
    g_fTextScale = sy;

    const ingame::CHudPlan plan = ingame::PlanHudFrame(facts);
    const CHudAtlases atlases = PanelAtlases();
    const CChar* pViewed = g_pLocalChar;
    const int nViewedSlot = CharData::GetLocalCharIndex();
    // Read once and shared by the round info, the score panel and the capture indicator, so all
    // three show the same numbers.
    CHudRoundView round;
    ingame::ReadRoundView(nViewedSlot, &round);
    // The battle is scanned for the radar and the maps only when the plan holds at least one of
    // them, and just once even if it holds several.
    const bool bViews = plan.Has(ingame::HudStep::Radar) || plan.Has(ingame::HudStep::KeyMap) ||
                        plan.Has(ingame::HudStep::SmallMap) || plan.Has(ingame::HudStep::FullMap) ||
                        plan.Has(ingame::HudStep::CameraMap);
    if (bViews) ReadRadarView(m_RadarView, m_Events);
    const ingame::CHudRadarTextures radarTextures = RadarTextures();
    // The plan's order is also the drawing order, so a later step covers an earlier one.
    for (std::size_t i = 0; i < plan.nCount; ++i) {
        switch (plan.steps[i]) {
            case ingame::HudStep::RoomLine:
                DrawRoomLine(sy);
                break;
            case ingame::HudStep::ObserverBox:
                DrawObserverBox(pDevice, sx, sy);
                break;
            case ingame::HudStep::MissionPanel: {
                const CChar* pLocal = CharData::GetLocalChar();
                // Without an own soldier the presence flag is false and the move is passed as 0.
                // m_Mission is a member, so its state carries over to the next frame.
                ingame::ReadMissionState(g_nCaptureZone, g_bInCaptureZone != 0, pLocal != nullptr,
                                         pLocal != nullptr ? pLocal->m_nMove : 0, &m_Mission);
                DrawMissionPanel(pDevice, 406.0f, 467.0f, sx, sy, atlases, &m_Mission);
                break;
            }
            case ingame::HudStep::TimerPanel:
                if (CGameTimerPanel* pTimer = CGameTimerPanel::GetInstance()) {
                    pTimer->SetLayout(CGameTimerPanel::kLayoutInGame);
                    pTimer->Render(pDevice);
                }
                // The timer panel draws itself and may leave its own texture bound, so the main
                // atlas is bound again for the following steps.
                ingame::BindAtlas(pDevice, m_pMainAtlas);
                break;
            case ingame::HudStep::RoundInfo:
                DrawRoundInfo(pDevice, 359.0f, 21.0f, sx, sy, atlases, round);
                break;
            case ingame::HudStep::RespawnCountdown:
                DrawRespawnCountdown(pDevice, sx, sy);
                break;
            case ingame::HudStep::ScorePanel:
                DrawScorePanel(pDevice, 359.0f, 21.0f, sx, sy, atlases, round);
                break;
            case ingame::HudStep::VehiclePanel:
            // Both steps read the same view of the ridden unit and differ only in what they draw
            // and where. With nobody viewed they pass no unit and seat -1.
            case ingame::HudStep::SeatWeapons: {
                CHudVehicleView vehicle;
                ingame::ReadVehicleView(pViewed != nullptr ? pViewed->m_pRideUnit : nullptr,
                                        pViewed != nullptr ? pViewed->m_nRideSeat : -1, &vehicle);
                if (plan.steps[i] == ingame::HudStep::VehiclePanel)
                    DrawVehiclePanel(pDevice, 33.0f, 479.0f, sx, sy, atlases, vehicle);
                else
                    DrawSeatWeapons(pDevice, 33.0f, 403.0f, sx, sy, atlases, vehicle);
                break;
            }
            case ingame::HudStep::WeaponPanel: {
                CHudSoldierView soldier;
                // With nobody viewed, weapon -1 and stance 0 are passed.
                ingame::ReadSoldierView(pViewed != nullptr ? pViewed->m_nWeaponInHand : -1,
                                        pViewed != nullptr ? pViewed->m_nStance : 0, nViewedSlot, &soldier);
                DrawWeaponPanel(pDevice, 33.0f, 648.0f, sx, sy, atlases, soldier);
                break;
            }
            case ingame::HudStep::Indicators:
                DrawMedicBoxIndicator(pDevice, 377.0f, 75.0f, sx, sy, atlases,
                                      g_HudIndicators[ingame::kIndicatorMedicBox]);
                DrawCaptureIndicator(pDevice, 462.0f, 75.0f, sx, sy, atlases,
                                     g_HudIndicators[ingame::kIndicatorCapture], round);
                DrawAmmoBoxIndicator(pDevice, 548.0f, 75.0f, sx, sy, atlases,
                                     g_HudIndicators[ingame::kIndicatorAmmoBox]);
                break;
            case ingame::HudStep::Lists:
                DrawKillAndChatLists(pDevice, 10.0f, 60.0f, sx, sy);
                break;
            case ingame::HudStep::ChatInput:
                DrawChatInput(pDevice, 321.0f, 710.0f, sx, sy);
                break;
            case ingame::HudStep::WeaponBar: {
                // The time runs down only in frames whose plan holds the bar, and stops at 0.
                if (m_fWeaponBarTime > 0.0f)
                    m_fWeaponBarTime = std::max(0.0f, m_fWeaponBarTime - g_fFrameTime);
                CHudWeaponBar bar;
                ReadWeaponBar(&bar);
                DrawWeaponBar(pDevice, 879.0f, 324.0f, sx, sy, atlases, &bar);
                // The bar is built anew each frame, so how far its entries stand open is copied
                // back after drawing, ready for the next frame.
                std::memcpy(m_fWeaponBarOpen, bar.fOpen, sizeof m_fWeaponBarOpen);
                break;
            }
            case ingame::HudStep::Announcement:
                DrawAnnouncement(pDevice, sx, sy);
                break;
            case ingame::HudStep::LagWarning:
                DrawLagWarning(pDevice, sx, sy, g_nNetworkLag);
                break;
            case ingame::HudStep::LockOnWarning:
                // This warning's texture is sampled with wrapping, unlike the clamping set at the
                // start of the frame.
                SetStageZero(pDevice, D3DTADDRESS_WRAP);
                DrawLockOnWarning(pDevice, sx, sy);
                break;
            case ingame::HudStep::NameTags:
                DrawNameTags(pDevice, sx, sy);
                break;
            // The whole back buffer is blackened first, so nothing of the scene shows through or
            // around the map.
            case ingame::HudStep::FullMap:
                (void)GUI::FillRect(pDevice,
                                    CRectangle(0, 0, static_cast<int>(pDevice->m_d3dsdBackBuffer.Width),
                                               static_cast<int>(pDevice->m_d3dsdBackBuffer.Height)),
                                    0xFF000000);
                DrawMap(pDevice, 0.0f, 0.0f, sx, sy, ingame::kLayoutWidth, ingame::kLayoutHeight, m_RadarView,
                        radarTextures);
                break;
            case ingame::HudStep::SmallMap:
                // Spans 0 to 256 across and 512 to 768 down in layout units, at the left edge.
                DrawMap(pDevice, 0.0f, 512.0f, sx, sy, 256.0f, 256.0f, m_RadarView, radarTextures);
                break;
            case ingame::HudStep::CameraMap:
                // Half the scale with doubled numbers covers the same screen area as the small
                // map: 1024 * 0.5 is 512 and 512 * 0.5 is 256. The icons are not doubled, so a
                // 16-unit arrow comes out half as large.
                DrawMap(pDevice, 0.0f, 1024.0f, sx * 0.5f, sy * 0.5f, 512.0f, 512.0f, m_RadarView,
                        radarTextures);
                break;
            case ingame::HudStep::KeyMap:
                DrawMap(pDevice, 256.0f, 128.0f, sx, sy, 512.0f, 512.0f, m_RadarView, radarTextures);
                break;
            case ingame::HudStep::Radar:
                // The position is the centre, so the radar covers 768 to 1024 across and 0 to 256
                // down. The selected point is passed by address because DrawRadar may clear it.
                DrawRadar(pDevice, 896.0f, 128.0f, sx, sy, 256.0f, 256.0f, m_RadarView, radarTextures,
                          &g_nSelectedPoint);
                break;
        }
    }
    GUI::EndText(pDevice);
    // Text drawn outside this display expects no scaling left over from it.
    g_fTextScale = 1.0f;
    return 1;
}
