/*
 * Finds loaded models by name, loads the flag pole model and places objects of a model in the
 * level. The global mesh and object lists are the shared state: new meshes and objects are built
 * under a unique_ptr and handed to those lists as raw pointers when ready. Callers look a model up
 * first and load it only when the search gives null, which keeps one copy in the list.
 */
#include "game/world/StaticModels.h"

#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "engine/math/Transform.h"
#include "game/loading/LoadingLog.h"
#include "game/loading/LoadingScreen.h"
#include "game/services/GameRenderer.h"
#include "game/world/LevelContainers.h"
#include "game/world/MapFileSyntax.h"
#include "models/static/StandardMesh.h"
#include "models/static/StandardMeshObject.h"
#include "models/static/TreeMesh.h"

#include <cstring>
#include <memory>

namespace {
constexpr int kTextureFolder = 2;
constexpr int kStaticMeshFolder = 6;
}  // namespace

CStandardMesh* FindStandardMesh(const char* szName) {
    // A linear search that skips null entries; with duplicate names the first one loaded wins.
    for (CStandardMesh* pMesh : g_StandardMeshes)
        if (pMesh != nullptr && std::strcmp(pMesh->m_szName, szName) == 0) return pMesh;
    return nullptr;
}

CTreeMesh* FindTreeMesh(const char* szName) {
    for (CTreeMesh* pMesh : g_TreeMeshes)
        if (pMesh != nullptr && std::strcmp(pMesh->m_szName, szName) == 0) return pMesh;
    return nullptr;
}

CStandardMesh* LoadFlagPoleModel() {
    SetCurrentDataFolder(kStaticMeshFolder);
    DataFilePtr pFile = OpenMapDataFile("StandardMesh\\flag_pole.smf");
    if (!pFile) return nullptr;
    auto pMesh = std::make_unique<CStandardMesh>();
    // The model file is already open, so the switch affects only the textures that Load looks up.
    SetCurrentDataFolder(kTextureFolder);
    // A failed load is only logged: the mesh is still appended and returned, so callers get a
    // non-null model.
    if (pMesh->Load(pFile->m_pStream, GetGameRenderer(), g_pTextureManager, 0) < 0)
        LoadingLog("StandardMesh\\flag_pole.smf does not load; the flag poles stay empty");
    SetCurrentDataFolder(kStaticMeshFolder);
    g_StandardMeshes.push_back(pMesh.release());
    return g_StandardMeshes.back();
}

CStandardMeshObject* PlaceStandardMeshObject(CStandardMesh* pMesh, const CTransform& transform) {
    auto pObject = std::make_unique<CStandardMeshObject>(pMesh);
    int nVertices = 0;
    int nIndices = 0;
    (void)pObject->GetGeometrySize(&nVertices, &nIndices);
    // 65,535 vertices pass and 65,536 are refused; on refusal the unique_ptr frees the object
    // before it reaches the global list.
    if (nVertices > kMaxStaticObjectVertices) {
        LoadingLog("%s: %d vertices are more than one object may have, not placed", pMesh->m_szName,
                   nVertices);
        return nullptr;
    }
    pObject->m_Transform.SetPosition(transform.position.x, transform.position.y, transform.position.z);
    pObject->m_Transform.SetRotation(transform.rotation.x, transform.rotation.y, transform.rotation.z);
    pObject->m_Transform.SetScale(transform.scale.x, transform.scale.y, transform.scale.z);
    g_StandardMeshObjects.push_back(pObject.release());
    return g_StandardMeshObjects.back();
}
