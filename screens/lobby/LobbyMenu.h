#pragma once
// The lobby menu bar: the column of seven picture rows at the left of the lobby background
// (g_LobbyMenuRects). The client's window procedure hands it every left-button release no window
// consumed. Main thread only.
#include <kv/base/Win32Types.h>

// A click at the position in lParam (x in the low, y in the high 16 bits, each signed). Nothing
// happens before the engine data are loaded, while a level loads or is loaded (0), or while the
// console is shown (1). Otherwise the first row whose rectangle holds the point (edges included)
// plays the click (sound 120 of list 0) and acts:
//   0: while the room list is shown, the training screen shown and the room list, the user list
//      and the invitation box hidden;
//   1: with a session and no shop shown: in the room lobby nothing (1 is returned); else the
//      training screen, room list and user list hidden, the equipment grid moved to (209, 59),
//      its preview rebuilt and shown, and the shop shown and focused. Without a session (or with
//      the shop shown) and without the warning box: a fresh authentication connection in place of
//      any old one, opened at once in login mode 1, or in mode 0 the login screen shown and
//      focused unless the server list is shown;
//   2, 3: nothing more;
//   4, 5, 6 (not while the shop is shown): the help picture, the options screen, the quit box,
//      shown and focused.
// 0 in every other case; the window procedure does not look at the value.
int OnLobbyMenuClick(WPARAM wParam, LPARAM lParam);
