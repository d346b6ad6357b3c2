// The offline training room: requests that would need the server are carried out on the spot.
#include "engine/renderer/Renderer.h"
#include "engine/services/CharData.h"
#include "engine/services/GameData.h"
#include "game/leveldata/BombSite.h"
#include "game/leveldata/LevelData.h"
#include "game/services/GameRenderer.h"
#include "game/tables/ItemData.h"
#include "game/tables/ItemTable.h"
#include "net/services/EquipGrid.h"
#include "net/services/RoomServices.h"
#include "net/session/ClientSession.h"
#include "net/session/EquipGridSteps.h"
#include "net/session/NetProgramState.h"
#include "net/session/OfflineCharges.h"
#include "net/session/RequestSender.h"
#include "net/session/RoomDialogSteps.h"
#include "net/session/RoomSlots.h"
#include "net/session/WarningLoops.h"
#include "render/effects/DamageEffect.h"
#include "soldier/chars/ScopeZoom.h"
#include "ui/console/Console.h"

#include <kv/crt/Rand.h>
#include <kv/win32/Time.h>

#include <cstdio>

namespace {

// The equipment-grid branch the training soldier carries: the knife, the carbine, the bolt-action
// rifle and the grenade, so that a blow, a gun and a throw can all be tried.
constexpr int kTrainingBranch = 2;
// The launcher and the charge the training room lends in the branch's first free slots when the
// branch has none, so that a launch and a charge planted at a bomb site can be tried as well.
constexpr const char* kTrainingLauncherCode = "DJ01";
constexpr const char* kTrainingChargeCode = "DP04";

// The index of the first weapon among the branch's slots (the one a soldier spawns holding); 0,
// the knife, when the branch has none.
int FirstEquippedWeapon(const CClientSession& session, int nBranch) {
    if (nBranch < 0 || nBranch >= kEquipBranches) return 0;
    for (const CEquipSlot& e : session.equipment[nBranch])
        if (e.used && e.item != nullptr && e.item->Code[0] == 'D' && e.item->GetWeapon() != nullptr)
            return e.item->Index;
    return 0;
}

// A firearm: a weapon whose type letter is B to I or T (a knife, for one, holds a blow in its
// magazine but is no gun).
bool IsFirearm(const ItemData& item) {
    const char cType = item.Code[1];
    return (cType >= 'B' && cType <= 'I') || cType == 'T';
}

// The first firearm among the branch's slots, which the training soldier holds at the start; the
// first weapon when the branch has no such one.
int FirstEquippedGun(const CClientSession& session, int nBranch) {
    if (nBranch < 0 || nBranch >= kEquipBranches) return 0;
    for (const CEquipSlot& e : session.equipment[nBranch])
        if (e.used && e.item != nullptr && e.item->Code[0] == 'D' && e.item->GetWeapon() != nullptr &&
            e.item->GetWeapon()->MagazineSize > 0 && IsFirearm(*e.item))
            return e.item->Index;
    return FirstEquippedWeapon(session, nBranch);
}

// A launcher: a weapon of type letter J or K.
bool IsLauncher(const ItemData& item) {
    return item.Code[1] == 'J' || item.Code[1] == 'K';
}

// A charge planted at a bomb site: a weapon of type letter P.
bool IsSiteCharge(const ItemData& item) {
    return item.Code[1] == 'P';
}

// Lends the weapon of szCode in the branch's first free slot unless the branch holds a weapon of
// its kind already (or has no free slot, or the item table lacks the weapon).
void LendTrainingWeapon(CClientSession& s, int nBranch, const char* szCode, bool (*IsKind)(const ItemData&)) {
    int nFree = -1;
    for (int i = kEquipSlots - 1; i >= 0; --i) {
        const CEquipSlot& e = s.equipment[nBranch][i];
        if (e.used && e.item != nullptr && IsKind(*e.item)) return;
        if (!e.used) nFree = i;
    }
    const ItemData* pWeapon = g_ItemTable.FindItem(szCode);
    if (nFree < 0 || pWeapon == nullptr || pWeapon->GetWeapon() == nullptr) return;
    CEquipSlot& e = s.equipment[nBranch][nFree];
    e = CEquipSlot{};
    e.used = 1;
    e.kind = 'D';
    e.detail = pWeapon->HeadNumber;
    e.item = pWeapon;
    std::snprintf(e.code, sizeof e.code, "%s", pWeapon->Code);
    s.equipmentIsDefault[nBranch][nFree] = 1;
}

// The training soldier's equipment: the account's for the training branch as the equipment grid
// shows it, and, where the account has none there (training without a login), the grid's
// built-in equipment of that branch, with the training launcher and charge lent in free slots. The own slot
// spawns with it, its first gun in hand, and the grid shows the branch.
void EquipForTraining(CClientSession& s, CRoomPlayerSlot& slot) {
    bool bEquipped = false;
    for (const CEquipSlot& e : s.equipment[kTrainingBranch]) bEquipped = bEquipped || e.used != 0;
    if (!bEquipped) {
        s.trainingLoan = 1;
        for (int i = 0; i < kEquipSlots; ++i) {
            s.trainingLoanSlots[i] = s.equipment[kTrainingBranch][i];
            s.trainingLoanIsDefault[i] = s.equipmentIsDefault[kTrainingBranch][i];
        }
        for (int i = 0; i < kEquipSlots; ++i) {
            s.equipment[kTrainingBranch][i] = s.defaultEquipment[kTrainingBranch][i];
            s.equipmentIsDefault[kTrainingBranch][i] = s.defaultEquipment[kTrainingBranch][i].used;
        }
        LendTrainingWeapon(s, kTrainingBranch, kTrainingLauncherCode, IsLauncher);
        LendTrainingWeapon(s, kTrainingBranch, kTrainingChargeCode, IsSiteCharge);
    }
    if (CEquipGrid* pGrid = CEquipGrid::GetInstance()) pGrid->SetCurrentBranch(kTrainingBranch);
    slot.roundStats.branch = kTrainingBranch;
    slot.roundStats.weapon = FirstEquippedGun(s, kTrainingBranch);
    slot.roundStats.health = 1000;
    s.ownSlot.roundStats = slot.roundStats;
}

// Puts back the training branch's slots the room filled.
void ReturnTrainingLoan(CClientSession& s) {
    if (!s.trainingLoan) return;
    for (int i = 0; i < kEquipSlots; ++i) {
        s.equipment[kTrainingBranch][i] = s.trainingLoanSlots[i];
        s.equipmentIsDefault[kTrainingBranch][i] = s.trainingLoanIsDefault[i];
    }
    s.trainingLoan = 0;
}

}  // namespace

