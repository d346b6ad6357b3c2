#pragma once
// The lobby menu bar, as far as the window procedure uses it. The lobby screens define it; until
// they land the client links the absent definition (game/absent). Main thread only.
#include <kv/base/Win32Types.h>

// A click on a lobby menu region (position in lParam: x low, y high 16 bits).
void OnLobbyMenuClick(WPARAM wParam, LPARAM lParam);
