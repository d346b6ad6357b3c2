#pragma once
// The game keys, as far as the window procedure uses them. The game application defines them.
// Main thread only.
#include <kv/base/Win32Types.h>

// A key-down that the window manager did not consume: the fixed key map of the game.
void OnKeyDown(WPARAM nVirtualKey, LPARAM nKeyData);
// A key-up: screenshots and the end of counting held movement keys.
void OnKeyUp(WPARAM nVirtualKey);
