#pragma once
// What the lobby boxes ask of the inventory screen, which stands above them (screens/shop): the
// entry the player has selected. The inventory defines it; the program links a definition that
// answers "none" until that screen is there; the lobby's tests link a settable fake. Main thread.

namespace LobbyInventory {

// The index in the session's list of other items (CClientSession::ownedItems) of the entry the
// inventory screen has selected, or -1 when none is.
[[nodiscard]] int GetSelectedItemIndex();

}  // namespace LobbyInventory
