// What the loading screen, the game managers and the level clear ask of the UI and the screens,
// which are not built yet: no input method to switch off, no web page window, no UI textures, no
// options page, HUD lists or training screen, and no lock-on or HUD round values. Delete this
// file when the toolkit and the screens land.
#include "game/loading/AbsentOwners.h"

void Absent::SwitchImeOff() {}
void Absent::HideWebBrowser() {}
CBaseTexture* Absent::LoadUiTexture(CRenderer*, const char*) {
    return nullptr;
}
void Absent::DisableOptionControls() {}
void Absent::ClearHudLists() {}
void Absent::ResetRoundValues() {}
void Absent::AddTrainingMapName(const char*) {}
