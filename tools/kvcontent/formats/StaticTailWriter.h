#pragma once
// Writes the tail that ends every tree and standard mesh file (int32 kind, a 128-byte name, int32
// hull count and the hull records, the box as six floats, int32 helper count and the helper bone
// records, int32 adjacency face count and three int32 neighbours per face), and turns world-axes
// triangles into stored mesh vertices and faces. The ".smf" and ".tmf" writers build on both, so
// the axis and winding convention of stored meshes lives here alone.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/kvcontent/formats/AnimWriter.h"
#include "tools/kvcontent/formats/BrushWriter.h"
#include "tools/kvcontent/formats/MeshWriter.h"

namespace formats {

struct StaticTailDesc {
    std::int32_t kind = 0;  // 0 standard mesh, 1 tree mesh
    std::string name;       // cut to 127 bytes
    std::vector<BrushRecord> hulls;
    Vec3 boxMin{};  // world axes
    Vec3 boxMax{};
    std::vector<BoneRecordDesc> helpers;
    std::vector<std::array<std::int32_t, 3>> adjacency;  // empty: count 0
};

// Appends the tail. With pFieldEnds, the offset after every field (each hull and helper record
// counting as one field) is appended, so tests can cut the tail at each boundary.
void AppendStaticTail(std::vector<std::uint8_t>& out, const StaticTailDesc& tail,
                      std::vector<std::size_t>* pFieldEnds = nullptr);

// A triangle in world axes (y up), its corners counter-clockwise seen from the side it faces.
using WorldTriangle = std::array<Vec3, 3>;

struct StoredTriangles {
    std::vector<MeshVertexDesc> vertices;  // up axis third
    std::vector<MeshFaceDesc> faces;
};

// The stored form of world triangles: positions (x, y, z) stored as (x, z, y), corners that share a
// position share a vertex, and each face wound so that it faces out under cull mode 2 and a
// closed convex set of them builds a collision hull. Normals are the faces' own, stored likewise.
[[nodiscard]] StoredTriangles StoreWorldTriangles(const std::vector<WorldTriangle>& triangles);

// Twelve outward triangles of the box lo..hi in world axes.
[[nodiscard]] std::vector<WorldTriangle> BoxTriangles(const Vec3& lo, const Vec3& hi);

}  // namespace formats
