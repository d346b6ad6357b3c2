// The toolkit's text calls and its skin, as the status lines use them: no font exists. A test that
// draws real text links the interface fonts in place of this file.
#include <string>

#include "game/app/tests/fakes/AppOwnersFake.h"
#include "game/services/GUI.h"
#include "game/services/GUISkin.h"

using app_fake::Record;

CGUISkin g_GUISkin;
CGUIFont* CGUISkin::GetNormalFont() const {
    return nullptr;
}
int GUI::BeginText(CRenderer*) {
    Record("BeginText");
    return 1;
}
void GUI::EndText(CRenderer*) {
    Record("EndText");
}
void GUI::DrawTextAt(int x, int y, const char* szText, CGUIFont*, int, int, int, DWORD, int, int, int) {
    Record("DrawTextAt " + std::to_string(x) + " " + std::to_string(y) + " " + szText);
}
