#pragma once
// The game managers, the map list and the lobby menu's hover test, as far as the client's entry and
// window procedure use them; game/world defines them (GameManagers.cpp). Main thread only.
#include <kv/base/Win32Types.h>

int ReleaseGameManagers();  // 1; the game world keeps its own declaration beside the definition
void BuildMapNameList();
// The hover test over the lobby menu regions (position in lParam). Always 0.
int LobbyMenuHoverTest(WPARAM wParam, LPARAM lParam);
