// The command handlers' calls into the view shake and the ammunition store.
#include "game/tables/ItemTable.h"
#include "game/world/AmmoInventory.h"
#include "game/world/CameraShake.h"
#include "net/services/CommandServices.h"

void CommandGame::AddCameraShake(int nKind, float fStrength, float fRate, float fLifetime, float fDecay) {
    (void)::AddCameraShake(nKind, fStrength, fRate, fLifetime, fDecay, 0.0f);
}

void CommandGame::RefillAmmo() {
    if (g_pAmmoInventory != nullptr) (void)g_pAmmoInventory->Refill(g_ItemTable, 1);
}
