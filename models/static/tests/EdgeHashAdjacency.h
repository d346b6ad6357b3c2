#pragma once
// A second way to the face-adjacency table, by an edge hash instead of a search of every face:
// the test that both agree and the benchmark that compares their speed share it.
#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "models/mesh/MeshRecords.h"
#include "models/static/FaceAdjacency.h"

namespace static_test {

// For each face and edge the lowest other face that holds both of the edge's corners, as the
// search finds it (faces whose corners repeat are not handled).
inline CFaceAdjacency EdgeHashAdjacency(const MeshFace* pFaces, int nFaces) {
    CFaceAdjacency table(nFaces);
    std::unordered_map<std::uint32_t, std::vector<std::int32_t>> faces;
    faces.reserve(static_cast<std::size_t>(nFaces) * 2);
    auto key = [](std::uint16_t a, std::uint16_t b) {
        return static_cast<std::uint32_t>(std::min(a, b)) << 16 | std::max(a, b);
    };
    for (int f = 0; f < nFaces; ++f) {
        const MeshFace& face = pFaces[f];
        for (std::uint32_t k : {key(face.a, face.b), key(face.b, face.c), key(face.c, face.a)}) {
            std::vector<std::int32_t>& list = faces[k];
            if (list.empty() || list.back() != f) list.push_back(f);  // ascending, each face once
        }
    }
    for (int f = 0; f < nFaces; ++f) {
        const MeshFace& face = pFaces[f];
        const std::uint32_t keys[3] = {key(face.a, face.b), key(face.b, face.c), key(face.c, face.a)};
        for (int e = 0; e < 3; ++e)
            for (std::int32_t k : faces[keys[e]])
                if (k != f) {
                    table.m_Neighbours[static_cast<std::size_t>(f)][static_cast<std::size_t>(e)] = k;
                    break;
                }
    }
    return table;
}

// A grid of nQuads x nQuads squares, two faces each, over (nQuads + 1)^2 shared corners.
inline std::vector<MeshFace> GridFaces(int nQuads) {
    std::vector<MeshFace> faces;
    auto v = [nQuads](int x, int z) { return static_cast<std::uint16_t>(z * (nQuads + 1) + x); };
    for (int z = 0; z < nQuads; ++z)
        for (int x = 0; x < nQuads; ++x) {
            MeshFace a, b;
            a.a = v(x, z), a.b = v(x + 1, z), a.c = v(x, z + 1);
            b.a = v(x + 1, z), b.b = v(x + 1, z + 1), b.c = v(x, z + 1);
            faces.push_back(a);
            faces.push_back(b);
        }
    return faces;
}

}  // namespace static_test
