/*
 * Fills the parts common to static meshes, either from the tail of a mesh file or from an export
 * model. LoadCommon collects everything in locals and moves it into the members only once the
 * whole tail has been accepted, then has the derived class build its segment-test tree.
 * BuildBrushes sorts export objects into helpers and collision hulls by face count and name, and
 * finishes with the derived class's box, tree and adjacency steps. Those steps are virtual and
 * work on the mesh's own geometry, so that must be in place before either method is called.
 */
#include "models/static/StaticMesh.h"

#include <kv/win32/MessageBox.h>

#include <cstdio>
#include <cstring>
#include <limits>

#include "models/ase/AseModel.h"
#include "models/mesh/RecordReader.h"
#include "models/static/BrushFromTriangles.h"

namespace {

// Passed as the upper limit of a count, leaving the bytes left in the file as the effective bound.
constexpr std::int32_t kNoLimit = std::numeric_limits<std::int32_t>::max();
constexpr std::size_t kAdjacencyEntryBytes = 12;

// What an export object's name makes of it.
enum class ObjectRole { None, Hull, Volume0, Volume1 };

// The search is case-sensitive. Since COL2 is tested before VOL0, a name such as "VOL0_COL2"
// yields None.
ObjectRole RoleOf(const char* szName) {
    // The first of the four markers found decides, in this order, wherever it stands in the name.
    if (std::strstr(szName, "COL1") != nullptr) return ObjectRole::Hull;
    if (std::strstr(szName, "COL2") != nullptr) return ObjectRole::None;
    if (std::strstr(szName, "VOL0") != nullptr) return ObjectRole::Volume0;
    if (std::strstr(szName, "VOL1") != nullptr) return ObjectRole::Volume1;
    return ObjectRole::None;
}

}  // namespace

CStaticMesh::CStaticMesh(int nKind) : m_nKind(nKind) {}

CStaticMesh::~CStaticMesh() = default;

// Leaves m_nKind and m_pObbTree alone; only what LoadCommon reads into the lists, name, box and
// table is emptied.
void CStaticMesh::ClearTail() {
    std::memset(m_szName, 0, sizeof m_szName);
    m_Brushes.clear();
    m_Box = CBoundBox();
    m_Helpers.clear();
    m_pAdjacency.reset();
}

int CStaticMesh::LoadCommon(FILE* pFile, int nFlags) {
    if (pFile == nullptr) return -1;
    // Read whole into locals first: a damaged tail must not leave half a mesh behind.
    std::int32_t nKind = 0;
    char szName[kStaticMeshNameSize] = {};
    std::vector<std::unique_ptr<CBspBrush>> brushes;
    CBoundBox box;
    std::vector<std::unique_ptr<CMeshBone>> helpers;
    std::unique_ptr<CFaceAdjacency> pAdjacency;
    // Every failed read leaves through here, so contents from before the call are dropped as well,
    // not just the partial read.
    auto refuse = [this] {
        ClearTail();
        return -1;
    };
    {
        CRecordReader in(pFile);
        std::int32_t nHulls = 0;
        if (!in.Value(nKind) || !in.CutName(szName, sizeof szName) ||
            !in.Count(nHulls, CBspBrush::kHeaderBytes, kNoLimit))
            return refuse();
        for (std::int32_t i = 0; i < nHulls; ++i) {
            // Each hull reads its own record straight from pFile, so the records must be taken
            // strictly in file order.
            auto pBrush = std::make_unique<CBspBrush>();
            if (!pBrush->Load(pFile, true)) return refuse();
            brushes.push_back(std::move(pBrush));
        }
    }
    {
        CRecordReader in(pFile);
        float fBox[6] = {};
        std::int32_t nHelpers = 0;
        if (!in.Bytes(fBox, sizeof fBox) || !in.Count(nHelpers, kBoneRecordSize, kNoLimit)) return refuse();
        box = CBoundBox(CVector3(fBox[0], fBox[1], fBox[2]), CVector3(fBox[3], fBox[4], fBox[5]));
        for (std::int32_t i = 0; i < nHelpers; ++i) {
            auto pHelper = std::make_unique<CMeshBone>();
            if (!pHelper->Read(pFile)) return refuse();
            helpers.push_back(std::move(pHelper));
        }
    }
    {
        CRecordReader in(pFile);
        std::int32_t nFaces = 0;
        if (!in.Value(nFaces)) return refuse();
        // No table for zero; a negative count is a damaged tail, not an absent table.
        if (nFaces < 0 || !in.Holds(static_cast<unsigned long long>(nFaces) * kAdjacencyEntryBytes))
            return refuse();
        // With no faces the pointer stays null, which is how an absent table is told from a
        // present one.
        if (nFaces > 0) {
            pAdjacency = std::make_unique<CFaceAdjacency>(nFaces);
            for (std::array<std::int32_t, 3>& entry : pAdjacency->m_Neighbours) {
                if (!in.Bytes(entry.data(), kAdjacencyEntryBytes)) return refuse();
                // Checked on load so that any entry other than -1 can be used directly as an index
                // into this table.
                for (std::int32_t n : entry)
                    if (n < -1 || n >= nFaces) return refuse();
            }
        }
    }
    // No read follows from here on, so the members change together or, after a refusal, not at
    // all.
    m_nKind = nKind;
    std::memcpy(m_szName, szName, sizeof m_szName);
    m_Brushes = std::move(brushes);
    m_Box = box;
    m_Helpers = std::move(helpers);
    m_pAdjacency = std::move(pAdjacency);
    BuildObbTree(nFlags);
    return 1;
}

// Hulls and helpers are appended to the present lists without clearing them, so a second call
// would add to the first one's results.
int CStaticMesh::BuildBrushes(const CAseModel* pModel, int nFlags) {
    if (pModel == nullptr) return -1;
    for (std::size_t i = 0; i < pModel->m_Objects.size(); ++i) {
        const AseGeomObject& object = *pModel->m_Objects[i];
        if (object.m_nFaceCount <= 0 || object.m_pFaces == nullptr) {
            auto pHelper = std::make_unique<CMeshBone>();
            // Nodes are matched to objects by position. An object beyond the node list still adds
            // a helper, with its default contents.
            if (i < pModel->m_Nodes.size()) pHelper->FromAse(pModel->m_Nodes[i].get());
            m_Helpers.push_back(std::move(pHelper));
            continue;
        }
        const ObjectRole role = RoleOf(object.m_szName);
        if (role == ObjectRole::None) continue;
        std::unique_ptr<CBspBrush> pBrush(BuildBrushFromTriangles(object.m_nVertexCount, object.m_nFaceCount,
                                                                  object.m_pVertices, object.m_pFaces));
        // The message box holds up the calling thread until it is dismissed; the loop then goes on
        // with the next object.
        if (!pBrush) {
            char szText[kAseNameSize + 64];
            std::snprintf(szText, sizeof szText, "\"%s\" : build brush error occupied.", object.m_szName);
            MessageBoxA(nullptr, szText, "Error", MB_OK | MB_ICONWARNING);
            continue;
        }
        // A COL1 hull keeps the kind that BuildBrushFromTriangles gave it; only volumes are
        // relabelled.
        if (role == ObjectRole::Volume0) pBrush->m_nKind = CBspBrush::kKindVolume0;
        if (role == ObjectRole::Volume1) pBrush->m_nKind = CBspBrush::kKindVolume1;
        m_Brushes.push_back(std::move(pBrush));
    }
    CalcBoundingBox();
    BuildObbTree(nFlags);
    BuildFaceAdjacency();
    return 1;
}
