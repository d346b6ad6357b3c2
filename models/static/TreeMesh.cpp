/*
 * Reads a tree mesh from a file and derives from its nodes a bounding box and a tree of triangles
 * for segment tests. Load checks the version text, skips the header, reads two node lists into
 * local vectors and moves them into the mesh before the common tail is read. The box and the
 * triangle tree are built from the same two lists and pass each position through one axis swap, so
 * both are in world axes. Each triangle carries an id computed from its node and face.
 */
#include "models/static/TreeMesh.h"

#include <kv/win32/MessageBox.h>

#include <cstring>
#include <limits>

#include "models/mesh/RecordReader.h"
#include "models/static/StaticFill.h"

namespace {

constexpr std::int32_t kNoLimit = std::numeric_limits<std::int32_t>::max();

int Damaged(FILE* pFile, const char* szReason) {
    std::fprintf(stderr, "tree mesh file damaged at byte %ld: %s\n", std::ftell(pFile), szReason);
    return -1;
}

// Reads a count and that many nodes, loading their textures. Null reason on success.
const char* ReadNodeList(FILE* pFile, CRenderer* pRenderer, CTextureManager* pTextures,
                         std::vector<std::unique_ptr<CMeshNode>>& nodes) {
    CRecordReader in(pFile);
    std::int32_t nCount = 0;
    if (!in.Count(nCount, 1, kNoLimit)) return "a node count that is negative or larger than the file";
    // A running total over the whole list, not per node: two nodes that count 40000 vertices each
    // are refused at the second.
    long long nVertices = 0;
    for (std::int32_t i = 0; i < nCount; ++i) {
        auto pNode = std::make_unique<CMeshNode>();
        if (!pNode->Read(pFile)) return "a node record its reader refuses";
        nVertices += StaticNodeVertexCount(*pNode);
        // Indices within a list are 16-bit offsets from the list's first vertex.
        if (nVertices > kMeshMaxVertices) return "a node list of more than 65536 vertices";
        if (pNode->m_pMaterial) pNode->m_pMaterial->LoadTextures(pRenderer, pTextures);
        nodes.push_back(std::move(pNode));
    }
    return nullptr;
}

// Swaps the second and third coordinates: (1, 2, 3) becomes (1, 3, 2).
CVector3 WorldAxes(const float v[3]) {
    return {v[0], v[2], v[1]};
}

}  // namespace

// False means fewer than 15 bytes could be read; a full text that differs returns true with
// bMatches false, which lets Load tell a damaged file from another version.
bool ReadStaticMeshVersion(FILE* pFile, bool& bMatches) {
    char szVersion[kStaticMeshVersionBytes] = {};
    bMatches = false;
    if (std::fread(szVersion, 1, sizeof szVersion, pFile) != sizeof szVersion) return false;
    // Compared as a string: the fifteenth byte must be the terminator.
    bMatches =
        szVersion[kStaticMeshVersionBytes - 1] == '\0' && std::strcmp(szVersion, kStaticMeshVersion) == 0;
    return true;
}

void AddNodeTriangles(CObbTreeModel& tree, const CMeshGeometry& geometry, long long nIdBase, int nFlags) {
    if (geometry.m_pFaces == nullptr || geometry.m_pVertices == nullptr) return;
    // Only the low 16 bits count, so a value of 0x10000 still leaves the 'r' and 'f' faces out.
    const bool bAllFaces = (nFlags & 0xFFFF) != 0;
    for (std::int32_t f = 0; f < geometry.m_nFaceCount; ++f) {
        const MeshFace& face = geometry.m_pFaces[f];
        if (!bAllFaces && (face.flag == 'r' || face.flag == 'f')) continue;
        double corners[3][3];
        const std::uint16_t nCorners[3] = {face.a, face.b, face.c};
        bool bInside = true;
        for (int j = 0; j < 3; ++j) {
            // A corner index outside the vertex array drops the whole face rather than reading
            // past the end.
            if (nCorners[j] >= geometry.m_nVertexCount) {
                bInside = false;
                break;
            }
            const CVector3 p = WorldAxes(geometry.m_pVertices[nCorners[j]].position);
            corners[j][0] = p.x;
            corners[j][1] = p.y;
            corners[j][2] = p.z;
        }
        // Built from the face's own index, so faces left out do not shift the ids of those after
        // them: base 40000 and face 7 give 40007 whatever was skipped before.
        const long long nId = nIdBase + f;
        // Ids past the int range (a file of absurdly many nodes) cannot be told apart: left out.
        if (bInside && nId <= std::numeric_limits<int>::max())
            (void)tree.AddTri(corners[0], corners[1], corners[2], static_cast<int>(nId));
    }
}

