/*
 * Copies live game state into the plain records that the status panels draw from. The soldier,
 * vehicle and round readers fill a fresh record and assign it whole, so a missing session, unit or
 * seat shows as defaults and not as values from the frame before. ReadMissionState writes single
 * fields instead, because its record also carries motion values the panel keeps. Room slots are
 * looked up by number through SlotAt, where null stands for no such slot.
 */
#include "screens/ingame/HudPanelReaders.h"

#include "game/leveldata/ControlDevice.h"
#include "game/leveldata/ControlPoint.h"
#include "game/tables/ItemTable.h"
#include "net/services/LobbyScreens.h"
#include "net/session/ClientSession.h"
#include "net/session/RoomRecords.h"
#include "physics/records/PhysicBodyInfo.h"
#include "physics/records/PhysicInfo.h"
#include "physics/records/RideSeatInfo.h"
#include "physics/unit/PhysicUnit.h"
#include "screens/ingame/GameReadyWnd.h"
#include "screens/ingame/HudIndicators.h"
#include "screens/ingame/HudPanelState.h"
#include "soldier/services/LocalControlValues.h"
#include "soldier/services/SoldierSession.h"
#include "ui/toolkit/WindowText.h"

namespace {

// An item-table kind, while kObjectiveKind is a room kind; the equal numbers are not
// interchangeable.
constexpr int kVehicleKind = 4;
constexpr int kObjectiveKind = 4;
constexpr int kSecondsPerMinute = 60;
// room.teamStats: the room's two counters, the teams' scores and their won rounds.
constexpr int kRoomCounterA = 0;
// The first of two neighbouring entries, read as base + team: scores at 6 and 7, won rounds at 8
// and 9.
constexpr int kTeamScoreA = 6;
constexpr int kTeamWinLoseA = 8;

const CRoomPlayerSlot* SlotAt(int nSlot) {
    return nSlot >= 0 && nSlot < kRoomSlots ? &g_RoomSlots[nSlot] : nullptr;
}

// The team half of the player slot that holds the control device; -1 when none does.
int ObjectiveSide() {
    // The holder is compared with each slot's own slotIndex, not its place in the array. Negative
    // indexes are passed over, so a negative holder matches no slot.
    const int nHolder = g_ControlDevice.state[1];
    for (const CRoomPlayerSlot& slot : g_RoomSlots) {
        if (slot.slotIndex >= 0 && slot.slotIndex == nHolder)
            return slot.sideTeam == 0 || slot.sideTeam == 1 ? slot.sideTeam : -1;
    }
    return -1;
}

}  // namespace

