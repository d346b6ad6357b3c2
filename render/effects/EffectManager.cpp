/*
 * Creates and destroys the objects the effects share. InitEffects builds the texture manager
 * first, since the smoke, the casing models and the pools load through it, and fills the pools
 * last.
 */
#include "render/effects/EffectManager.h"

#include "engine/file/DataFolders.h"
#include "engine/texture/TextureManager.h"
#include "game/services/GameRenderer.h"
#include "render/effects/EffectPools.h"
#include "render/effects/SmokeEffect.h"
#include "render/effects/SpritePack.h"

CTextureManager* g_pEffectTextureManager = nullptr;

namespace {

constexpr int kManagerTextureFolder = 2;
constexpr std::uint32_t kPackVertices = 40000;
constexpr std::uint32_t kPackIndices = 60000;

}  // namespace

void InitEffects() {
    // Makes a repeated call start from nothing instead of leaking the earlier objects; on a first
    // call the deletes meet null pointers.
    ReleaseEffects();
    CRenderer* pRenderer = GetGameRenderer();
    g_pEffectTextureManager = CreateTextureManager();
    g_pSpritePack = new CSpritePack(kPackVertices, kPackIndices);
    g_pSmokeEffect = new CSmokeEffect();
    SetCurrentDataFolder(kManagerTextureFolder);
    g_pSmokeEffect->LoadTexture(pRenderer, g_pEffectTextureManager);
    LoadShellModels(pRenderer, g_pEffectTextureManager);
    for (const EffectPoolRow& row : kEffectFillOrder)
        row.pPool->Fill(row.pOps, row.nSize, pRenderer, g_pEffectTextureManager);
}

void ReleaseEffects() {
    delete g_pEffectTextureManager;
    g_pEffectTextureManager = nullptr;
    delete g_pSmokeEffect;
    g_pSmokeEffect = nullptr;
    for (CEffectPoolBase* pPool : kEffectReleaseOrder) {
        // A null entry in the release order is a marker: it fixes the point among the pools at
        // which the casing models are released.
        if (pPool != nullptr) {
            pPool->Release();
        } else {
            ReleaseShellModels();
        }
    }
    delete g_pSpritePack;
    g_pSpritePack = nullptr;
}
