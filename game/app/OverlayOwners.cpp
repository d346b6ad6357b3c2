// What the background and the screenshot frame of the render passes read of the application: its
// splash tiles and rating mark, and the frame function's own clear colour, fog and scene.
#include "game/app/GameApp.h"
#include "render/services/OverlayServices.h"

CBaseTexture* OverlayServices::GetSplashTile(int nTile) {
    static_assert(CGameApp::kUiTextureCount == OverlayServices::kSplashTileCount,
                  "one splash tile per texture");
    if (g_pGameApp == nullptr || nTile < 0 || nTile >= CGameApp::kUiTextureCount) return nullptr;
    return g_pGameApp->m_pUiTextures[nTile];
}

CBaseTexture* OverlayServices::GetRatingMark() {
    return g_pGameApp != nullptr ? g_pGameApp->m_pDefaultClanMarks[0] : nullptr;
}

std::uint32_t OverlayServices::GetFrameClearColour() {
    return g_pGameApp != nullptr ? g_pGameApp->m_dwClearColor : CGameApp::kConstructionColor;
}

void OverlayServices::ApplyFrameFog() {
    if (g_pGameApp != nullptr) g_pGameApp->ApplyFog();
}

void OverlayServices::DrawFrameScene() {
    if (g_pGameApp != nullptr) g_pGameApp->DrawScene();
}
