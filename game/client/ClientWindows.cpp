// The client's answers about its windows: which are shown, for the per-frame update (whether a
// window other than the in-game panels is open), and the UI textures of the game managers, both
// through the window manager.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/script/Script.h"
#include "game/app/AppOwners.h"
#include "game/loading/AbsentOwners.h"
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
