#pragma once
// The game managers, the map list, the lobby menu's hover test and the common data flag, as far as
// the client's entry and window procedure use them. The loading code defines these; until it lands
// the client links the absent definitions (game/absent). Main thread only, except the flag.
#include <kv/base/Win32Types.h>

#include <atomic>
#include <cstdint>

// Set by the loading thread once the common game data are loaded; cleared by start-up.
extern std::atomic<int16_t> g_bEngineDataLoaded;

void ReleaseGameManagers();
void BuildMapNameList();
// The hover test over the lobby menu regions (position in lParam). Always 0.
int LobbyMenuHoverTest(WPARAM wParam, LPARAM lParam);
