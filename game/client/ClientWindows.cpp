// The client's answers about its windows: which are shown, for the per-frame update (whether a
// window other than the in-game panels is open), the UI textures of the game managers, and the
// text input (whether an edit box takes the keys; the input method switched off for a loading
// screen), all through the window manager.
#include <string>

#include "engine/script/Script.h"
#include "game/app/AppOwners.h"
#include "game/loading/LoadingOwners.h"
#include "game/services/IMEInput.h"
#include "ui/toolkit/GUIWindow.h"
#include "ui/toolkit/WindowManager.h"

int Owners::ListShownWindows(int* pIds, int nMax) {
    return GUI::ListVisibleWindowIds(pIds, nMax);
}

CBaseTexture* Owners::LoadUiTexture(CRenderer* pRenderer, const char* szTextureId) {
    if (szTextureId == nullptr) return nullptr;
    const std::string strName = GetScriptString(szTextureId);
    if (strName.empty()) return nullptr;
    return GUI::GetTexture(GUI::LoadTexture(pRenderer, strName.c_str()));
}

bool Owners::IsEditActive() {
    const CIMEInput* pIme = GUI::GetIME();
    return pIme != nullptr && pIme->m_pFocusEdit != nullptr;
}

void Owners::SwitchImeOff() {
    if (CIMEInput* pIme = GUI::GetIME()) pIme->SetNativeMode(false);
}
