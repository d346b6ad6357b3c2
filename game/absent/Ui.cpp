// The toolkit's list box and the UI manager are not built yet: no screens. Every call creates
// nothing and answers "none". The window base, the window manager, the frame window, the dialog,
// the basic controls and the edit box are real (ui/toolkit). Delete this file when the rest of the
// toolkit lands.
#include "game/absent/AbsentLog.h"
#include "game/services/GUI.h"
#include "game/services/UIManager.h"
#include "ui/toolkit/GUIListBox.h"

bool UiCreated = false;


void UI::LoadUITextures() {}
void UI::CreateAllUI() {
    absent::LogMissing("screen set not built yet: no screens created");
}
void UI::DestroyAllUI() {}

CGUIListBox::CGUIListBox() = default;
CGUIListBox::~CGUIListBox() = default;
int CGUIListBox::Create(const char*, DWORD, CRectangle*, CGUIWindow*, int, CRenderer*) {
    return 0;
}
int CGUIListBox::AddString(const char*) {
    return 0;
}
void CGUIListBox::ScrollTo(int) {}