namespace ingame {

void ReadSoldierView(int nWeaponInHand, int nStance, int nViewedSlot, CHudSoldierView* pOut) {
    if (pOut == nullptr) return;
    CHudSoldierView view;
    view.bSession = g_pClientSession != nullptr;
    view.fStamina = g_fStamina;
    view.nStance = nStance;
    int nRounds = 0, nSpare = 0;
    // Without a weapon in hand or an ammunition record, the view keeps its defaults: no weapon and
    // number -1.
    if (nWeaponInHand >= 0 && SoldierWorld::GetAmmunition(nWeaponInHand, &nRounds, &nSpare)) {
        view.bHasWeapon = true;
        view.nWeaponNumber = nWeaponInHand;
        view.nLoaded = nRounds;
        view.nReserve = nSpare;
    }
    if (const CRoomPlayerSlot* pSlot = view.bSession ? SlotAt(nViewedSlot) : nullptr) {
        view.nHealth = pSlot->roundStats.health;
        view.nBranch = pSlot->roundStats.branch;
    }
    *pOut = view;
}

void ReadVehicleView(const CPhysicUnit* pUnit, int nSeat, CHudVehicleView* pOut) {
    if (pOut == nullptr) return;
    CHudVehicleView view;
    view.bSession = g_pClientSession != nullptr;
    const ItemData* pVehicle =
        pUnit != nullptr ? g_ItemTable.FindItemByName(pUnit->UnitName, kVehicleKind) : nullptr;
    if (pVehicle == nullptr) {
        *pOut = view;
        return;
    }
    view.bHasUnit = true;
    view.nVehicleNumber = pVehicle->Index;
    // A unit without maximum hit points reads as 0 instead of dividing by zero; 150 of 600 gives
    // 0.25.
    view.fHealth = pUnit->MaxHitPoints > 0.0f ? pUnit->HitPoints / pUnit->MaxHitPoints : 0.0f;
    // Both limits are needed, one for the view's arrays and one for the unit's seats.
    for (int i = 0; i < ingame::kVehicleSeats && i < CPhysicUnit::kMaxSeats; ++i) {
        const CRoomPlayerSlot* pRider = SlotAt(pUnit->Seats[i].Rider);
        if (pRider == nullptr) continue;
        view.bSeatOccupied[i] = true;
        view.nSeatExp[i] = pRider->exp;
        toolkit::CopyWindowText(view.szSeatName[i], sizeof view.szSeatName[i], pRider->profile.nickname);
    }
    // Each lookup depends on the one before: seat, then the unit's info, then the body named by
    // the seat. If one fails, bHasSeat stays false and the weapons keep their defaults.
    const CRideSeatInfo* pSeat = nSeat != -1 ? pUnit->GetRideSeat(nSeat) : nullptr;
    const CPhysicBodyInfo* pBody = pSeat != nullptr && pUnit->Info != nullptr
                                       ? pUnit->Info->FindBodyInfo(pSeat->m_szWeaponBody)
                                       : nullptr;
    if (pBody != nullptr) {
        view.bHasSeat = true;
        for (int w = 0; w < 2; ++w) {
            CHudSeatWeapon& weapon = view.seatWeapons[w];
            const ItemData* pItem = g_ItemTable.GetSeatWeapon(pVehicle, nSeat, w);
            weapon.bArmed = pItem != nullptr;
            // The first character is tested before the second is read, so an empty code is not
            // read past its end. Counts and readiness come from the body even when no item is
            // found.
            weapon.cTypeLetter = pItem != nullptr && pItem->Code[0] != '\0' ? pItem->Code[1] : 'A';
            weapon.nCount = pBody->m_weapon[w].m_nShotsLeft;
            weapon.nCapacity = pBody->m_weapon[w].m_nMagazineSize;
            weapon.fReadiness = pBody->m_weapon[w].m_fProgress;
        }
    }
    *pOut = view;
}

void ReadRoundView(int nViewedSlot, CHudRoundView* pOut) {
    if (pOut == nullptr) return;
    CHudRoundView view;
    // Set outside the session test, so the channel type is filled in without a session too.
    view.nChannelType = g_ChannelType;
    if (const CClientSession* pSession = g_pClientSession) {
        const CRoomInfo& room = pSession->room;
        view.bSession = true;
        view.bObservingNoSoldier = pSession->observer != 0 && nViewedSlot < 0;
        view.nRoomKind = room.roomKind;
        if (const CRoomPlayerSlot* pOwn = SlotAt(pSession->ownSlot.slotIndex))
            view.nTeamHalf = pOwn->sideTeam;
        for (int t = 0; t < 2; ++t) {
            view.nScores[t] = room.teamStats[kTeamScoreA + t];
            view.nWins[t] = room.teamStats[kTeamWinLoseA + t];
        }
        view.nRounds = RoundsOfChoice(room.ruleA);
        view.nRound = room.optionA;
        view.nCounters[0] = room.teamStats[kRoomCounterA];
        view.nCounters[1] = room.teamStats[kRoomCounterA + 1];
        if (const CRoomPlayerSlot* pOwn = SlotAt(pSession->ownSlot.slotIndex))
            view.nLocalKills = pOwn->roundStats.scoreA;
        if (room.roomKind == kObjectiveKind) {
            // The room's setting is in minutes: 5 becomes 300 seconds, and a negative setting
            // counts as 0.
            view.nTimeLimitSeconds = room.ruleC > 0 ? room.ruleC * kSecondsPerMinute : 0;
            view.nTimeCounter = g_nHudSecondGameValue > 0 ? g_nHudSecondGameValue : 0;
            view.nObjectiveSide = ObjectiveSide();
        }
    }
    *pOut = view;
}

void ReadMissionState(int nCaptureZone, bool bInCaptureZone, bool bLocalSoldier, int nSoldierMove,
                      CHudMissionState* pMission) {
    if (pMission == nullptr) return;
    CHudMissionState& m = *pMission;
    m.nCounter = g_nHudBombSeconds;
    const CClientSession* pSession = g_pClientSession;
    const CRoomPlayerSlot* pOwn = pSession != nullptr ? SlotAt(pSession->ownSlot.slotIndex) : nullptr;
    const int nPoint = nCaptureZone;
    const ControlPoint* pPoint =
        nPoint >= 0 && static_cast<std::size_t>(nPoint) < LevelData::ControlPoints.size()
            ? LevelData::ControlPoints[static_cast<std::size_t>(nPoint)]
            : nullptr;
    // The owner must be 0 or above, so an unowned point with a negative team cannot match a slot
    // whose team is negative as well. Ownership compares team, while nSide takes sideTeam.
    m.bPointTaken = pPoint != nullptr && pOwn != nullptr && pPoint->team >= 0 && pPoint->team == pOwn->team;
    m.bCapturing = bInCaptureZone && pPoint != nullptr && bLocalSoldier &&
                   g_GameReadyWnd.GetState() == CGUIWindow::kStateHidden;
    m.nSide = pOwn != nullptr ? pOwn->sideTeam : 0;
    m.nSoldierState = nSoldierMove;
}

}  // namespace ingame
