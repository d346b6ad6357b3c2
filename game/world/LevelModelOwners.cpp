// The loading code's calls into the level's model owners that are in the tree: the standard and
// tree meshes with their placed objects, the scene tree and the prefab meshes. Each object goes
// through its own destructor; a prefab loads and keeps its buffers itself.
#include "Collision/scene/SceneHirerachyTree.h"
#include "game/loading/AbsentOwners.h"
#include "models/prefab/PrefabMesh.h"
#include "models/static/StandardMesh.h"
#include "models/static/StandardMeshObject.h"
#include "models/static/TreeMesh.h"
#include "models/static/TreeMeshObject.h"

#include <memory>

void Absent::Delete(CStandardMesh* p) {
    delete p;
}
void Absent::Delete(CStandardMeshObject* p) {
    delete p;
}
void Absent::Delete(CTreeMesh* p) {
    delete p;
}
void Absent::Delete(CTreeMeshObject* p) {
    delete p;
}
void Absent::Delete(CSceneHirerachyTree* p) {
    delete p;
}

CPrefabMesh* Absent::LoadPrefab(FILE* pFile, CRenderer* pRenderer, CTextureManager* pTextures) {
    auto pPrefab = std::make_unique<CPrefabMesh>();
    if (pPrefab->Load(pFile, pRenderer, pTextures) != 1) return nullptr;
    return pPrefab.release();
}
void Absent::ReleaseBuffers(CPrefabMesh* p) {
    (void)p->ReleaseBuffers();
}
void Absent::CreateBuffers(CPrefabMesh* p, CRenderer* pRenderer) {
    (void)p->CreateBuffers(pRenderer);
}
void Absent::Delete(CPrefabMesh* p) {
    delete p;
}
