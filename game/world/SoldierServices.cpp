// What the soldier list asks of the session's room slots and of the game world. Main thread, and
// the level loading thread for GetRoomSlot (CharData::AllocHandle) while the main thread only draws
// the loading screen.
#include "soldier/services/SoldierSession.h"
#include "soldier/services/FiringServices.h"
#include "soldier/services/MovementServices.h"

#include "game/tables/ItemTable.h"
#include "game/world/AmmoInventory.h"
#include "game/world/MineManager.h"
#include "net/session/AccountRecords.h"
#include "net/session/ClientSession.h"
#include "net/session/PeerRecords.h"
#include "net/session/RoomSlots.h"

namespace {

// No line of the session carries a protection time, so a spawned soldier keeps the seconds its
// model starts with (CChar::CreateModel): the tint and the sprint lock of a fresh spawn last as
// long on every client.
constexpr float kSpawnProtectSeconds = 7.0f;
constexpr int kWeaponItemKind = 3;

}  // namespace

bool SoldierSession::GetRoomSlot(int nSlot, RoomSlotView* pOut) {
    if (g_pClientSession == nullptr || pOut == nullptr || nSlot < 0 || nSlot >= kRoomSlots) return false;
    const CRoomPlayerSlot* pSlot = RoomSlotAt(nSlot);
    if (pSlot == nullptr) return false;
    pOut->nBranch = pSlot->roundStats.branch;
    pOut->nWeapon = pSlot->roundStats.weapon;
    pOut->nOccupancy = pSlot->slotIndex;  // -1 while nobody holds the slot
    pOut->nSide = pSlot->team;
    return true;
}

float SoldierSession::GetSpawnProtectTime() {
    return g_pClientSession != nullptr ? kSpawnProtectSeconds : 0.0f;
}

void SoldierWorld::RefillAmmunition() {
    if (g_pAmmoInventory != nullptr) (void)g_pAmmoInventory->Refill(g_ItemTable, 0);
}

void SoldierWorld::RemovePlacedExplosives(int nSlot) {
    if (g_pMineManager != nullptr) (void)g_pMineManager->RemoveByOwner(nSlot);
}

void SoldierSession::SendGameEvent(const GameEventRecord& record) {
    if (g_pClientSession == nullptr) return;
    ::GameEventRecord event;
    ReadGameEvent(record.bytes, event);
    (void)g_pClientSession->requests.SendGameEvent(event);
}

void SoldierSession::SendMove(const CharStateRecord& record, float fAimX, float fAimY, float fAimZ) {
    if (g_pClientSession == nullptr) return;
    ::CharStateRecord state;
    ReadCharState(record.bytes, state);
    (void)g_pClientSession->requests.SendMove(state, fAimX, fAimY, fAimZ);
}

bool SoldierWorld::GetAmmunition(int nWeapon, int* pRounds, int* pSpare) {
    if (g_pAmmoInventory == nullptr || pRounds == nullptr || pSpare == nullptr) return false;
    if (nWeapon < 0 || nWeapon >= g_pAmmoInventory->Count()) return false;
    const AmmoData* pAmmo = g_pAmmoInventory->Get(static_cast<int16_t>(nWeapon));
    if (pAmmo == nullptr) return false;
    *pRounds = pAmmo->Rounds;
    *pSpare = pAmmo->SpareMagazines;
    return true;
}

bool SoldierWorld::SetAmmunition(int nWeapon, int nRounds, int nSpare) {
    if (g_pAmmoInventory == nullptr || nWeapon < 0 || nWeapon >= g_pAmmoInventory->Count()) return false;
    AmmoData* pAmmo = g_pAmmoInventory->Get(static_cast<int16_t>(nWeapon));
    if (pAmmo == nullptr) return false;
    pAmmo->SetClip(nRounds);
    pAmmo->SpareMagazines = nSpare;
    return true;
}

int SoldierSession::GetEquipmentWeapon(int nSlot) {
    const CClientSession* pSession = g_pClientSession;
    if (pSession == nullptr || nSlot < 0 || nSlot >= kEquipSlots) return -1;
    // The own room slot's record names the equipment set the player chose for the round.
    const CRoomPlayerSlot* pOwn = RoomSlotAt(pSession->ownSlot.slotIndex);
    if (pOwn == nullptr) return -1;
    const int nSet = pOwn->roundStats.branch;
    if (nSet < 0 || nSet >= kEquipBranches) return -1;
    const CEquipSlot& entry = pSession->equipment[nSet][nSlot];
    if (entry.used == 0 || entry.item == nullptr || entry.item->Kind != kWeaponItemKind) return -1;
    return entry.item->Index;
}

int SoldierSession::GetOwnHitPoints() {
    const CClientSession* pSession = g_pClientSession;
    if (pSession == nullptr) return -1;
    const CRoomPlayerSlot* pOwn = RoomSlotAt(pSession->ownSlot.slotIndex);
    return pOwn != nullptr ? pOwn->roundStats.health : -1;
}

int SoldierSession::FindEquipSlotByCode(const char* szCode) {
    if (g_pClientSession == nullptr || szCode == nullptr) return -1;
    return g_pClientSession->FindEquipSlotByCode(szCode);
}

void SoldierSession::MarkOwnShotFired() {
    if (g_pClientSession != nullptr) g_pClientSession->ownShotFired = 1;
}

int SoldierSession::GetReceivedLockOnTarget() {
    if (g_pClientSession == nullptr) return -1;
    ShotRecord shot;
    ReadShot(g_pClientSession->lastShot, shot);
    return shot.targetSpawn;
}
