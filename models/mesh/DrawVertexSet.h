#pragma once
// The draw vertex set of a geometry block: the vertices its strip indices address, and the
// expansion of one of them into position, normal and the coordinates of both channels. Every
// owner that fills vertex buffers from a node goes through these.
#include <cstdint>

class CMeshGeometry;

// Which array the strips index: 1 the channel-1 UV vertices (channel 1 present on an unskinned
// block), 0 the channel-0 UV vertices, -1 the geometry vertices (no channel 0).
[[nodiscard]] int DrawVertexChannel(const CMeshGeometry& geometry);
// The number of draw vertices: that channel's UV-vertex count, or the vertex count.
[[nodiscard]] std::int32_t DrawVertexCount(const CMeshGeometry& geometry);

struct DrawVertex {
    float position[3] = {0.0f, 0.0f, 0.0f};
    float normal[3] = {0.0f, 0.0f, 0.0f};
    float uv[2][3] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};  // per channel; zero when absent
    std::int32_t vertex = -1;                                   // the geometry vertex
};

// Expands draw vertex nIndex through the vertex maps: a channel-1 UV vertex to its channel-0 UV
// vertex, that one to its geometry vertex. bSkinned takes position and normal from the skin
// vertex (after software skinning) when the block has one. False, leaving out untouched, when the
// index or a map entry leaves its array or a needed map is missing.
[[nodiscard]] bool ExpandDrawVertex(const CMeshGeometry& geometry, std::int32_t nIndex, bool bSkinned,
                                    DrawVertex& out);
