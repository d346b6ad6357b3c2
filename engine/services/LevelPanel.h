#pragma once
// The bar at the bottom of the lobby screens, as far as the debug console's "/map" command and the
// client's training setting use it. The lobby screens define this; tests link a recording
// stand-in. Main thread only.

// Hides the level panel (g_LevelPanel, a static window object).
void HideLevelPanel();
// Shows it again, as the start screen has it.
void ShowLevelPanel();
