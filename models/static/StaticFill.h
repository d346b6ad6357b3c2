#pragma once
// What tree and standard mesh objects share when they are lit and baked into the renderer's
// shared buffers: a node's counts, the per-vertex colours of the lighting step, and the expansion
// of a node's draw vertex set into world-space static vertices with its draw items and indices.
// Loading thread.
#include <cstdint>

#include "engine/math/Matrix4.h"
#include "engine/math/Vector3.h"

class CMeshGeometry;
class CMeshMaterial;
class CMeshNode;
class CStaticObject;
class CStaticObjectRenderer;
struct StaticVertex;

// The number of vertices a node takes in the shared buffer: its channel-1 UV-vertex count when
// channel 1 is present, else its channel-0 count, else its vertex count.
[[nodiscard]] std::int32_t StaticNodeVertexCount(const CMeshGeometry& geometry);
// The sum of the index counts of every primitive group of every batch of every draw group.
[[nodiscard]] std::int64_t StaticNodeIndexCount(const CMeshGeometry& geometry);

// The light direction in the mesh's own (world) axes: vDirection turned by the transpose of the
// object's world matrix and normalised (kept as is below length 1e-6).
[[nodiscard]] CVector3 ObjectSpaceLight(const CMatrix4& world, const CVector3& vDirection);
// Writes into the spare bytes of every vertex of the node the packed colour
// 0xFF000000 | R << 16 | G << 8 | B, each channel ambient + max(0, n . L) x diffuse kept within 0..1
// and times 255 truncated.
void LightStaticNode(CMeshGeometry& geometry, const CVector3& vLight, const CVector3& vAmbient,
                     const CVector3& vDiffuse);

// The material a draw group is baked with: the node's enabled material, or the sub-material the
// group's last face names. Null for none.
[[nodiscard]] const CMeshMaterial* StaticGroupMaterial(const CMeshNode& node, int nGroup);

// Where one node list's baking stands.
struct StaticFillCursor {
    StaticVertex* pVertices = nullptr;   // next vertex to write
    std::uint16_t* pIndices = nullptr;   // next index to write
    std::int32_t nIndexPosition = 0;     // position of pIndices in the shared index buffer
    std::int32_t nListVertexOffset = 0;  // vertices of the list's earlier nodes, added to indices
};

// Expands the node's draw vertex set by world into static vertices, registers one draw item per
// batch of each draw group (start index, nBaseVertex, nListVertexCount, nKind, pObject) and writes
// the batch's indices plus the list offset; the item's box, centre and radius cover the world
// positions its indices use. Advances the cursor past what it wrote.
void FillStaticNode(const CMeshNode& node, const CMatrix4& world, CStaticObjectRenderer* pRenderer,
                    std::int32_t nBaseVertex, std::int32_t nListVertexCount, int nKind,
                    CStaticObject* pObject, StaticFillCursor& cursor);

// A colour given in 0..1 per channel as the bytes of a texture factor with the given alpha, each
// channel x 255 and kept within 0..255, so a bright light setting never wraps into a dark one.
[[nodiscard]] std::uint32_t PackTextureFactor(float fAlpha255, const CVector3& colour);
