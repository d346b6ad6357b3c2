/*
 * Puts the display into the game's mode and prepares what the loading screen draws.
 * PrepareLoadingScreen replaces the level texture manager and empties the image slots, then
 * LoadLoadingImages turns the room's map index and mode into file names and fills the slots
 * through the new manager. The overlay fetches them by number with GetLoadingTile. The slots only
 * borrow their textures, so they are emptied as soon as the manager is replaced.
 */
#include "game/loading/LoadingScreen.h"

#include "engine/file/DataFolders.h"
#include "engine/renderer/DisplaySettings.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "engine/sound/SoundManager.h"
#include "engine/texture/TextureManager.h"
#include "game/app/GameApp.h"
#include "game/loading/LoadingOwners.h"
#include "game/loading/LoadingLog.h"
#include "render/services/OverlayServices.h"
#include "net/session/ClientSession.h"

#include <kv/win32/Display.h>
#include <kv/win32/MessageBox.h>

#include <cstdio>

CBaseTexture* g_pLoadingImages[kLoadingImageCount] = {};

// Tiles count from 0 while the file names count images from 1, so tile 0 shows image 1. A number
// out of range gives null, just like a missing image.
CBaseTexture* OverlayServices::GetLoadingTile(int nTile) {
    static_assert(kLoadingImageCount == OverlayServices::kLoadingTileCount, "one tile per loading image");
    return nTile >= 0 && nTile < kLoadingImageCount ? g_pLoadingImages[nTile] : nullptr;
}
CTextureManager* g_pTextureManager = nullptr;

namespace {

constexpr int kTextureFolder = 2;
constexpr int kRootFolder = 0;
constexpr int kAmbientList = 3;
constexpr int kMapGroups[] = {0, 3, 4, 5, 12, 14};
constexpr int kMapGroupCount = static_cast<int>(sizeof kMapGroups / sizeof kMapGroups[0]);

void ShowDisplayChangeError(long nResult) {
    char szText[64];
    FormatDisplayChangeError(szText, sizeof szText, nResult);
    (void)MessageBoxA(g_hMainWnd, szText, "ChangeDisplaySettings Error", MB_OK);
}

void LoadLoadingImages() {
    const CRoomInfo& room = g_pClientSession->room;
    const std::string strPrefix = GetScriptString("tex27");
    CRenderer* pRenderer = g_pGameApp;
    for (int i = 1; i <= kLoadingImageCount; ++i) {
        char szName[512];
        if (!FormatLoadingImageName(szName, sizeof szName, strPrefix.c_str(), room.mapIndex, room.mode, i)) {
            // The index comes from the server's room record: an unknown group shows no pictures.
            LoadingLog("loading screen: map group %d is unknown, no loading images", room.mapIndex);
            return;
        }
        const int nIndex = g_pTextureManager->LoadTexture(pRenderer, szName);
        g_pLoadingImages[i - 1] = g_pTextureManager->GetTexture(nIndex);
    }
}

}  // namespace

bool FormatLoadingImageName(char* szOut, std::size_t nOutSize, const char* szPrefix, int nMapGroupIndex,
                            int nGameMode, int nImage) {
    if (nOutSize == 0) return false;
    szOut[0] = '\0';
    if (nMapGroupIndex < 0 || nMapGroupIndex >= kMapGroupCount) return false;
    const int nGroup = kMapGroups[nMapGroupIndex];
    // With prefix "map", index 3 and image 2 the group is 5: "map52.dds", or "map52_d.dds" in mode
    // 1. Index 4 gives group 12, so image 1 is "map121.dds".
    std::snprintf(szOut, nOutSize, nGameMode == 1 ? "%s%d%d_d.dds" : "%s%d%d.dds",
                  szPrefix != nullptr ? szPrefix : "", nGroup, nImage);
    return true;
}

void FormatDisplayChangeError(char* szOut, std::size_t nOutSize, long nResult) {
    if (nOutSize == 0) return;
    const char* szName = nullptr;
    switch (nResult) {
        case DISP_CHANGE_RESTART:
            szName = "DISP_CHANGE_RESTART";
            break;
        case DISP_CHANGE_FAILED:
            szName = "DISP_CHANGE_FAILED";
            break;
        case DISP_CHANGE_BADMODE:
            szName = "DISP_CHANGE_BADMODE";
            break;
        case DISP_CHANGE_NOTUPDATED:
            szName = "DISP_CHANGE_NOTUPDATED";
            break;
        case DISP_CHANGE_BADFLAGS:
            szName = "DISP_CHANGE_BADFLAGS";
            break;
        case DISP_CHANGE_BADPARAM:
            szName = "DISP_CHANGE_BADPARAM";
            break;
        default:
            break;
    }
    // Result -2 is DISP_CHANGE_BADMODE and shows by name; a value without a case, such as -6,
    // shows as "DISP_CHANGE -6".
    if (szName != nullptr)
        std::snprintf(szOut, nOutSize, "%s", szName);
    else
        std::snprintf(szOut, nOutSize, "DISP_CHANGE %ld", nResult);
}

int16_t PrepareLoadingScreen(void*) {
    Owners::SwitchImeOff();
    Owners::HideWebBrowser();

    DEVMODEA mode{};
    // Windows identifies the structure by dmSize and takes only the members flagged in dmFields,
    // so the zeroed rest requests nothing.
    mode.dmSize = sizeof mode;
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
    mode.dmPelsWidth = static_cast<DWORD>(g_DisplaySettings.m_nWidth);
    mode.dmPelsHeight = static_cast<DWORD>(g_DisplaySettings.m_nHeight);
    mode.dmBitsPerPel = static_cast<DWORD>(g_DisplaySettings.m_nColorBit);
    const LONG nResult = ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN);
    if (nResult != DISP_CHANGE_SUCCESSFUL) ShowDisplayChangeError(nResult);  // loading goes on
    if (g_pGameApp != nullptr) (void)g_pGameApp->ApplyDisplaySettings(&g_DisplaySettings);

    delete g_pTextureManager;
    g_pTextureManager = CreateTextureManager();
    // The old pointers led into the manager just deleted. The slots stay null if the load below is
    // skipped or meets an unknown map group.
    for (CBaseTexture*& pImage : g_pLoadingImages) pImage = nullptr;

    SetCurrentDataFolder(kTextureFolder);
    // Without a session there is no room to choose pictures by; the map load then goes on with
    // empty slots.
    if (g_pClientSession != nullptr && g_pTextureManager != nullptr) LoadLoadingImages();
    SetCurrentDataFolder(kRootFolder);

    // A handle of 0 or more counts as a sound already started, so preparing twice does not start a
    // second one.
    if (g_nLoadingSoundHandle.load() < 0) g_nLoadingSoundHandle.store(PlaySound2D(kAmbientList, 0, true));
    g_szLevelName[0] = '\0';
    return 1;
}