bool CRequestSender::StartOfflineRoom(CRoomInfo& room) {
    CClientSession& s = *session;
    s.offlineMode = 1;
    s.offlineCharges.Clear();
    s.SetRoom(999, 0, 0);

    CRoomPlayerSlot& slot = g_RoomSlots[0];
    slot = s.ownSlot;
    slot.slotIndex = 0;
    slot.ready = 0;
    slot.team = s.room.playerLimit / 2 < 1 ? 1 : 0;
    // No round start gives the training room's player a side, and without one the spawn map
    // offers no point to choose: the side is the team, and the own copy follows the slot.
    slot.sideTeam = slot.team;
    s.ownSlot.sideTeam = slot.sideTeam;
    slot.joinTime = static_cast<int>(timeGetTime());
    slot.ready = 1;
    slot.peer.Set(s.peers.m_nOwnId, 999, 0, slot.team);
    EquipForTraining(s, slot);
    s.ownSlot.slotIndex = 0;
    (void)s.peers.AddPeer(0, &slot.peer);
    // The own guild values came with the copy; the mark picture is fetched for the slot.
    FetchSlotMark(slot.profile);

    HideRoomDialogsImmediate();
    // The hidden screens are drawn before the map loads.
    if (CRenderer* pRenderer = GetGameRenderer()) (void)pRenderer->RunFrame();

    s.room.mapIndex = room.mapIndex;
    char szCommand[kTextLineBytes];
    const char* szName = RoomServices::GetMapName(room.mapIndex);
    std::snprintf(szCommand, sizeof szCommand, "/map %s", szName != nullptr ? szName : "");
    RoomServices::HideLevelPanel();
    if (g_pConsole != nullptr) (void)g_pConsole->ExecuteCommand(szCommand);
    return true;
}

