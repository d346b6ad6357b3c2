/*
 * Answers the lobby's inventory selection from one static index, which starts at -1 and keeps its
 * last value across tests.
 */
#include "screens/lobby/tests/InventorySelectionFake.h"

#include "screens/lobby/services/InventorySelection.h"

namespace {

int& SelectedPosition() {
    static int s_nPosition = -1;
    return s_nPosition;
}

}  // namespace

void lobby_test::SetSelectedItemIndex(int nIndex) {
    SelectedPosition() = nIndex;
}

int LobbyInventory::GetSelectedItemIndex() {
    return SelectedPosition();
}
