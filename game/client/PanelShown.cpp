// The application object and the game keys ask whether the level panel and the quick select are
// on the screen: each is, once the UI manager made it and while it is shown.
#include "game/app/AppOwners.h"
#include "ui/panels/LevelPanel.h"
#include "ui/panels/QuickSelectPanel.h"

bool Owners::IsLevelPanelShown() {
    return g_LevelPanel.IsCreated() && g_LevelPanel.IsVisible() != 0;
}

bool Owners::IsQuickSelectShown() {
    return g_pQuickSelectPanel != nullptr && g_pQuickSelectPanel->IsVisible() != 0;
}
