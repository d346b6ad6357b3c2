// What the round and room handlers ask of the game world: the placed explosives the server
// announces kept, removed, cleared or taken from one owner, and the round reset.
#include "game/world/MineManager.h"
#include "game/world/ResetGameRound.h"
#include "net/services/GameStateServices.h"
#include "net/services/LobbyScreens.h"

void GameServices::ClearMines() {
    if (g_pMineManager) g_pMineManager->Clear();
}

void GameServices::RemoveMinesOfOwner(int nSlot) {
    if (g_pMineManager) (void)g_pMineManager->RemoveByOwner(nSlot);
}

void GameServices::ResetGameRound() {
    (void)::ResetGameRound();
}

void GameServices::RemoveMine(int nSerial) {
    if (g_pMineManager) (void)g_pMineManager->Remove(nSerial);
}

void GameServices::AddMine(int nKind, int nOwner, int nSerial, const float* pPosition,
                           const float* pDirection, int16_t nItemValue, float fContactRadius, float fFuse) {
    if (g_pMineManager == nullptr || pPosition == nullptr || pDirection == nullptr) return;
    PlacedExplosive explosive;
    explosive.kind = nKind;
    explosive.owner = nOwner;
    explosive.serial = nSerial;
    explosive.position = CVector3(pPosition[0], pPosition[1], pPosition[2]);
    explosive.velocity = CVector3(pDirection[0], pDirection[1], pDirection[2]);
    explosive.weaponIndex = nItemValue;
    explosive.contactRadius = fContactRadius;
    explosive.fuse = fFuse;
    explosive.world.m[3][0] = explosive.position.x;
    explosive.world.m[3][1] = explosive.position.y;
    explosive.world.m[3][2] = explosive.position.z;
    (void)g_pMineManager->Add(explosive);
}
