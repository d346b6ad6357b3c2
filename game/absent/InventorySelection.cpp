// The inventory screen is not built yet: nothing is selected in it, so the nickname box's item mode
// has no entry to send for. Delete this file when the inventory screen lands.
#include "screens/lobby/services/InventorySelection.h"

int LobbyInventory::GetSelectedItemIndex() {
    return -1;
}
