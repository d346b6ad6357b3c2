#pragma once
// What the room settings panel sets on the room lobby beside it (g_pRoomLobbyDlg): the lobby's
// header bar or its two team headers, by the channel type and the room's game mode. The room lobby
// defines it; nothing happens while the lobby does not exist. Main thread only.

namespace RoomLobbyHeaders {

// True: each hidden piece of the header bar (five pieces) shown and the team headers 607 and 608
// hidden. False: the header bar's pieces hidden and the team headers shown.
void ShowHeaderBar(bool bShow);

}  // namespace RoomLobbyHeaders
