/*
 * Gets one placed standard mesh drawn in either of two ways. On the shared path GetGeometrySize
 * reports the room the first LOD node needs, and FillBuffers has FillStaticNode write world-space
 * vertices, indices and draw items at the caller's pointers. On the other path CreateBuffers
 * expands the faces of every LOD node into one unindexed vertex buffer, and Render later draws a
 * single node out of it with the object's world matrix. Render finds that node by the face counts
 * CreateBuffers kept, so node order and counts must not change between the two calls.
 */
#include "models/static/StandardMeshObject.h"

#include <cstring>

#include "engine/renderer/Renderer.h"
#include "engine/renderer/Resources.h"
#include "models/renderstate/MeshTextureStages.h"
#include "models/static/StandardMesh.h"
#include "models/static/StaticFill.h"
#include "models/static/StaticObjectRenderer.h"

namespace {

// The texture stage a reflective or specular material adds; false when it adds none.
bool SetOptionStage(CRenderer* pRenderer, const CMeshMaterial& material, const CMatrix4& world, int nStage) {
    // Reflection wins when a material is both reflective and specular, because the two would
    // occupy the same stage. A true result obliges the caller to reset nStage once its draws are
    // done.
    if (material.m_nReflective != 0) {
        (void)SetEnvironmentMapStage(pRenderer, &material, nStage);
        return true;
    }
    if (material.m_nSpecular != 0) {
        (void)SetSpecularCubeMapStage(pRenderer, &world, nStage);
        return true;
    }
    return false;
}

// Goes through the channel's own corner table, as a corner's coordinate index is separate from its
// vertex index. On a missing table or an index past m_nCount, u and v stay untouched, so the
// corner repeats the values of an earlier one, or 0 if there was none.
void WriteCornerCoordinates(const CMeshGeometry& node, int nChannel, std::int32_t nCorner, float& u,
                            float& v) {
    if (node.m_bChannelPresent[nChannel] == 0) return;  // left as the scratch record held it
    const UvChannel& channel = node.m_Channels[nChannel];
    if (channel.m_pFaceCorners == nullptr || channel.m_pCoordinates == nullptr) return;
    const std::uint16_t nUv = channel.m_pFaceCorners[nCorner];
    if (nUv >= channel.m_nCount) return;
    u = channel.m_pCoordinates[nUv][0];
    v = channel.m_pCoordinates[nUv][1];
}

}  // namespace

CStandardMeshObject::CStandardMeshObject(CStandardMesh* pMesh)
    : CStaticObject(pMesh), m_pStandardMesh(pMesh) {}

CStandardMeshObject::CStandardMeshObject(CStandardMesh* pMesh, CRenderer* /*pRenderer*/)
    : CStaticObject(pMesh), m_pStandardMesh(pMesh) {}

CStandardMeshObject::~CStandardMeshObject() = default;

int CStandardMeshObject::GetGeometrySize(int* pVertices, int* pIndices) {
    // Cleared first, so a mesh without LOD nodes reports zeros rather than the counts of an
    // earlier call.
    m_nVertexCount = 0;
    m_nIndexCount = 0;
    if (m_pStandardMesh != nullptr && !m_pStandardMesh->m_Lods.empty()) {
        const CMeshNode& node = *m_pStandardMesh->m_Lods.front();
        m_nVertexCount = StaticNodeVertexCount(node);
        m_nIndexCount = static_cast<std::int32_t>(StaticNodeIndexCount(node));
    }
    // Either pointer may be null; FillBuffers passes two nulls just to refresh the members.
    if (pVertices != nullptr) *pVertices = m_nVertexCount;
    if (pIndices != nullptr) *pIndices = m_nIndexCount;
    return 1;
}

int CStandardMeshObject::CalcLighting(const CVector3* pLightDirection, const CVector3* pAmbient,
                                      const CVector3* pDiffuse, const void* /*pUnused*/) {
    if (m_pStandardMesh == nullptr || pLightDirection == nullptr || pAmbient == nullptr ||
        pDiffuse == nullptr)
        return 1;
    // Turning the light into mesh axes once avoids transforming every normal by the world matrix.
    const CVector3 vLight = ObjectSpaceLight(m_Transform.world, *pLightDirection);
    for (const auto& pNode : m_pStandardMesh->m_Lods) LightStaticNode(*pNode, vLight, *pAmbient, *pDiffuse);
    return 1;
}

