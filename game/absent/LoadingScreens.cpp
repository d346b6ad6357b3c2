// What the loading screen, the game managers and the level clear ask of the UI and the screens,
// which are not built yet: no lock-on or HUD round values. (The HUD's lists
// are the display's: game/client/HudOwners.cpp; the web page's hide: game/client/LoadingOwners.cpp;
// the UI textures and the input method come from the window manager: game/client/ClientWindows.cpp.)
// Delete this file when the toolkit and the screens land.
#include "game/loading/AbsentOwners.h"

void Absent::ResetRoundValues() {}
