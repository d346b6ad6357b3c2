// The inventory's answer to the lobby boxes below it: the nickname box names the item the player
// selected on the other items' page.
#include "screens/lobby/services/InventorySelection.h"
#include "screens/shop/InventoryDlg.h"

int LobbyInventory::GetSelectedItemIndex() {
    if (g_pInventoryDlg == nullptr || g_pInventoryDlg->GetCurrentTab() != CInventoryDlg::kItemTab) return -1;
    return g_pInventoryDlg->GetSelectedIndex();
}
