// The explosives' models: prefab meshes built from exports at four times their authored size,
// drawn at each explosive's world matrix.
#include "game/world/ExplosiveWorld.h"
#include "models/prefab/PrefabMesh.h"

#include <memory>

CPrefabMesh* ExplosiveWorld::BuildPrefab(CRenderer* pRenderer, CTextureManager* pTextures, CAseModel& ase) {
    auto pMesh = std::make_unique<CPrefabMesh>();
    if (pMesh->BuildFromAse(&ase, pRenderer, pTextures) != 1) return nullptr;
    pMesh->m_Transform.SetScale(4.0f, 4.0f, 4.0f);
    return pMesh.release();
}

void ExplosiveWorld::DeletePrefab(CPrefabMesh* pMesh) {
    delete pMesh;
}

void ExplosiveWorld::RenderPrefab(CPrefabMesh* pMesh, CRenderer* pRenderer, const CMatrix4& world) {
    pMesh->m_Transform.world = world;
    (void)pMesh->Render(pRenderer);
}

void ExplosiveWorld::InvalidatePrefab(CPrefabMesh* pMesh) {
    (void)pMesh->ReleaseBuffers();
}

void ExplosiveWorld::RestorePrefab(CPrefabMesh* pMesh, CRenderer* pRenderer) {
    (void)pMesh->CreateBuffers(pRenderer);
}
