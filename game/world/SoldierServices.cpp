// What the soldier list asks of the session's room slots and of the game world, and what the
// level loader and the room handlers ask of the list. Main thread, except GetRoomSlot and
// AllocCharacterHandles on the level loading thread while the frame waits for the level.
#include "game/services/GameRenderer.h"
#include "game/tables/ItemTable.h"
#include "game/world/AmmoInventory.h"
#include "game/world/LevelLoadOwners.h"
#include "game/world/MineManager.h"
#include "net/services/RoomServices.h"
#include "net/session/ClientSession.h"
#include "net/session/RoomSlots.h"
#include "physics/services/GlueSoldiers.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/SoldierList.h"
#include "soldier/services/SoldierSession.h"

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
    // The session does not carry a protection time from the server yet: spawned soldiers start
    // unprotected.
    return 0.0f;
}

void SoldierWorld::RefillAmmunition() {
    if (g_pAmmoInventory != nullptr) (void)g_pAmmoInventory->Refill(g_ItemTable, 0);
}

void SoldierWorld::RemovePlacedExplosives(int nSlot) {
    if (g_pMineManager != nullptr) (void)g_pMineManager->RemoveByOwner(nSlot);
}

void Absent::AllocCharacterHandles() {
    CharData::AllocHandle(GetGameRenderer());
}

int RoomServices::GetLocalRiddenUnit() {
    return CharGlue::GetRideUnit(CharData::GetLocalChar());
}
