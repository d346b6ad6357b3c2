// The UI manager is not built yet: no screens. Every call creates nothing and answers "none".
// The window base, the window manager, the frame window, the dialog, the basic controls, the edit
// box, the scroll bar, the list box and the combo box are real (ui/toolkit). Delete this file when
// the UI manager lands.
#include "game/absent/AbsentLog.h"
#include "game/services/GUI.h"
#include "game/services/UIManager.h"

bool UiCreated = false;

void UI::LoadUITextures() {}
void UI::CreateAllUI() {
    absent::LogMissing("screen set not built yet: no screens created");
}
void UI::DestroyAllUI() {}

