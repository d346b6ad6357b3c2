// The weld through the grid of representatives against trying every representative in order, on
// the demo exports' objects and on generated vertex clouds where welds chain (a welds with b and b
// with c, but a not with c), normals differ by about the weld angle, cell borders are crossed and
// positions are not finite or very large: any other pick than the first representative shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "models/ase/AseModel.h"
#include "models/ase/tests/DemoExports.h"
#include "models/mesh/VertexWeld.h"
#include "tools/kvcontent/formats/AseWriter.h"

namespace {

// Every representative in order for every vertex: the plain definition.
void ScanWeld(const std::vector<MeshVertex>& vertices, std::vector<std::uint16_t>& newIndex,
              std::vector<std::int32_t>& representatives) {
    newIndex.assign(vertices.size(), 0);
    representatives.clear();
    for (std::size_t d = 0; d < vertices.size(); ++d) {
        std::size_t r = 0;
        while (r < representatives.size() &&
               !VerticesWeld(vertices[static_cast<std::size_t>(representatives[r])], vertices[d]))
            ++r;
        if (r == representatives.size()) representatives.push_back(static_cast<std::int32_t>(d));
        newIndex[d] = static_cast<std::uint16_t>(r);
    }
}

void ExpectSameWeld(const std::vector<MeshVertex>& vertices, const std::string& strWhat) {
    std::vector<std::uint16_t> ourIndex, scanIndex;
    std::vector<std::int32_t> ourRepresentatives, scanRepresentatives;
    WeldVertices(vertices.data(), static_cast<std::int32_t>(vertices.size()), ourIndex, ourRepresentatives);
    ScanWeld(vertices, scanIndex, scanRepresentatives);
    EXPECT_EQ(ourRepresentatives, scanRepresentatives) << strWhat;
    ASSERT_EQ(ourIndex.size(), scanIndex.size()) << strWhat;
    for (std::size_t v = 0; v < ourIndex.size(); ++v)
        ASSERT_EQ(ourIndex[v], scanIndex[v]) << strWhat << ": vertex " << v;
}

MeshVertex Vertex(float x, float y, float z, float nx = 0, float ny = 1, float nz = 0) {
    MeshVertex v;
    v.position[0] = x, v.position[1] = y, v.position[2] = z;
    v.normal[0] = nx, v.normal[1] = ny, v.normal[2] = nz;
    return v;
}

TEST(VertexWeld, TheGridMatchesTheScanOnEveryDemoExport) {
    // The demo mesh exports and the bone chain.
    std::vector<std::pair<std::string, formats::AseSceneDesc>> exports = ase_test::DemoMeshExports();
    exports.insert(exports.begin() + 2, {"bone chain", formats::MakeDemoBoneChainAse()});
    int nObjects = 0;
    for (const auto& [strName, scene] : exports) {
        CAseModel model;
        ASSERT_EQ(ase_test::ParseExport(scene, model), 1) << strName;
        for (const auto& pObject : model.m_Objects) {
            if (pObject->m_nVertexCount <= 0) continue;
            ExpectSameWeld(
                std::vector<MeshVertex>(pObject->m_pVertices, pObject->m_pVertices + pObject->m_nVertexCount),
                strName + " " + pObject->m_szName);
            ++nObjects;
        }
    }
    EXPECT_GT(nObjects, 10);
}

TEST(VertexWeld, TheGridMatchesTheScanOnGeneratedClouds) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    // Points along a line 0.006 apart, shuffled: each welds with its neighbours only.
    std::vector<MeshVertex> chain;
    for (int i = 0; i < 400; ++i)
        chain.push_back(Vertex(0.013f + 0.006f * static_cast<float>(i % 100), -0.02f, 0.0f));
    std::shuffle(chain.begin(), chain.end(), rng);
    // Clusters around cell borders (multiples of 0.02), jittered by up to the weld distance, with
    // normals turned by about the weld angle.
    std::vector<MeshVertex> borders;
    for (int i = 0; i < 3000; ++i) {
        const float fBase = 0.02f * static_cast<float>(i % 7) - 0.06f;
        const float fTurn = 0.0001f * unit(rng);
        borders.push_back(Vertex(fBase + 0.008f * unit(rng), fBase + 0.008f * unit(rng),
                                 -fBase + 0.008f * unit(rng), std::sin(fTurn), std::cos(fTurn), 0.0f));
    }
    // A terrain-like grid exported with every corner repeated for each of its faces, some flipped.
    std::vector<MeshVertex> repeated;
    for (int i = 0; i < 4000; ++i) {
        const float x = static_cast<float>(i % 40) * 0.5f, z = static_cast<float>((i / 40) % 25) * 0.5f;
        repeated.push_back(Vertex(x, 0.0f, z, 0.0f, i % 9 == 0 ? -1.0f : 1.0f, 0.0f));
    }
    // Not finite, very large and negative positions among ordinary ones.
    const float fInf = std::numeric_limits<float>::infinity(), fNan = std::numeric_limits<float>::quiet_NaN();
    std::vector<MeshVertex> odd = {
        Vertex(fNan, 0, 0),   Vertex(0, 0, 0),          Vertex(fNan, 0, 0),
        Vertex(fInf, 0, 0),   Vertex(fInf, 0, 0),       Vertex(-fInf, 1, 1),
        Vertex(3e38f, 0, 0),  Vertex(3e38f, 0, 0),      Vertex(-3e38f, 0, 0.005f),
        Vertex(-3e38f, 0, 0), Vertex(1e12f, -1e12f, 0), Vertex(1e12f, -1e12f, 0.001f),
        Vertex(0, 0, 0.004f), Vertex(-0.004f, 0, 0)};
    ExpectSameWeld(chain, "a shuffled chain");
    ExpectSameWeld(borders, "clusters on cell borders");
    ExpectSameWeld(repeated, "repeated grid corners");
    ExpectSameWeld(odd, "odd positions");
    ExpectSameWeld({}, "no vertices");
}

}  // namespace
