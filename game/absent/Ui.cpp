// The toolkit's edit box and the UI manager are not built yet: no screens. Every call
// creates nothing and answers "none". The window base, the window manager, the frame window, the
// dialog and the basic controls are real (ui/toolkit). Delete this file when the rest of the
// toolkit lands.
#include "game/absent/AbsentLog.h"
#include "game/services/GUI.h"
#include "game/services/UIManager.h"
#include "ui/toolkit/GUIEditBox.h"

bool UiCreated = false;


void UI::LoadUITextures() {}
void UI::CreateAllUI() {
    absent::LogMissing("screen set not built yet: no screens created");
}
void UI::DestroyAllUI() {}

CGUIEditBox::CGUIEditBox() = default;
CGUIEditBox::~CGUIEditBox() = default;
int CGUIEditBox::Create(const char*, DWORD, CRectangle*, CGUIWindow*, int, CRenderer*) {
    return 0;
}
void CGUIEditBox::SetMaxLength(int) {}
void CGUIEditBox::GetEditText(char* szBuffer) {
    if (szBuffer) szBuffer[0] = '\0';
}
void CGUIEditBox::SetEditText(const char*) {}
