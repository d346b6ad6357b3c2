/*
 * Fills a mesh's list of detail nodes from a binary file or an export model, then derives the
 * collision and adjacency data from it. Both routes collect nodes in a local list and move it into
 * m_Lods before the shared base-class step runs, because the box, tree and adjacency builders read
 * m_Lods. The box covers all nodes, while the tree and the adjacency table use the first one
 * alone, so the order of the list decides what is collided.
 */
#include "models/static/StandardMesh.h"

#include <kv/win32/MessageBox.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "models/ase/AseModel.h"
#include "models/mesh/RecordReader.h"
#include "models/static/TreeMesh.h"

namespace {

constexpr std::int32_t kNoLimit = std::numeric_limits<std::int32_t>::max();

// Returns -1 so that a caller can report and leave in one statement. The offset is where reading
// stopped, which may lie past the bad value.
int Damaged(FILE* pFile, const char* szReason) {
    std::fprintf(stderr, "standard mesh file damaged at byte %ld: %s\n", std::ftell(pFile), szReason);
    return -1;
}

bool Contains(const char* szName, const char* szPart) {
    return std::strstr(szName, szPart) != nullptr;
}

}  // namespace

// "LOD2_wall" gives 2 and "LOD007_x" gives 7, while "LOD2" without the underscore and "LOD256_x"
// give -1.
int StandardMeshLevelOf(const char* szName) {
    if (szName == nullptr || std::strncmp(szName, "LOD", 3) != 0) return -1;
    const char* p = szName + 3;
    if (*p < '0' || *p > '9') return -1;  // no sign: a negative level is no level
    int nLevel = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        nLevel = nLevel * 10 + (*p - '0');
        if (nLevel > kStandardMeshMaxLevel) return -1;  // also keeps the digits from overflowing
    }
    return *p == '_' ? nLevel : -1;
}

CStandardMesh::CStandardMesh() : CStaticMesh(kKindStandard) {}

CStandardMesh::~CStandardMesh() = default;

int CStandardMesh::Load(FILE* pFile, CRenderer* pRenderer, CTextureManager* pTextures, int nFlags) {
    if (pFile == nullptr) return -1;
    bool bVersion = false;
    if (!ReadStaticMeshVersion(pFile, bVersion)) return Damaged(pFile, "no version text");
    // The text was read but names another version, which is told apart from a file where no
    // version text could be read.
    if (!bVersion) {
        MessageBoxA(nullptr, "Invalid StandardMesh file version.", "Error", MB_ICONWARNING);
        return -1;
    }
    // Failures above keep the mesh's previous nodes and tree; from here on they are gone even if
    // reading fails.
    m_Lods.clear();
    m_pObbTree.reset();
    std::int32_t nFileValue = 0;
    std::vector<std::unique_ptr<CMeshNode>> lods;
    {
        CRecordReader in(pFile);
        std::int32_t nCount = 0;
        if (!in.Value(nFileValue)) return Damaged(pFile, "a cut header");
        if (!in.Count(nCount, 1, kNoLimit))
            return Damaged(pFile, "a node count that is negative or larger than the file");
        for (std::int32_t i = 0; i < nCount; ++i) {
            auto pNode = std::make_unique<CMeshNode>();
            if (!pNode->Read(pFile)) return Damaged(pFile, "a node record its reader refuses");
            if (pNode->m_pMaterial) pNode->m_pMaterial->LoadTextures(pRenderer, pTextures);
            lods.push_back(std::move(pNode));
        }
    }
    m_nFileValue = nFileValue;
    // The nodes must be in place before the tail is read, since building the tree takes its
    // triangles from the first of them.
    m_Lods = std::move(lods);
    const char* szProblem = nullptr;
    if (LoadCommon(pFile, nFlags) != 1) {
        szProblem = "a tail its reader refuses";
    } else if (m_pAdjacency &&
               (m_Lods.empty() || m_pAdjacency->GetFaceCount() != m_Lods.front()->m_nFaceCount)) {
        // The decal code walks the table along the first node's faces.
        szProblem = "an adjacency table not sized for the first node's faces";
    }
    // The nodes were already moved in, so a bad tail has to undo them along with whatever part of
    // the tail was stored.
    if (szProblem != nullptr) {
        m_Lods.clear();
        m_pObbTree.reset();
        m_Brushes.clear();
        m_Helpers.clear();
        m_pAdjacency.reset();
        std::memset(m_szName, 0, sizeof m_szName);
        m_Box = CBoundBox();
        m_nFileValue = kDefaultFileValue;
        return Damaged(pFile, szProblem);
    }
    return 1;
}

