/*
 * Turns a mesh node into data the static renderer can draw. The two count functions size the
 * shared buffers, and FillStaticNode then writes exactly that many vertices and indices, so both
 * sides must keep walking the same channels and batches. It moves vertices into world space, asks
 * the renderer for a draw item per batch and gives that item its bounds. The cursor carries the
 * write positions from one node of a list to the next. Lighting is separate: ObjectSpaceLight
 * prepares the direction and LightStaticNode stores a colour in each mesh vertex.
 */
#include "models/static/StaticFill.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "models/mesh/DrawVertexSet.h"
#include "models/mesh/MeshNode.h"
#include "models/static/StaticObjectRenderer.h"

namespace {

// Stored positions and normals keep the up axis third; the world is y-up.
CVector3 WorldAxes(const float v[3]) {
    // For example (1, 2, 3) becomes (1, 3, 2).
    return {v[0], v[2], v[1]};
}

std::uint32_t Channel255(float f) {
    // Clamped before the cast, because converting a negative or too large float to an unsigned
    // integer is undefined.
    const float fClamped = std::clamp(f, 0.0f, 255.0f);
    return static_cast<std::uint32_t>(fClamped);
}

}  // namespace

std::int32_t StaticNodeVertexCount(const CMeshGeometry& geometry) {
    // A texture channel may split one mesh vertex into several draw vertices, so the channel's
    // count takes precedence over the plain vertex count.
    if (geometry.m_bChannelPresent[1] != 0) return geometry.m_Channels[1].m_nCount;
    if (geometry.m_bChannelPresent[0] != 0) return geometry.m_Channels[0].m_nCount;
    return geometry.m_nVertexCount;
}

std::int64_t StaticNodeIndexCount(const CMeshGeometry& geometry) {
    std::int64_t nCount = 0;
    if (geometry.m_pDrawGroups == nullptr) return 0;
    for (int g = 0; g < geometry.m_nGroupCount; ++g) {
        const DrawGroup& group = geometry.m_pDrawGroups[g];
        for (int b = 0; b < group.m_nBatchCount; ++b) {
            const DrawBatch& batch = group.m_pBatches[b];
            for (int p = 0; p < batch.m_nPrimitiveCount; ++p) nCount += batch.m_pPrimitives[p].indexCount;
        }
    }
    return nCount;
}

CVector3 ObjectSpaceLight(const CMatrix4& world, const CVector3& vDirection) {
    // For a world matrix that only rotates and moves, the transposed rotation is its inverse,
    // which takes a world direction back into mesh axes.
    CMatrix4 transposed = world;
    transposed.Transpose();
    return transposed.TransformNormal(vDirection).Normalize();
}

void LightStaticNode(CMeshGeometry& geometry, const CVector3& vLight, const CVector3& vAmbient,
                     const CVector3& vDiffuse) {
    if (geometry.m_pVertices == nullptr) return;
    for (std::int32_t i = 0; i < geometry.m_nVertexCount; ++i) {
        MeshVertex& vertex = geometry.m_pVertices[i];
        // The normal is brought into the same axis order as vLight first. A surface facing away
        // gets 0 and is left with ambient light alone.
        const float t = std::max(0.0f, WorldAxes(vertex.normal).Dot(vLight));
        auto channel = [t](float fAmbient, float fDiffuse) {
            // Kept within 0..1 on both sides: a negative ambient must not wrap either.
            const float c = std::clamp(fAmbient + std::max(0.0f, t * fDiffuse), 0.0f, 1.0f);
            // With ambient 0.25, diffuse 0.5 and t 0.5 the channel is 0.5, and 127.5 is cut to
            // 127.
            return static_cast<std::uint32_t>(c * 255.0f);
        };
        const std::uint32_t nColour = 0xFF000000u | channel(vAmbient.x, vDiffuse.x) << 16 |
                                      channel(vAmbient.y, vDiffuse.y) << 8 | channel(vAmbient.z, vDiffuse.z);
        // Copying the bytes avoids assuming that the spare field is aligned or typed as an
        // integer.
        std::memcpy(vertex.extra, &nColour, sizeof nColour);
    }
}

const CMeshMaterial* StaticGroupMaterial(const CMeshNode& node, int nGroup) {
    const CMeshMaterial* pMaterial = node.m_pMaterial.get();
    if (pMaterial == nullptr) return nullptr;
    if (pMaterial->m_bEnabled != 0) return pMaterial;
    if (nGroup < 0 || nGroup >= node.m_nGroupCount || node.m_pGroupFaceCounts == nullptr ||
        node.m_pFaces == nullptr)
        return nullptr;
    // nEnd becomes the face index just past the group. With group counts 4 and 3, group 1 ends at
    // 7, so face 6 names the material.
    long long nEnd = 0;
    for (int g = 0; g <= nGroup; ++g) nEnd += node.m_pGroupFaceCounts[g];
    // An empty group has no last face of its own, and a sum beyond the node's faces would read
    // past the array; both give no material.
    if (node.m_pGroupFaceCounts[nGroup] <= 0 || nEnd > node.m_nFaceCount) return nullptr;
    return ChooseSubMaterial(pMaterial, node.m_pFaces[nEnd - 1].materialId);
}

