// The water's objects, textures and targets: made at map load and device reset, freed at map
// change and device loss.
#include <kv/d3d8/D3D8.h>

#include <cmath>
#include <cstdio>

#include "engine/file/DataFolders.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Resources.h"
#include "engine/texture/TextureManager.h"
#include "game/leveldata/LevelDrawables.h"
#include "game/leveldata/LevelFlags.h"
#include "game/leveldata/WaterValues.h"
#include "models/renderstate/SharedRenderStates.h"
#include "models/terrain/Terrain.h"
#include "render/water/Water.h"

CBaseTexture* g_pWaterTexture = nullptr;
std::vector<CTexture*> g_OceanTextures;
CTexture* g_pWaterReflectionTexture = nullptr;
CTexture* g_pWaterRefractionTexture = nullptr;
CSurface* g_pWaterDepthSurface = nullptr;
CTexture* g_pWaterDepthRamp = nullptr;
CTexture* g_pWaterNormalTexture = nullptr;
CWaterSurface* g_pWaterSurface = nullptr;
CWaterShader* g_pWaterShader = nullptr;

namespace {

constexpr int kWaterTextureFolder = 2;

// Both ends are handled before the cast, because converting a negative or too large float to an
// unsigned integer is undefined. The negated test also sends NaN to 0. In between the value
// truncates: 0.5 gives 127.
std::uint32_t RampChannel(float f) {
    const float fScaled = f * 255.0f;
    if (!(fScaled > 0.0f)) return 0u;
    if (fScaled >= 255.0f) return 255u;
    return static_cast<std::uint32_t>(fScaled);
}

// A texture from a file of the current folder, or null (with a line) when it cannot be loaded.
CTexture* LoadWaterTexture(CRenderer* pRenderer, const char* szName) {
    auto* pTexture = new CTexture();
    if (FAILED(pTexture->CreateFromFile(pRenderer, szName))) {
        std::fprintf(stderr, "water: %s cannot be loaded\n", szName);
        delete pTexture;
        return nullptr;
    }
    return pTexture;
}

// Render targets must live in the default pool, which a Direct3D 8 device reset does not preserve,
// so they have to be released before the reset and made again after it.
CTexture* CreateWaterTarget(CRenderer* pRenderer) {
    auto* pTarget = new CTexture();
    if (FAILED(pRenderer->CreateTexture(kWaterTargetSize, kWaterTargetSize, 1, D3DUSAGE_RENDERTARGET,
                                        D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, pTarget)) ||
        pTarget->m_pTexture == nullptr) {
        delete pTarget;
        return nullptr;
    }
    return pTarget;
}

CTexture* CreateDepthRamp(CRenderer* pRenderer) {
    auto* pRamp = new CTexture();
    D3DLOCKED_RECT locked{};
    // One row and one mip level, so the texels can be written in sequence without using the pitch.
    // The deep colour is baked in here; a later change of it shows only after the ramp is made
    // again.
    if (FAILED(pRenderer->CreateTexture(256, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, pRamp)) ||
        FAILED(pRamp->LockRect(0, &locked, nullptr, 0))) {
        delete pRamp;
        return nullptr;
    }
    auto* pTexel = static_cast<std::uint32_t*>(locked.pBits);
    for (int i = 0; i < 256; ++i)
        pTexel[i] = DepthRampTexel(i, g_vWaterDeepColor.x, g_vWaterDeepColor.y, g_vWaterDeepColor.z);
    (void)pRamp->UnlockRect(0);
    return pRamp;
}

bool DeviceHasWaterShaders() {
    // Direct3D keeps the version in the low word as major and minor bytes, 0x0104 being 1.4. The
    // high word marks the kind of shader and must be masked off, or the comparison would pass for
    // any version.
    return (GetVertexShaderVersion() & 0xFFFFu) >= 0x0101u && (GetPixelShaderVersion() & 0xFFFFu) >= 0x0104u;
}

}  // namespace

std::uint32_t DepthRampTexel(int i, float fRed, float fGreen, float fBlue) {
    // Texel 0 is opaque and texel 255 fully transparent. Squaring makes the alpha drop quickly at
    // first: texel 128 gives 0.498 squared, an alpha of 63 and not 127.
    const float f = 1.0f - static_cast<float>(i) / 255.0f;
    const auto dwAlpha = static_cast<std::uint32_t>(f * f * 255.0f);
    return (dwAlpha << 24) | (RampChannel(fRed) << 16) | (RampChannel(fGreen) << 8) | RampChannel(fBlue);
}

int OceanFrameAt(float fTime, int nCount) {
    if (nCount <= 0) return 0;
    // Whole cycles are taken off first. At 1.77 s one cycle has passed, 0.27 s remains, the phase
    // is 0.18 and a list of 30 gives frame 5. A negative time leaves a negative phase, which the
    // clamp below turns into frame 0; the upper clamp catches a phase rounded up to 1.
    const float k = std::trunc(fTime * (2.0f / 3.0f));
    const float fPhase = (fTime - kOceanCycleSeconds * k) * (2.0f / 3.0f);
    int nFrame = static_cast<int>(fPhase * static_cast<float>(nCount));
    if (nFrame < 0) nFrame = 0;
    return nFrame >= nCount ? nCount - 1 : nFrame;
}

bool GetWaterSurfaceHeight(float* pHeight) {
    // The result tells whether there is water; pHeight may be null when only that is asked.
    if (g_pWaterSurface == nullptr) return false;
    if (pHeight != nullptr) *pHeight = g_pWaterSurface->GetHeight();
    return true;
}