void WidenBoxByNode(CBoundBox& box, const CMeshGeometry& geometry) {
    if (geometry.m_pVertices == nullptr) return;
    for (std::int32_t i = 0; i < geometry.m_nVertexCount; ++i) {
        const CVector3 p = WorldAxes(geometry.m_pVertices[i].position);
        box.min = CVector3(std::min(box.min.x, p.x), std::min(box.min.y, p.y), std::min(box.min.z, p.z));
        box.max = CVector3(std::max(box.max.x, p.x), std::max(box.max.y, p.y), std::max(box.max.z, p.z));
    }
}

CTreeMesh::CTreeMesh() : CStaticMesh(kKindTree) {}

CTreeMesh::~CTreeMesh() = default;

int CTreeMesh::Load(FILE* pFile, CRenderer* pRenderer, CTextureManager* pTextures, int nFlags) {
    if (pFile == nullptr) return -1;
    bool bVersion = false;
    if (!ReadStaticMeshVersion(pFile, bVersion)) return Damaged(pFile, "no version text");
    if (!bVersion) {
        MessageBoxA(nullptr, "Invalid TreeMesh file version.", "Error", MB_ICONWARNING);
        return -1;
    }
    // A null file or another version has returned by now with the old content kept; from here on a
    // failure leaves both node lists empty.
    m_SolidNodes.clear();
    m_PassThroughNodes.clear();
    m_pObbTree.reset();
    {
        // The name and box are repeated by the tail, whose values are the ones kept.
        CRecordReader in(pFile);
        char szName[kStaticMeshNameSize];
        float fBox[6];
        if (!in.Bytes(szName, sizeof szName) || !in.Bytes(fBox, sizeof fBox))
            return Damaged(pFile, "a cut header");
    }
    std::vector<std::unique_ptr<CMeshNode>> solid;
    std::vector<std::unique_ptr<CMeshNode>> passThrough;
    const char* szProblem = ReadNodeList(pFile, pRenderer, pTextures, solid);
    if (szProblem == nullptr) szProblem = ReadNodeList(pFile, pRenderer, pTextures, passThrough);
    if (szProblem != nullptr) return Damaged(pFile, szProblem);
    // Moved in before the tail is read, because that step builds the segment-test tree from these
    // members.
    m_SolidNodes = std::move(solid);
    m_PassThroughNodes = std::move(passThrough);
    if (LoadCommon(pFile, nFlags) != 1) {
        m_SolidNodes.clear();
        m_PassThroughNodes.clear();
        m_pObbTree.reset();
        return Damaged(pFile, "a tail its reader refuses");
    }
    return 1;
}

int CTreeMesh::CalcBoundingBox() {
    // Starts inside out so that the first vertex sets both corners; a mesh without vertices keeps
    // this inverted box.
    m_Box = CBoundBox(CVector3(1e9f, 1e9f, 1e9f), CVector3(-1e9f, -1e9f, -1e9f));
    for (const auto& pNode : m_SolidNodes) WidenBoxByNode(m_Box, *pNode);
    for (const auto& pNode : m_PassThroughNodes) WidenBoxByNode(m_Box, *pNode);
    return 1;
}

int CTreeMesh::BuildObbTree(int nFlags) {
    m_pObbTree = std::make_unique<CObbTreeModel>();
    (void)m_pObbTree->BeginModel();
    for (std::size_t i = 0; i < m_SolidNodes.size(); ++i)
        AddNodeTriangles(*m_pObbTree, *m_SolidNodes[i], static_cast<long long>(i) * kSolidNodeIdStep, nFlags);
    // The base is worked out in 64 bits because it can pass the int range: node 21474 gives 21475
    // x 100000 = 2,147,500,000, above 2,147,483,647, and AddNodeTriangles then leaves its faces
    // out.
    for (std::size_t j = 0; j < m_PassThroughNodes.size(); ++j)
        AddNodeTriangles(*m_pObbTree, *m_PassThroughNodes[j], static_cast<long long>(j + 1) * kPassNodeIdStep,
                         nFlags);
    (void)m_pObbTree->EndModel();
    return 1;
}

int CTreeMesh::BuildFaceAdjacency() {
    return 0;
}
