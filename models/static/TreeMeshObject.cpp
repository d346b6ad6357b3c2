/*
 * Gives the two node lists of a tree mesh their sizes, their light and their place in shared
 * buffers. The fill first repeats the size count, because both lists hand their own vertex total
 * to the node writer. One cursor then runs through the solid list and on into the pass-through
 * list, so their output lies back to back. Lighting is a separate step that touches the solid list
 * alone.
 */
#include "models/static/TreeMeshObject.h"

#include "models/static/StaticFill.h"
#include "models/static/StaticObjectRenderer.h"
#include "models/static/TreeMesh.h"

namespace {

void CountList(const std::vector<std::unique_ptr<CMeshNode>>& nodes, std::int32_t& nVertices,
               std::int32_t& nIndices) {
    long long nV = 0;
    long long nI = 0;
    for (const auto& pNode : nodes) {
        nV += StaticNodeVertexCount(*pNode);
        nI += StaticNodeIndexCount(*pNode);
    }
    nVertices = static_cast<std::int32_t>(nV);
    nIndices = static_cast<std::int32_t>(nI);
}

// One filled list is enough; a null mesh counts as an empty one.
bool HasNodes(const CTreeMesh* pMesh) {
    return pMesh != nullptr && (!pMesh->m_SolidNodes.empty() || !pMesh->m_PassThroughNodes.empty());
}

}  // namespace

CTreeMeshObject::CTreeMeshObject(CTreeMesh* pMesh) : CStaticObject(pMesh), m_pTreeMesh(pMesh) {}

CTreeMeshObject::~CTreeMeshObject() = default;

int CTreeMeshObject::GetGeometrySize(int* pVertices, int* pIndices) {
    if (!HasNodes(m_pTreeMesh)) return 0;
    CountList(m_pTreeMesh->m_SolidNodes, m_nSolidVertexCount, m_nSolidIndexCount);
    CountList(m_pTreeMesh->m_PassThroughNodes, m_nPassVertexCount, m_nPassIndexCount);
    if (pVertices != nullptr) *pVertices = m_nSolidVertexCount + m_nPassVertexCount;
    if (pIndices != nullptr) *pIndices = m_nSolidIndexCount + m_nPassIndexCount;
    return 1;
}

int CTreeMeshObject::CalcLighting(const CVector3* pLightDirection, const CVector3* pAmbient,
                                  const CVector3* pDiffuse, const void* /*pUnused*/) {
    if (m_pTreeMesh == nullptr || pLightDirection == nullptr || pAmbient == nullptr || pDiffuse == nullptr)
        return 1;
    // The light is turned once per object, so the vertices can be lit in the mesh's own space.
    const CVector3 vLight = ObjectSpaceLight(m_Transform.world, *pLightDirection);
    for (const auto& pNode : m_pTreeMesh->m_SolidNodes) LightStaticNode(*pNode, vLight, *pAmbient, *pDiffuse);
    return 1;
}

int CTreeMeshObject::FillBuffers(int nBaseVertex, StaticVertex*& pVertices, int nStartIndex,
                                 std::uint16_t*& pIndices, CStaticObjectRenderer* pRenderer) {
    if (!HasNodes(m_pTreeMesh) || pRenderer == nullptr || pVertices == nullptr || pIndices == nullptr)
        return -1;
    (void)GetGeometrySize(nullptr, nullptr);  // the item counts below come from the mesh as it is
    m_nSolidBaseVertex = nBaseVertex;
    m_nSolidStartIndex = nStartIndex;
    StaticFillCursor cursor{pVertices, pIndices, nStartIndex, 0};
    for (const auto& pNode : m_pTreeMesh->m_SolidNodes)
        FillStaticNode(*pNode, m_Transform.world, pRenderer, m_nSolidBaseVertex, m_nSolidVertexCount, 1, this,
                       cursor);
    // With base 100 and 60 solid vertices, the pass-through list starts at 160. The offset then
    // returns to 0, since it counts from its own list's base.
    m_nPassBaseVertex = nBaseVertex + cursor.nListVertexOffset;
    m_nPassStartIndex = cursor.nIndexPosition;
    cursor.nListVertexOffset = 0;
    for (const auto& pNode : m_pTreeMesh->m_PassThroughNodes)
        FillStaticNode(*pNode, m_Transform.world, pRenderer, m_nPassBaseVertex, m_nPassVertexCount, 1, this,
                       cursor);
    // The caller's pointers move only here, so a -1 return leaves them as they were.
    pVertices = cursor.pVertices;
    pIndices = cursor.pIndices;
    return 1;
}
