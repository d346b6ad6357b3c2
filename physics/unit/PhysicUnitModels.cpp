// The part models of a unit: part meshes found in the world's cache or read once from the
// StaticMesh folder (a part mesh file first, else its export), the third- and first-person
// models in the unit's batch, and the info model of the mount positions.
#include <cstdio>
#include <cstring>

#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "models/ase/AseModel.h"
#include "models/part/PartMesh.h"
#include "models/part/PartModel.h"
#include "physics/records/PhysicMath.h"
#include "physics/unit/PhysicUnit.h"
#include "physics/world/PhysicWorld.h"

namespace {

constexpr int kRootFolder = 0;
constexpr int kTextureFolder = 2;
constexpr int kStaticMeshFolder = 6;

// A mesh name that would leave the StaticMesh folder: a parent step, a root or a drive.
bool IsUnsafeName(const char* szName) {
    if (szName[0] == '\\' || szName[0] == '/' || std::strchr(szName, ':') != nullptr) return true;
    return std::strstr(szName, "..") != nullptr;
}

// szPath with its last three characters replaced by szExt.
void WithExtension(char* szOut, std::size_t nSize, const char* szPath, const char* szExt) {
    const std::size_t n = std::strlen(szPath);
    std::snprintf(szOut, nSize, "%.*s%s", static_cast<int>(n >= 3 ? n - 3 : 0), szPath, szExt);
}

}  // namespace

CPartMesh* FindOrLoadPartMesh(CPhysicWorld* pWorld, const char* szKey, const char* szPath) {
    for (const CPhysicWorld::CachedMesh& cached : pWorld->m_modelCache)
        if (std::strcmp(cached.szKey, szKey) == 0) return cached.pMesh.get();
    if (IsUnsafeName(szPath)) return nullptr;
    std::unique_ptr<CPartMesh> pMesh;
    char szFile[300];
    SetCurrentDataFolder(kStaticMeshFolder);
    WithExtension(szFile, sizeof szFile, szPath, "pkf");
    if (CDataFile* pFile = OpenDataFile(szFile); pFile != nullptr) {
        auto pLoaded = std::make_unique<CPartMesh>();
        SetCurrentDataFolder(kTextureFolder);
        if (pLoaded->Load(pFile->m_pStream, pWorld->m_pApp, pWorld->m_pTextures) == 1)
            pMesh = std::move(pLoaded);
        CloseDataFile(pFile);
    } else {
        WithExtension(szFile, sizeof szFile, szPath, "ase");
        CAseModel ase;
        if (ase.Load(szFile) == 1) {
            auto pBuilt = std::make_unique<CPartMesh>();
            SetCurrentDataFolder(kTextureFolder);
            if (pBuilt->BuildFromAse(&ase, szKey, pWorld->m_pApp, pWorld->m_pTextures) == 1)
                pMesh = std::move(pBuilt);
        }
    }
    if (!pMesh) return nullptr;
    CPhysicWorld::CachedMesh cached;
    std::snprintf(cached.szKey, sizeof cached.szKey, "%s", szKey);
    cached.pMesh = std::move(pMesh);
    pWorld->m_modelCache.push_back(std::move(cached));
    return pWorld->m_modelCache.back().pMesh.get();
}

void CPhysicUnit::CreateModels() {
    SetCurrentDataFolder(kRootFolder);
    ModelBatch = std::make_unique<CPartModelBatch>(World->m_pApp, 10000, 20000);
    for (auto& pPart : Parts) {
        const char* szMesh = pPart->PartInfo->m_szName2;
        if (szMesh[0] == '\0') continue;
        char szKey[128];
        std::snprintf(szKey, sizeof szKey, "%s", szMesh);
        StripPathAndExtension(szKey);
        char szPath[300];
        std::snprintf(szPath, sizeof szPath, "Vehicle\\%s", szMesh);
        if (CPartMesh* pMesh = FindOrLoadPartMesh(World, szKey, szPath); pMesh != nullptr) {
            pPart->ThirdPersonModel = std::make_unique<CPartModel>(pMesh);
            const int nEntry = ModelBatch->AddModel(pPart->ThirdPersonModel.get());
            ModelBatch->SetModelVisible(static_cast<std::int16_t>(nEntry), 1);
        }
        char szFirstKey[140];
        std::snprintf(szFirstKey, sizeof szFirstKey, "1st_%s", szKey);
        std::snprintf(szPath, sizeof szPath, "Vehicle\\1st_%s", szMesh);
        if (CPartMesh* pMesh = FindOrLoadPartMesh(World, szFirstKey, szPath); pMesh != nullptr) {
            pPart->FirstPersonModel = std::make_unique<CPartModel>(pMesh);
            const int nEntry = ModelBatch->AddModel(pPart->FirstPersonModel.get());
            ModelBatch->SetModelVisible(static_cast<std::int16_t>(nEntry), 0);
        }
    }
    if (const CPhysicUnitPart* pBody = GetBodyPart();
        pBody != nullptr && pBody->PartInfo->m_szName2[0] != '\0') {
        char szKey[140];
        std::snprintf(szKey, sizeof szKey, "%s", pBody->PartInfo->m_szName2);
        StripPathAndExtension(szKey);
        std::strncat(szKey, "_Info", sizeof szKey - std::strlen(szKey) - 1);
        char szPath[300];
        std::snprintf(szPath, sizeof szPath, "Vehicle\\%s.ase", szKey);
        if (CPartMesh* pMesh = FindOrLoadPartMesh(World, szKey, szPath); pMesh != nullptr)
            InfoModel = std::make_unique<CPartModel>(pMesh);
    }
    // The room the batch's buffers take: every drawable node, and some to spare.
    int nVertices = 0;
    int nIndices = 0;
    ModelBatch->CountGeometry(&nVertices, &nIndices);
    ModelBatch->m_nVertexCapacity = nVertices + 1000;
    ModelBatch->m_nIndexCapacity = nIndices + 1000;
    for (const auto& pLink : Info->m_links) {
        const int nA = PartSet->FindPart(pLink->m_szPartA);
        const int nB = PartSet->FindPart(pLink->m_szPartB);
        if (nA < 0 || nB < 0) continue;
        CPartModel* pA = Parts[static_cast<std::size_t>(nA)]->ThirdPersonModel.get();
        CPartModel* pB = Parts[static_cast<std::size_t>(nB)]->ThirdPersonModel.get();
        if (pA != nullptr && pB != nullptr)
            (void)ModelBatch->AddAttachment(pA, pLink->m_szNodeA, pB, pLink->m_szNodeB,
                                            pLink->m_nLinkFlag != 0);
    }
    // The buffers on the device, with everything written into them: a batch without them draws
    // nothing until the device is reset.
    if (World->m_pApp != nullptr) (void)ModelBatch->CreateBuffers(World->m_pApp);
}
