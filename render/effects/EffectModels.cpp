// The shell-casing models: loaded with the effects, released and made again with the device.
#include <cstdio>

#include "engine/file/DataFolders.h"
#include "models/ase/AseModel.h"
#include "models/prefab/PrefabMesh.h"
#include "render/effects/EffectManager.h"

std::vector<std::unique_ptr<CPrefabMesh>> g_ShellModels;

namespace {

constexpr int kShellTextureFolder = 2;
constexpr int kShellStaticMeshFolder = 6;

// One casing model from "Effect\m_shell0N.ase" of the static-mesh folder; null when the export is
// missing or refused. Leaves the texture folder current.
std::unique_ptr<CPrefabMesh> LoadShellModel(int nModel, CRenderer* pRenderer, CTextureManager* pTextures) {
    char szPath[32];
    std::snprintf(szPath, sizeof szPath, "Effect\\m_shell%02d.ase", nModel);
    CAseModel model;
    SetCurrentDataFolder(kShellStaticMeshFolder);
    const int nLoaded = model.Load(szPath);
    SetCurrentDataFolder(kShellTextureFolder);
    if (nLoaded != 1) return nullptr;
    auto pMesh = std::make_unique<CPrefabMesh>();
    const int nBuilt = pMesh->BuildFromAse(&model, pRenderer, pTextures);
    model.Free();
    if (nBuilt != 1) return nullptr;
    return pMesh;
}

}  // namespace

void LoadShellModels(CRenderer* pRenderer, CTextureManager* pTextures) {
    ReleaseShellModels();
    g_ShellModels.reserve(kShellModelCount);
    for (int n = 0; n < kShellModelCount; ++n) g_ShellModels.push_back(LoadShellModel(n, pRenderer, pTextures));
}

void ReleaseShellModels() {
    while (!g_ShellModels.empty()) g_ShellModels.pop_back();
    g_ShellModels.shrink_to_fit();
}

void InvalidateEffectModels() {
    for (const std::unique_ptr<CPrefabMesh>& pModel : g_ShellModels)
        if (pModel) (void)pModel->ReleaseBuffers();
}

void RestoreEffectModels(CRenderer* pRenderer) {
    for (const std::unique_ptr<CPrefabMesh>& pModel : g_ShellModels)
        if (pModel) (void)pModel->CreateBuffers(pRenderer);
}
