/*
 * Picks the array that strip indices address and follows its vertex maps down to a geometry
 * vertex. Count and expansion both ask DrawVertexChannel, so they agree on the meaning of an
 * index.
 */
#include "models/mesh/DrawVertexSet.h"

#include <cstring>

#include "models/mesh/MeshGeometry.h"

int DrawVertexChannel(const CMeshGeometry& geometry) {
    if (geometry.m_bChannelPresent[0] == 0) return -1;
    return geometry.m_bChannelPresent[1] != 0 && geometry.m_pSkin == nullptr ? 1 : 0;
}

std::int32_t DrawVertexCount(const CMeshGeometry& geometry) {
    const int c = DrawVertexChannel(geometry);
    return c < 0 ? geometry.m_nVertexCount : geometry.m_Channels[c].m_nCount;
}

bool ExpandDrawVertex(const CMeshGeometry& geometry, std::int32_t nIndex, bool bSkinned, DrawVertex& out) {
    if (nIndex < 0 || nIndex >= DrawVertexCount(geometry)) return false;
    const int c = DrawVertexChannel(geometry);
    std::int32_t uv[2] = {-1, -1};
    std::int32_t nVertex = nIndex;
    // If entry 7 of the channel-1 map is 4 and entry 4 of the channel-0 map is 2, draw vertex 7
    // takes its coordinates from entries 7 and 4 and its position from vertex 2.
    if (c == 1) {
        const UvChannel& channel = geometry.m_Channels[1];
        if (channel.m_pVertexMap == nullptr ||
            channel.m_pVertexMap[nIndex] >= geometry.m_Channels[0].m_nCount)
            return false;
        uv[1] = nIndex;
        uv[0] = channel.m_pVertexMap[nIndex];
    } else if (c == 0) {
        uv[0] = nIndex;
    }
    if (c >= 0) {
        const UvChannel& channel = geometry.m_Channels[0];
        if (channel.m_pVertexMap == nullptr) return false;
        nVertex = channel.m_pVertexMap[uv[0]];
    }
    // Map entries are unsigned, so only the upper bound needs a test.
    if (nVertex >= geometry.m_nVertexCount || geometry.m_pVertices == nullptr) return false;
    DrawVertex vertex;
    vertex.vertex = nVertex;
    const bool bFromSkin = bSkinned && geometry.m_pSkin != nullptr;
    const float* pPosition =
        bFromSkin ? geometry.m_pSkin[nVertex].position : geometry.m_pVertices[nVertex].position;
    const float* pNormal =
        bFromSkin ? geometry.m_pSkin[nVertex].normal : geometry.m_pVertices[nVertex].normal;
    std::memcpy(vertex.position, pPosition, sizeof vertex.position);
    std::memcpy(vertex.normal, pNormal, sizeof vertex.normal);
    for (int k = 0; k < 2; ++k) {
        // A skipped channel keeps the zeros it was constructed with.
        if (uv[k] < 0 || geometry.m_Channels[k].m_pCoordinates == nullptr) continue;
        std::memcpy(vertex.uv[k], geometry.m_Channels[k].m_pCoordinates[uv[k]], sizeof vertex.uv[k]);
    }
    // Written last, so every refusal above leaves the caller's vertex alone.
    out = vertex;
    return true;
}
