// What the round and room handlers ask of the game world: the placed explosives cleared or taken
// from one owner, and the round reset.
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
