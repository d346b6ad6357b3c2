// The client's answers about its windows: which are shown, for the per-frame update (whether a
// window other than the in-game panels is open), the UI textures of the game managers, and the
// text input (whether an edit box takes the keys; the input method switched off for a loading
// screen), all through the window manager.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/script/Script.h"
#include "game/app/AppOwners.h"
#include "game/loading/AbsentOwners.h"
#include "game/services/IMEInput.h"
#include "ui/toolkit/GUIWindow.h"
#include "ui/toolkit/WindowManager.h"

int Absent::ListShownWindows(int* pIds, int nMax) {
    if (pIds == nullptr || nMax <= 0) return 0;
    std::vector<CGUIWindow*> shown;
    if (GUI::GetVisibleWindows(shown) == nullptr) return 0;
    const int nCount = std::min(nMax, static_cast<int>(shown.size()));
    for (int i = 0; i < nCount; ++i) pIds[i] = shown[static_cast<std::size_t>(i)]->GetID();
    return nCount;
}

CBaseTexture* Absent::LoadUiTexture(CRenderer* pRenderer, const char* szTextureId) {
    if (szTextureId == nullptr) return nullptr;
    const std::string strName = GetScriptString(szTextureId);
    if (strName.empty()) return nullptr;
    return GUI::GetTexture(GUI::LoadTexture(pRenderer, strName.c_str()));
}

bool Absent::IsEditActive() {
    const CIMEInput* pIme = GUI::GetIME();
    return pIme != nullptr && pIme->m_pFocusEdit != nullptr;
}

void Absent::SwitchImeOff() {
    if (CIMEInput* pIme = GUI::GetIME()) pIme->SetNativeMode(false);
}
