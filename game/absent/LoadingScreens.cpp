// What the loading screen, the game managers and the level clear ask of the UI and the screens,
// which are not built yet: no HUD
// lists or training screen, and no lock-on or HUD round values. (The UI textures and the input method
// come from the window manager: game/client/ClientWindows.cpp.) Delete this file when the toolkit and the
// screens land.
#include "game/loading/AbsentOwners.h"

void Absent::ClearHudLists() {}
void Absent::ResetRoundValues() {}
void Absent::AddTrainingMapName(const char*) {}
