#pragma once
// The game managers, the map list and the lobby menu's hover test, as far as the client's entry and
// window procedure use them. The loading code defines these; until it lands the client links the
// absent definitions (game/absent). Main thread only.
#include <kv/base/Win32Types.h>

void ReleaseGameManagers();
void BuildMapNameList();
// The hover test over the lobby menu regions (position in lParam). Always 0.
int LobbyMenuHoverTest(WPARAM wParam, LPARAM lParam);
