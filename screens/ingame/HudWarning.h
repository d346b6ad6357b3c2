#pragma once
// The name of the item behind the timed warning, which the heads-up display shows beside the
// warning while the warning sample plays: the weapon of the game event 200 that names the local
// player (an enemy's lock-on on the vehicle he rides). Code-page bytes, as the item table holds
// them. Main thread only.

inline constexpr int kHudWarningNameBytes = 64;

// The warned item's name; empty at start.
extern char g_szHudWarningName[kHudWarningNameBytes];