int InitWater(CRenderer* pRenderer, CTextureManager* pTextures) {
    // Without a texture manager (the device reset) the level's "water.dds" is the one its manager
    // already holds: it survives the reset, so it stays.
    CBaseTexture* const pLevelTexture = pTextures == nullptr ? g_pWaterTexture : nullptr;
    // ReleaseWater clears g_pWaterTexture, so the pointer has to be saved before this call.
    // Releasing ahead of the checks below also means that a map without water keeps nothing from
    // the previous one.
    ReleaseWater(pRenderer);
    if (g_bWaterEnable == 0 || pRenderer == nullptr) return 0;
    const CTerrain* pTerrain = g_pTerrain;
    if (pTerrain == nullptr || pTerrain->patches.empty()) return 0;
    const float fScale = pTerrain->heightScale;
    // The ratio runs over a height range centred on 0: with a scale of 200, a ratio of 0.5 gives
    // height 0 and 0.4 gives -20.
    const float h = g_fWaterHeightRatio * fScale - fScale * 0.5f;
    g_pWaterSurface = new CWaterSurface(pRenderer, h, pTerrain, g_fWaterStage1ScrollX, g_fWaterStage1ScrollY,
                                        g_fWaterStage2ScrollX, g_fWaterStage2ScrollY, g_fWaterTextureScale,
                                        g_vWaterShallowColor, g_vWaterDeepColor);

    SetCurrentDataFolder(kWaterTextureFolder);
    if (pTextures != nullptr) {
        const int nIndex = pTextures->LoadTexture(pRenderer, "Water\\water.dds");
        g_pWaterTexture = nIndex >= 0 ? pTextures->GetTexture(nIndex) : nullptr;
    } else {
        g_pWaterTexture = pLevelTexture;
    }
    g_OceanTextures.reserve(kOceanTextureCount);
    // The file numbers start at 1. A file that fails to load is skipped and the list closes up, so
    // its size can be below kOceanTextureCount and frames must be chosen by the real size.
    for (int i = 1; i <= kOceanTextureCount; ++i) {
        char szName[64];
        std::snprintf(szName, sizeof szName, "Water\\ocean/ocean_h%d.tga", i);
        if (CTexture* pOcean = LoadWaterTexture(pRenderer, szName)) g_OceanTextures.push_back(pOcean);
    }

    // The surface and its textures are complete at this point, so a device without these shaders
    // still has plain water and the result is 1.
    if (!DeviceHasWaterShaders()) return 1;
    g_pWaterReflectionTexture = CreateWaterTarget(pRenderer);
    g_pWaterRefractionTexture = CreateWaterTarget(pRenderer);
    g_pWaterDepthSurface = new CSurface();
    if (FAILED(pRenderer->CreateDepthStencilSurface(kWaterTargetSize, kWaterTargetSize, D3DFMT_D16,
                                                    D3DMULTISAMPLE_NONE, g_pWaterDepthSurface)) ||
        g_pWaterDepthSurface->m_pSurface == nullptr) {
        delete g_pWaterDepthSurface;
        g_pWaterDepthSurface = nullptr;
    }
    g_pWaterDepthRamp = CreateDepthRamp(pRenderer);
    SetCurrentDataFolder(kWaterTextureFolder);
    g_pWaterNormalTexture = LoadWaterTexture(pRenderer, "Water\\water_normal.tga");
    // The same height and terrain as the plain surface, so both kinds of water lie at one level.
    // The constructor builds only the table and the grid; the shaders are loaded in the condition
    // below, and only when the targets exist.
    g_pWaterShader = new CWaterShader(pRenderer, h, pTerrain);
    // Drawing with a missing shader would show no water at all, and one without its reflection or
    // refraction target (or their depth surface) would read empty stages: black water. Without all
    // of them (or without a grid) the fixed-function water draws instead.
    const bool bTargets = g_pWaterReflectionTexture != nullptr && g_pWaterRefractionTexture != nullptr &&
                          g_pWaterDepthSurface != nullptr;
    if (!bTargets) std::fprintf(stderr, "water: a render target cannot be made; the plain water draws\n");
    if (!bTargets || FAILED(g_pWaterShader->LoadShaders(pRenderer)) || !g_pWaterShader->HasShaders() ||
        !g_pWaterShader->HasGrid()) {
        // The destructor does not delete shader handles, and LoadShaders can fail after creating
        // some of them, so they are released before the object goes.
        g_pWaterShader->ReleaseShaders(pRenderer);
        delete g_pWaterShader;
        g_pWaterShader = nullptr;
    }
    return 1;
}

void ReleaseWater(CRenderer* pRenderer) {
    delete g_pWaterReflectionTexture;
    g_pWaterReflectionTexture = nullptr;
    delete g_pWaterRefractionTexture;
    g_pWaterRefractionTexture = nullptr;
    delete g_pWaterDepthSurface;
    g_pWaterDepthSurface = nullptr;
    delete g_pWaterNormalTexture;
    g_pWaterNormalTexture = nullptr;
    delete g_pWaterDepthRamp;
    g_pWaterDepthRamp = nullptr;
    // The handles are deleted through the renderer, so this has to come before the object that
    // stores them is deleted.
    if (g_pWaterShader != nullptr) {
        g_pWaterShader->ReleaseShaders(pRenderer);
        delete g_pWaterShader;
        g_pWaterShader = nullptr;
    }
    delete g_pWaterSurface;
    g_pWaterSurface = nullptr;
    // Only forgotten, not deleted: the texture manager owns it.
    g_pWaterTexture = nullptr;
    g_bUnderWater = 0;
    // The vector holds plain owning pointers; clearing it alone would leak the textures.
    for (CTexture* pOcean : g_OceanTextures) delete pOcean;
    g_OceanTextures.clear();
}
