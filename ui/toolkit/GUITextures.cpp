// The interface's textures: one texture manager for every window, names relative to the Texture
// folder, the same name (in any letter case) always the same index until the textures go. The
// loading thread loads the game managers' UI textures through here while the main thread draws:
// the manager locks every look-up and load, so loading, finding and getting may run on any thread
// once the main thread has made the manager; making and deleting it stay on the main thread.
#include <cstring>

#include "engine/file/DataFolders.h"
#include "ui/toolkit/GUIThread.h"
#include "ui/toolkit/WindowManager.h"

#include "engine/texture/TextureManager.h"

namespace {

constexpr int kTextureFolder = 2;

// Names come from the texture tables: an empty one, one that climbs out of the Texture folder or
// one longer than a Windows path is refused before the file system sees it.
bool IsAcceptableTextureName(const char* szName) {
    if (szName == nullptr || szName[0] == '\0') return false;
    if (std::strlen(szName) >= kDataFolderSize) return false;
    return std::strstr(szName, "..") == nullptr;
}

}  // namespace

int GUI::LoadTexture(CRenderer* pDevice, const char* szName) {
    if (!IsAcceptableTextureName(szName)) return -1;
    // The Texture folder stays the thread's folder afterwards; loaders that need another set it.
    SetCurrentDataFolder(kTextureFolder);
    if (!g_pGUITextureManager) {
        // Another thread must not make the manager the main thread may be making or deleting.
        if (!GetThreadRole().IsCurrentThread()) return -1;
        g_pGUITextureManager.reset(CreateTextureManager());
    }
    if (!g_pGUITextureManager) return -1;
    return g_pGUITextureManager->LoadTexture(pDevice, szName);
}

int GUI::FindTexture(const char* szName) {
    // No name finds the unnamed placeholders LoadTexturesKeepingIndices leaves.
    if (!g_pGUITextureManager || szName == nullptr || szName[0] == '\0') return -1;
    return g_pGUITextureManager->FindIndex(szName);
}

CBaseTexture* GUI::GetTexture(int nIndex) {
    if (!g_pGUITextureManager || nIndex < 0) return nullptr;
    return g_pGUITextureManager->GetTexture(nIndex);
}

void GUI::GetTextureNames(std::vector<std::string>& names) {
    KV_ASSERT_THREAD(GetThreadRole());
    if (!g_pGUITextureManager) return;
    const int nCount = g_pGUITextureManager->GetCount();
    for (int i = 0; i < nCount; ++i) {
        int nPool = 0;
        std::string strName, strDirectory;
        if (g_pGUITextureManager->DescribeEntry(i, nPool, strName, strDirectory)) names.push_back(strName);
    }
}

int GUI::DestroyTextures() {
    KV_ASSERT_THREAD(GetThreadRole());
    g_pGUITextureManager.reset();
    return 1;
}

int GUI::LoadTexturesKeepingIndices(CRenderer* pDevice, const std::vector<std::string>& names) {
    KV_ASSERT_THREAD(GetThreadRole());
    int nLoaded = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const int nIndex = LoadTexture(pDevice, names[i].c_str());
        if (!g_pGUITextureManager) return nLoaded;  // out of memory: nothing can hold a place
        if (nIndex == static_cast<int>(i)) {
            ++nLoaded;
            continue;
        }
        // A failed load appended nothing. Without a placeholder every later name would slide down
        // one index, and every later window would draw another window's picture. The placeholder
        // has no name, so no load or look-up ever answers with it.
        while (g_pGUITextureManager->GetCount() <= static_cast<int>(i))
            (void)g_pGUITextureManager->AddEntry(nullptr, 1, "", "");
    }
    return nLoaded;
}