int CStandardMesh::BuildFromAse(const CAseModel* pModel, CRenderer* pRenderer, CTextureManager* pTextures,
                                int nFlags) {
    if (pModel == nullptr) return -1;
    std::vector<std::unique_ptr<CMeshNode>> lods;
    for (const auto& pObject : pModel->m_Objects) {
        if (pObject->m_nFaceCount <= 0 || pObject->m_pFaces == nullptr) continue;
        // The text may stand anywhere in the name, so "LOD0_COL1" is skipped too.
        if (Contains(pObject->m_szName, "COL1") || Contains(pObject->m_szName, "COL2")) continue;
        const AseMaterial* pMaterial = nullptr;
        const std::int32_t nRef = pObject->m_nMaterialRef;
        // A reference outside the material list leaves the pointer null, and the node is still
        // attempted.
        if (nRef >= 0 && static_cast<std::size_t>(nRef) < pModel->m_Materials.size())
            pMaterial = pModel->m_Materials[static_cast<std::size_t>(nRef)].get();
        auto pNode = std::make_unique<CMeshNode>();
        if (!pNode->FromAse(pObject.get(), pMaterial, 0)) continue;
        if (pNode->m_pMaterial) pNode->m_pMaterial->LoadTextures(pRenderer, pTextures);
        const int nLevel = StandardMeshLevelOf(pObject->m_szName);
        if (nLevel < 0) {
            lods.push_back(std::move(pNode));
            continue;
        }
        // Grows the list with null entries up to the level. A node already at that index, appended
        // or levelled, is replaced and freed.
        if (lods.size() < static_cast<std::size_t>(nLevel) + 1)
            lods.resize(static_cast<std::size_t>(nLevel) + 1);
        lods[static_cast<std::size_t>(nLevel)] = std::move(pNode);
    }
    // "LOD2_a" and "LOD0_a" alone leave a hole at index 1; closing it moves level 2 to index 1.
    // This must come before BuildBrushes, because the box loop dereferences each entry untested.
    lods.erase(std::remove(lods.begin(), lods.end(), nullptr), lods.end());
    m_Lods = std::move(lods);
    return BuildBrushes(pModel, nFlags);
}

int CStandardMesh::CalcBoundingBox() {
    // The box starts inside out so that the first vertex can set both corners; without nodes it
    // stays that way.
    m_Box = CBoundBox(CVector3(1e9f, 1e9f, 1e9f), CVector3(-1e9f, -1e9f, -1e9f));
    for (const auto& pNode : m_Lods) WidenBoxByNode(m_Box, *pNode);
    return 1;
}

int CStandardMesh::BuildObbTree(int nFlags) {
    m_pObbTree = std::make_unique<CObbTreeModel>();
    (void)m_pObbTree->BeginModel();
    if (!m_Lods.empty()) AddNodeTriangles(*m_pObbTree, *m_Lods.front(), 0, nFlags);
    (void)m_pObbTree->EndModel();
    return 1;
}

int CStandardMesh::BuildFaceAdjacency() {
    if (m_Lods.empty()) return -1;
    const CMeshNode& node = *m_Lods.front();
    // A node without a face array counts as zero faces and gets an empty table, which still
    // returns 1.
    const int nFaces = node.m_pFaces != nullptr ? node.m_nFaceCount : 0;
    m_pAdjacency = std::make_unique<CFaceAdjacency>(BuildFaceAdjacencyTable(node.m_pFaces, nFaces));
    return 1;
}