int CStandardMeshObject::FillBuffers(int nBaseVertex, StaticVertex*& pVertices, int nStartIndex,
                                     std::uint16_t*& pIndices, CStaticObjectRenderer* pRenderer,
                                     int /*nObjectNumber*/) {
    if (m_pStandardMesh == nullptr || m_pStandardMesh->m_Lods.empty() || pRenderer == nullptr ||
        pVertices == nullptr || pIndices == nullptr)
        return -1;
    (void)GetGeometrySize(nullptr, nullptr);  // the item counts below come from the mesh as it is
    m_nBaseVertex = nBaseVertex;
    m_nStartIndex = nStartIndex;
    // The list offset starts at 0 because a single node is baked, so the indices count from this
    // object's first vertex. nBaseVertex is not added to them; it travels with the draw items
    // instead.
    StaticFillCursor cursor{pVertices, pIndices, nStartIndex, 0};
    // The world matrix is applied to the vertices here, so changing the transform later does not
    // move what was baked.
    FillStaticNode(*m_pStandardMesh->m_Lods.front(), m_Transform.world, pRenderer, m_nBaseVertex,
                   m_nVertexCount, 0, this, cursor);
    pVertices = cursor.pVertices;
    pIndices = cursor.pIndices;
    return 1;
}

int CStandardMeshObject::CreateBuffers(CRenderer* pRenderer) {
    if (m_pStandardMesh == nullptr || m_pStandardMesh->m_Lods.empty() || m_pOwnVertexBuffer ||
        pRenderer == nullptr)
        return -1;
    const auto& lods = m_pStandardMesh->m_Lods;
    // A node without a face array or with a negative count is recorded as 0 faces. Render steps
    // through the buffer by these counts, so they must match exactly what the loops below write.
    auto pFaceCounts = std::make_unique<std::int32_t[]>(lods.size());
    long long nVertices = 0;
    for (std::size_t i = 0; i < lods.size(); ++i) {
        pFaceCounts[i] = lods[i]->m_pFaces != nullptr ? std::max(lods[i]->m_nFaceCount, 0) : 0;
        // Corners are not shared between faces: nodes of 10 and 4 faces take 30 + 12 = 42
        // vertices. The 64-bit sum keeps large counts from overflowing before the size check.
        nVertices += 3LL * pFaceCounts[i];
    }
    const long long nBytes = nVertices * static_cast<long long>(sizeof(StaticVertex));
    if (nBytes <= 0 || nBytes > 0x7FFFFFFF) return -1;
    auto pBuffer = std::make_unique<CVertexBuffer>();
    if (FAILED(pRenderer->CreateVertexBuffer(static_cast<UINT>(nBytes), D3DUSAGE_WRITEONLY,
                                             kStaticVertexFormat, D3DPOOL_MANAGED, pBuffer.get())))
        return -1;
    BYTE* pData = nullptr;
    if (FAILED(pBuffer->Lock(0, 0, &pData, 0)) || pData == nullptr) return -1;
    auto* pOut = reinterpret_cast<StaticVertex*>(pData);
    // Lives across all corners and nodes. A corner with an index out of range repeats the last
    // position and normal, which still leaves three vertices per face and keeps later faces at
    // their computed offsets.
    StaticVertex scratch{};
    for (std::size_t i = 0; i < lods.size(); ++i) {
        const CMeshNode& node = *lods[i];
        for (std::int32_t f = 0; f < pFaceCounts[i]; ++f) {
            const MeshFace& face = node.m_pFaces[f];
            const std::uint16_t corners[3] = {face.a, face.b, face.c};
            for (int j = 0; j < 3; ++j) {
                if (corners[j] < node.m_nVertexCount && node.m_pVertices != nullptr) {
                    const MeshVertex& v = node.m_pVertices[corners[j]];
                    // Stored vectors have their up axis third, so the second and third components
                    // trade places, for the normal as well.
                    scratch.x = v.position[0];
                    scratch.y = v.position[2];
                    scratch.z = v.position[1];
                    scratch.nx = v.normal[0];
                    scratch.ny = v.normal[2];
                    scratch.nz = v.normal[1];
                }
                // The corner tables run face by face: corner 1 of face 2 is entry 3 * 2 + 1 = 7.
                WriteCornerCoordinates(node, 0, 3 * f + j, scratch.u0, scratch.v0);
                WriteCornerCoordinates(node, 1, 3 * f + j, scratch.u1, scratch.v1);
                *pOut++ = scratch;
            }
        }
    }
    (void)pBuffer->Unlock();
    // Handed to the members only after the buffer is filled. An earlier failure leaves both null,
    // so Render draws nothing and CreateBuffers can be called again.
    m_pOwnFaceCounts = std::move(pFaceCounts);
    m_pOwnVertexBuffer = std::move(pBuffer);
    return 1;
}

