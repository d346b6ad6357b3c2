// The loading code's calls into the level's model owners that are in the tree: the standard and
// tree meshes with their placed objects, the scene tree and the prefab meshes. Each object goes
// through its own destructor; a prefab loads and keeps its buffers itself.
#include "Collision/scene/SceneHirerachyTree.h"
#include "game/loading/LoadingOwners.h"
#include "models/prefab/PrefabMesh.h"
#include "models/static/StandardMesh.h"
#include "models/static/StandardMeshObject.h"
#include "models/static/TreeMesh.h"
#include "models/static/TreeMeshObject.h"

#include <memory>

void Owners::Delete(CStandardMesh* p) {
    delete p;
}
void Owners::Delete(CStandardMeshObject* p) {
    delete p;
}
void Owners::Delete(CTreeMesh* p) {
    delete p;
}
void Owners::Delete(CTreeMeshObject* p) {
    delete p;
}
void Owners::Delete(CSceneHirerachyTree* p) {
    delete p;
}

CPrefabMesh* Owners::LoadPrefab(FILE* pFile, CRenderer* pRenderer, CTextureManager* pTextures) {
    auto pPrefab = std::make_unique<CPrefabMesh>();
    if (pPrefab->Load(pFile, pRenderer, pTextures) != 1) return nullptr;
    return pPrefab.release();
}
void Owners::ReleaseBuffers(CPrefabMesh* p) {
    (void)p->ReleaseBuffers();
}
void Owners::CreateBuffers(CPrefabMesh* p, CRenderer* pRenderer) {
    (void)p->CreateBuffers(pRenderer);
}
void Owners::Delete(CPrefabMesh* p) {
    delete p;
}
