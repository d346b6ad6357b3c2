#pragma once
// The face-adjacency table by searching every other face for each edge, lowest face first: the
// plain definition the indexed build must reproduce face by face.
#include <cstdint>

#include "models/mesh/MeshRecords.h"
#include "models/static/FaceAdjacency.h"

namespace static_test {

inline CFaceAdjacency AllPairsAdjacency(const MeshFace* pFaces, int nFaces) {
    CFaceAdjacency table(nFaces);
    for (int i = 0; i < nFaces; ++i) {
        const MeshFace& face = pFaces[i];
        const std::uint16_t edges[3][2] = {{face.a, face.b}, {face.b, face.c}, {face.c, face.a}};
        for (int e = 0; e < 3; ++e) {
            std::int32_t& nEntry =
                table.m_Neighbours[static_cast<std::size_t>(i)][static_cast<std::size_t>(e)];
            for (int k = 0; k < nFaces; ++k) {
                if (k == i) continue;
                const MeshFace& other = pFaces[k];
                auto holds = [&other](std::uint16_t v) {
                    return other.a == v || other.b == v || other.c == v;
                };
                if (holds(edges[e][0]) && holds(edges[e][1])) {
                    nEntry = k;
                    break;
                }
            }
        }
    }
    return table;
}

}  // namespace static_test
