#pragma once
// Welding an export's vertices: each vertex joins the first representative (in the order they
// were made) it welds with, or becomes a new one.
#include <cstdint>
#include <vector>

#include "models/mesh/MeshRecords.h"

// Two vertices weld when their positions lie closer than 0.01 and their normals point the same
// way within 0.0001 radians. The dot product is clamped first, so a dot that rounds past 1 still
// counts as equal normals, and opposite normals never match. Vertices with a position that is not
// finite weld with nothing.
[[nodiscard]] bool VerticesWeld(const MeshVertex& a, const MeshVertex& b);

// For the nVertices vertices: newIndex[v] = the representative v joins (its position in
// representatives), representatives = the vertices that found none before them, in order. The
// same as trying every representative in order for every vertex, through a grid of the
// representatives' positions that offers each vertex only those near enough to weld.
void WeldVertices(const MeshVertex* pVertices, std::int32_t nVertices, std::vector<std::uint16_t>& newIndex,
                  std::vector<std::int32_t>& representatives);
