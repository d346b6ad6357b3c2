#include "render/effects/EffectManager.h"

#include <kv/d3d8/D3D8.h>

#include <cstdio>

#include "engine/file/DataFolders.h"
#include "engine/math/Frustum.h"
#include "engine/math/Matrix4.h"
#include "engine/renderer/Renderer.h"
#include "engine/services/GameGlobals.h"
#include "engine/texture/TextureManager.h"
#include "game/services/GameRenderer.h"
#include "models/ase/AseModel.h"
#include "models/prefab/PrefabMesh.h"
#include "render/effects/EffectPools.h"
#include "render/effects/SmokeEffect.h"
#include "render/effects/SpritePack.h"

CTextureManager* g_pEffectTextureManager = nullptr;
std::vector<std::unique_ptr<CPrefabMesh>> g_ShellModels;

namespace {

constexpr int kManagerTextureFolder = 2;
constexpr int kManagerStaticMeshFolder = 6;
constexpr std::uint32_t kPackVertices = 40000;
constexpr std::uint32_t kPackIndices = 60000;

// One casing model from "Effect\m_shell0N.ase" of the static-mesh folder; null when the export is
// missing or refused. Leaves the texture folder current.
std::unique_ptr<CPrefabMesh> LoadShellModel(int nModel, CRenderer* pRenderer) {
    char szPath[32];
    std::snprintf(szPath, sizeof szPath, "Effect\\m_shell%02d.ase", nModel);
    CAseModel model;
    SetCurrentDataFolder(kManagerStaticMeshFolder);
    const int nLoaded = model.Load(szPath);
    SetCurrentDataFolder(kManagerTextureFolder);
    if (nLoaded != 1) return nullptr;
    auto pMesh = std::make_unique<CPrefabMesh>();
    const int nBuilt = pMesh->BuildFromAse(&model, pRenderer, g_pEffectTextureManager);
    model.Free();
    if (nBuilt != 1) return nullptr;
    return pMesh;
}

}  // namespace

void InitEffects() {
    ReleaseEffects();
    CRenderer* pRenderer = GetGameRenderer();
    g_pEffectTextureManager = CreateTextureManager();
    g_pSpritePack = new CSpritePack(kPackVertices, kPackIndices);
    g_pSmokeEffect = new CSmokeEffect();
    SetCurrentDataFolder(kManagerTextureFolder);
    g_pSmokeEffect->LoadTexture(pRenderer, g_pEffectTextureManager);
    g_ShellModels.reserve(kShellModelCount);
    for (int n = 0; n < kShellModelCount; ++n) g_ShellModels.push_back(LoadShellModel(n, pRenderer));
    for (const EffectPoolRow& row : kEffectFillOrder)
        row.pPool->Fill(row.pOps, row.nSize, pRenderer, g_pEffectTextureManager);
}

void ReleaseEffects() {
    delete g_pEffectTextureManager;
    g_pEffectTextureManager = nullptr;
    delete g_pSmokeEffect;
    g_pSmokeEffect = nullptr;
    for (CEffectPoolBase* pPool : kEffectReleaseOrder) {
        if (pPool != nullptr) {
            pPool->Release();
            continue;
        }
        while (!g_ShellModels.empty()) g_ShellModels.pop_back();
        g_ShellModels.shrink_to_fit();
    }
    delete g_pSpritePack;
    g_pSpritePack = nullptr;
}

void UpdateEffects() {
    const float fFrameTime = g_fFrameTime;
    if (g_pSmokeEffect != nullptr) g_pSmokeEffect->Update(fFrameTime);
    for (CEffectPoolBase* pPool : kEffectUpdateOrder) pPool->UpdateAll(fFrameTime);
}

void RenderEffects() {
    CRenderer* pRenderer = GetGameRenderer();
    if (pRenderer == nullptr) return;
    (void)pRenderer->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    (void)pRenderer->SetRenderState(D3DRS_LIGHTING, FALSE);
    (void)pRenderer->SetRenderState(D3DRS_ALPHAREF, 0);
    const CMatrix4 mIdentity = CMatrix4::Identity();
    (void)pRenderer->SetTransform(D3DTS_WORLD, &mIdentity);
    if (g_pSmokeEffect != nullptr) g_pSmokeEffect->Render(pRenderer);
    for (CEffectPoolBase* pPool : kEffectRenderOrder) pPool->RenderAll(pRenderer);
    if (g_pSpritePack != nullptr) {
        g_pSpritePack->SortGroups(g_Frustum.planes[CFrustum::kNear]);
        (void)g_pSpritePack->Render(pRenderer);
        g_pSpritePack->Reset();
    }
    (void)pRenderer->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    (void)pRenderer->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    (void)pRenderer->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
}

void ClearEffects() {
    for (CEffectPoolBase* pPool : kEffectClearOrder) pPool->ClearAll();
}

void InvalidateEffectModels() {
    for (const std::unique_ptr<CPrefabMesh>& pModel : g_ShellModels)
        if (pModel) (void)pModel->ReleaseBuffers();
}

void RestoreEffectModels() {
    CRenderer* pRenderer = GetGameRenderer();
    for (const std::unique_ptr<CPrefabMesh>& pModel : g_ShellModels)
        if (pModel) (void)pModel->CreateBuffers(pRenderer);
}
