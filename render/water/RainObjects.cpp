// The rain's objects and reflection target.
#include "render/water/RainObjects.h"

#include <kv/d3d8/D3D8.h>

#include "engine/renderer/Renderer.h"
#include "engine/renderer/Resources.h"
#include "models/renderstate/SharedRenderStates.h"
#include "render/water/Rain.h"
#include "render/water/ScreenRain.h"

// Owns the rain's global objects and rebuilds them as one set. InitRain clears the old set through
// ReleaseRain, creates both rain objects, gives them their pictures and, where the device allows
// it, adds the reflection target. The target is optional and InitRain returns 1 without it, so
// users of g_pRainReflectionTexture must test for null.
CRain* g_pRain = nullptr;
CScreenRain* g_pScreenRain = nullptr;
CTexture* g_pRainReflectionTexture = nullptr;
CSurface* g_pRainReflectionDepth = nullptr;
RainPictures g_RainPictures;

namespace {

// The reflection target and its depth surface, both or neither.
void CreateRainTarget(CRenderer& r) {
    auto* pDepth = new CSurface();
    auto* pTarget = new CTexture();
    if (FAILED(r.CreateDepthStencilSurface(kRainTargetSize, kRainTargetSize, D3DFMT_D16, D3DMULTISAMPLE_NONE,
                                           pDepth)) ||
        pDepth->m_pSurface == nullptr ||
        FAILED(r.CreateTexture(kRainTargetSize, kRainTargetSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                               D3DPOOL_DEFAULT, pTarget)) ||
        pTarget->m_pTexture == nullptr) {
        // Either failure discards both objects, and the globals are set only after both succeed,
        // so one is never set without the other.
        delete pTarget;
        delete pDepth;
        return;
    }
    g_pRainReflectionDepth = pDepth;
    g_pRainReflectionTexture = pTarget;
}

}  // namespace

int InitRain(CRenderer* pRenderer, CTextureManager* pTextures) {
    // Copied first because ReleaseRain clears g_RainPictures.
    const RainPictures kept = g_RainPictures;
    ReleaseRain();
    g_pRain = new CRain(kRainDropCount, kRainRadius);
    g_pScreenRain = new CScreenRain(kScreenRainDropCount);
    g_pRain->LoadTexture(pRenderer, pTextures);
    g_pScreenRain->LoadTexture(pRenderer, pTextures);
    // Without a manager both LoadTexture calls have nothing to load from, so the pictures saved
    // above are put back.
    if (pTextures == nullptr) {
        g_pRain->m_pSheetA = kept.pSheetA;
        g_pRain->m_pSheetB = kept.pSheetB;
        g_pRain->m_pSplashTexture = kept.pSplash;
        g_pScreenRain->m_pTexture = kept.pScreen;
    }
    g_RainPictures = {g_pRain->m_pSheetA, g_pRain->m_pSheetB, g_pRain->m_pSplashTexture, g_pScreenRain->m_pTexture};
    if (pRenderer != nullptr && GetMaxSimultaneousTextures() > 2) CreateRainTarget(*pRenderer);
    return 1;
}

// Direct3D 8 refuses to reset a device while default-pool resources such as the reflection target
// exist. Nulling each pointer makes a repeated call harmless.
int ReleaseRain() {
    delete g_pRain;
    g_pRain = nullptr;
    delete g_pScreenRain;
    g_pScreenRain = nullptr;
    delete g_pRainReflectionTexture;
    g_pRainReflectionTexture = nullptr;
    delete g_pRainReflectionDepth;
    g_pRainReflectionDepth = nullptr;
    g_RainPictures = {};
    return 1;
}

// Live sheets keep their place and life; only spawn time already gathered is lost.
void DisableRain() {
    if (g_pRain != nullptr) g_pRain->m_fSpawnTimer = 0.0f;
    if (g_pScreenRain != nullptr) g_pScreenRain->m_fSpawnTimer = 0.0f;
}