int CStandardMeshObject::Render(CRenderer* pRenderer, int nVertexShader, int nPixelShader) {
    if (!m_pOwnVertexBuffer || !m_pOwnFaceCounts || pRenderer == nullptr || m_pStandardMesh == nullptr)
        return 0;
    // The own buffer holds untransformed mesh positions, so the object's placement has to come
    // from the device's world transform.
    const CMatrix4& world = m_Transform.world;
    (void)pRenderer->SetTransform(D3DTS_WORLD, &world);
    (void)pRenderer->SetStreamSource(0, m_pOwnVertexBuffer.get(), sizeof(StaticVertex));
    (void)pRenderer->SetVertexShader(nVertexShader != -1 ? static_cast<DWORD>(nVertexShader)
                                                         : kStaticVertexFormat);
    // With -1 the pixel shader already set stays in force for the draws; shader 0 is set at the
    // end in either case.
    if (nPixelShader != -1) (void)pRenderer->SetPixelShader(static_cast<DWORD>(nPixelShader));
    if (m_pLightMap != nullptr) (void)pRenderer->SetTexture(1, m_pLightMap);
    // A light map occupies stage 1 and pushes the reflective or specular stage up to 2.
    const int nOptionStage = m_pLightMap != nullptr ? 2 : 1;
    int nDrawn = 0;
    UINT nStart = 0;
    const auto& lods = m_pStandardMesh->m_Lods;
    for (std::size_t i = 0; i < lods.size(); ++i) {
        const std::int32_t nFaces = m_pOwnFaceCounts[i];
        // An empty node takes no room in the buffer, so nStart stays put. If the node at
        // m_nLodIndex is empty, the next one with faces is drawn in its place.
        if (nFaces <= 0) continue;
        // Nodes before the wanted one are stepped over by their vertices: with counts 10 and 4 and
        // m_nLodIndex 1, drawing starts at vertex 30.
        if (static_cast<std::int32_t>(i) < m_nLodIndex) {
            nStart += 3 * static_cast<UINT>(nFaces);
            continue;
        }
        const CMeshNode& node = *lods[i];
        CMeshMaterial* pMaterial = node.m_pMaterial.get();
        bool bNodeStage = false;
        // An enabled node material covers all groups, so it is applied once here. A disabled one
        // only holds sub-materials, which the group loop picks and applies.
        if (pMaterial != nullptr && pMaterial->m_bEnabled != 0) {
            pMaterial->Apply(pRenderer, 0);
            bNodeStage = SetOptionStage(pRenderer, *pMaterial, world, nOptionStage);
        }
        std::int32_t nGroupStart = 0;
        for (int g = 0; node.m_pGroupFaceCounts != nullptr && g < node.m_nGroupCount; ++g) {
            // Remembers the material in force for this group, since its alpha flag decides on the
            // second pass below.
            const CMeshMaterial* pUsed =
                pMaterial != nullptr && pMaterial->m_bEnabled != 0 ? pMaterial : nullptr;
            bool bGroupStage = false;
            if (pMaterial != nullptr && pMaterial->m_bEnabled == 0) {
                // Sub-materials are chosen by the group's first face here.
                auto* pSub = const_cast<CMeshMaterial*>(ChooseGroupMaterial(pMaterial, node, g));
                if (pSub != nullptr) {
                    pSub->Apply(pRenderer, 0);
                    bGroupStage = SetOptionStage(pRenderer, *pSub, world, nOptionStage);
                    pUsed = pSub;
                }
            }
            // Limits a group to the faces the node still has: with 10 faces and groups of 6 and 7,
            // the draws cover 6 and 4. A zero or negative count draws nothing and does not advance
            // nGroupStart.
            const std::int32_t nGroupFaces = std::min(node.m_pGroupFaceCounts[g], nFaces - nGroupStart);
            if (nGroupFaces > 0) {
                // Faces become vertices by a factor of 3: nStart 30 and nGroupStart 6 give vertex
                // 48.
                const UINT nFirst = nStart + 3 * static_cast<UINT>(nGroupStart);
                (void)pRenderer->DrawPrimitive(D3DPT_TRIANGLELIST, nFirst, static_cast<UINT>(nGroupFaces));
                // Blended faces are drawn again with the other culling so that both sides show
                // through.
                if (pUsed != nullptr && pUsed->m_nAlphaBlendEnable != 0) {
                    (void)pRenderer->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
                    (void)pRenderer->DrawPrimitive(D3DPT_TRIANGLELIST, nFirst,
                                                   static_cast<UINT>(nGroupFaces));
                }
                nGroupStart += nGroupFaces;
            }
            // Undone before the next group, whose sub-material may set no option stage and would
            // otherwise inherit this one.
            if (bGroupStage) (void)ResetEnvironmentMapStage(pRenderer, nOptionStage);
        }
        if (bNodeStage) (void)ResetEnvironmentMapStage(pRenderer, nOptionStage);
        // The result is the node's full face count; the second pass of blended groups is not added
        // to it. One node is drawn per call, hence the break.
        nDrawn = nFaces;
        break;
    }
    (void)pRenderer->SetPixelShader(0);
    return nDrawn;
}