bool CRequestSender::LeaveOfflineRoom() {
    CloseEquipGrid();
    RoomServices::RestoreLobbyScreens();
    // The hit direction runs out by itself.
    for (int nKind = DAMAGEEFFECT_FLASH; nKind <= DAMAGEEFFECT_INTRO; ++nKind) g_DamageEffect.Stop(nKind);
    g_bZoomed = false;
    g_fFieldOfView = 60.0f;
    RoomServices::ClearCameraShake();
    ClearGameData();
    CharData::Clear();
    ReturnTrainingLoan(*session);
    session->offlineMode = 0;
    session->offlineCharges.Clear();
    return true;
}

bool CRequestSender::AnswerOfflineCharge(const BombEventRecord& event) {
    BombAnswer answer;
    const int nSites = static_cast<int>(g_BombSites.size());
    if (!session->offlineCharges.Answer(event, session->ownSlot.slotIndex, nSites,
                                        g_NetProgramState.lastRespawn, &answer))
        return true;  // taken; a server would have nothing to say to it
    char szLine[kTextLineBytes];
    const int nLength = FormatBombAnswer(answer, szLine, sizeof szLine);
    if (nLength < 0) return false;
    (void)DispatchPacket(szLine, nLength, 0x7520, 0, session->room.roomNumber, 0, 0, kDeliveryLine);
    return true;
}

void CRequestSender::UpdateOfflineCharges(DWORD nSeconds) {
    if (session == nullptr || session->offlineMode == 0) return;
    BombClockTick tick;
    if (!session->offlineCharges.Tick(static_cast<unsigned>(nSeconds), &tick)) return;
    char szLine[kTextLineBytes];
    if (tick.bombTimeMs > 0) {
        // The round clock carries the bomb time; its clock gives the countdown the offline respawn
        // shows, and the room's own scores go back unchanged.
        const int* stats = session->room.teamStats;
        const int nLength = std::snprintf(szLine, sizeof szLine, "0 %u %d %d %d %d %d -1 ",
                                          static_cast<unsigned>(nSeconds) * 1000u, tick.bombTimeMs, stats[8],
                                          stats[9], stats[6], stats[7]);
        if (nLength > 0 && nLength < static_cast<int>(sizeof szLine))
            (void)DispatchPacket(szLine, nLength, 0x7540, 0, session->room.roomNumber, 0, 0, kDeliveryLine);
    }
    if (tick.bRemove) {
        const int nLength = FormatBombAnswer(tick.removal, szLine, sizeof szLine);
        if (nLength >= 0)
            (void)DispatchPacket(szLine, nLength, 0x7520, 0, session->room.roomNumber, 0, 0, kDeliveryLine);
    }
}

void CRequestSender::UpdateRespawn(DWORD nSeconds) {
    if (session == nullptr) return;
    const int r = static_cast<int>(nSeconds % 11);
    RoomServices::SetRespawnCountdown(10 - r);
    const int nArea = RoomServices::GetChosenSpawnArea();
    if (RoomServices::GetLocalRespawnState() >= 0 || r != 10 || nArea < 0) return;
    if (nArea >= static_cast<int>(LevelData::ControlPoints.size())) return;  // no such area
    const ControlPoint* pPoint = LevelData::ControlPoints[static_cast<size_t>(nArea)];
    if (pPoint == nullptr) return;
    const std::vector<PlayerSpawn*>& spawns = pPoint->spawns;
    const int nPoints = static_cast<int>(spawns.size());
    if (nPoints <= 0) return;  // nowhere to spawn: the soldier keeps waiting
    RoomServices::ClearViewKick();
    const int nPoint = kv_rand() % nPoints;

    const int nBranch = CurrentEquipBranch();
    const int nWeapon = FirstEquippedWeapon(*session, nBranch);
    CRoomPlayerSlot& slot = g_RoomSlots[0];
    slot.roundStats.branch = nBranch;
    slot.roundStats.weapon = nWeapon;
    slot.roundStats.health = 1000;

    StopWarningLoops();
    RoomServices::ResetMusicState();
    g_DamageEffect.Trigger(DAMAGEEFFECT_BANDS, 1);  // the bands go out
    g_DamageEffect.ClearValues(4);
    RoomServices::ClearCameraShake();
    CharData::SpawnChar(0, spawns[static_cast<size_t>(nPoint)]);
    RoomServices::SetLocalRespawnState(0);
    CloseEquipGrid();
}
