#pragma once
// The name of the item behind the timed warning (a pick-up the local player made), which the
// heads-up display shows beside the warning while the warning sample plays. Code-page bytes, as
// the item table holds them. Main thread only.

inline constexpr int kHudWarningNameBytes = 64;

// The warned item's name; empty at start.
extern char g_szHudWarningName[kHudWarningNameBytes];