void FillStaticNode(const CMeshNode& node, const CMatrix4& world, CStaticObjectRenderer* pRenderer,
                    std::int32_t nBaseVertex, std::int32_t nListVertexCount, int nKind,
                    CStaticObject* pObject, StaticFillCursor& cursor) {
    const std::int32_t nVertices = StaticNodeVertexCount(node);
    // Keeps the world positions for the bounds below, so the vertex buffer is never read back.
    std::vector<CVector3> positions(static_cast<std::size_t>(std::max(nVertices, 0)));
    StaticVertex scratch{};  // an absent channel keeps what the record held before
    for (std::int32_t k = 0; k < nVertices; ++k) {
        DrawVertex expanded;
        // When expansion fails, the previous vertex is written again. The slot must still be
        // filled, since the indices refer to draw vertices by position k.
        if (ExpandDrawVertex(node, k, false, expanded)) {
            const CVector4 p = world.Transform(WorldAxes(expanded.position));
            const CVector3 n = world.TransformNormal(WorldAxes(expanded.normal)).Normalize();
            scratch.x = p.x;
            scratch.y = p.y;
            scratch.z = p.z;
            scratch.nx = n.x;
            scratch.ny = n.y;
            scratch.nz = n.z;
            if (node.m_bChannelPresent[0] != 0) {
                scratch.u0 = expanded.uv[0][0];
                scratch.v0 = expanded.uv[0][1];
            }
            if (node.m_bChannelPresent[1] != 0) {
                scratch.u1 = expanded.uv[1][0];
                scratch.v1 = expanded.uv[1][1];
            }
        }
        positions[static_cast<std::size_t>(k)] = CVector3(scratch.x, scratch.y, scratch.z);
        cursor.pVertices[k] = scratch;
    }
    cursor.pVertices += std::max(nVertices, 0);
    for (int g = 0; node.m_pDrawGroups != nullptr && g < node.m_nGroupCount; ++g) {
        const CMeshMaterial* pMaterial = StaticGroupMaterial(node, g);
        const DrawGroup& group = node.m_pDrawGroups[g];
        for (int b = 0; b < group.m_nBatchCount; ++b) {
            const DrawBatch& batch = group.m_pBatches[b];
            // Requested before the batch's indices are written, while nIndexPosition still marks
            // the first of them.
            CStaticDrawItem* pItem = pRenderer->GetBatch(pMaterial, &batch, cursor.nIndexPosition,
                                                         nBaseVertex, nListVertexCount, nKind, pObject);
            // The box starts inside out so that the first position sets both ends. If a batch uses
            // no valid index it stays that way, and the centre and radius come out as 0.
            CVector3 vMin(1000000.0f, 1000000.0f, 1000000.0f);
            CVector3 vMax(-1000000.0f, -1000000.0f, -1000000.0f);
            for (int p = 0; p < batch.m_nPrimitiveCount; ++p) {
                const PrimitiveGroup& primitives = batch.m_pPrimitives[p];
                for (std::uint32_t i = 0; i < primitives.indexCount; ++i) {
                    // Index 5 in a node that follows 100 vertices of the same list is written as
                    // 105.
                    const std::uint16_t nIndex = primitives.indices[i];
                    *cursor.pIndices++ = static_cast<std::uint16_t>(nIndex + cursor.nListVertexOffset);
                    // The index has been written already and counts towards the batch; it is only
                    // left out of the bounds, where it would read past positions.
                    if (nIndex >= positions.size()) continue;  // the readers refuse these
                    const CVector3& v = positions[nIndex];
                    vMin = CVector3(std::min(vMin.x, v.x), std::min(vMin.y, v.y), std::min(vMin.z, v.z));
                    vMax = CVector3(std::max(vMax.x, v.x), std::max(vMax.y, v.y), std::max(vMax.z, v.z));
                }
                cursor.nIndexPosition += static_cast<std::int32_t>(primitives.indexCount);
            }
            const float fMin[3] = {vMin.x, vMin.y, vMin.z};
            const float fMax[3] = {vMax.x, vMax.y, vMax.z};
            // Half the longest box edge becomes the radius: a box of 4 by 2 by 6 gives 3.
            float fLargest = 0.0f;
            for (int a = 0; a < 3; ++a) {
                pItem->m_fMinimum[a] = fMin[a];
                pItem->m_fMaximum[a] = fMax[a];
                pItem->m_fCentre[a] = (fMin[a] + fMax[a]) / 2;
                fLargest = std::max(fLargest, fMax[a] - fMin[a]);
            }
            pItem->m_fRadius = fLargest / 2;
        }
    }
    // Raised only after all batches are written, because this node's own indices need the offset
    // of the nodes before it.
    cursor.nListVertexOffset += std::max(nVertices, 0);
}

// Alpha arrives already scaled to 255 while the colours arrive as 0..1. Alpha 128 with colour (1,
// 0.5, 2) packs to 0x80FF7FFF.
std::uint32_t PackTextureFactor(float fAlpha255, const CVector3& colour) {
    return Channel255(fAlpha255) << 24 | Channel255(colour.x * 255.0f) << 16 |
           Channel255(colour.y * 255.0f) << 8 | Channel255(colour.z * 255.0f);
}
