#pragma once
// The client's own window messages, above the system's range. The window procedure of the game
// handles them; the engine and the network code send or register them.
#include <kv/base/Win32Types.h>

constexpr UINT WM_LOG_MESSAGE = 0x08C6;       // wParam text (valid until handled), lParam channel
constexpr UINT WM_UNIT_WEAPON_FIRE = 0x0BD2;  // wParam the unit, lParam the weapon row
constexpr UINT WM_GAME_SOCKET = 0x0DAF;       // socket notification the client ignores
constexpr UINT WM_AUTH_SOCKET = 0x0DB0;       // socket notification of the login connection
