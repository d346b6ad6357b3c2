// The indexed face-adjacency build against the search of every face, face by face: on every mesh
// of the demo content and on generated meshes where many faces share an edge, corners repeat and
// indices reach the top of their range, so any other pick than the lowest other face shows.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "models/ase/AseModel.h"
#include "models/ase/tests/DemoExports.h"
#include "models/static/FaceAdjacency.h"
#include "models/static/StandardMesh.h"
#include "models/static/tests/AllPairsAdjacency.h"
#include "models/static/tests/EdgeHashAdjacency.h"
#include "tools/kvcontent/formats/StaticMeshWriter.h"

namespace {

// The first face that differs, with both entries, or empty when the tables agree.
std::string FirstDifference(const CFaceAdjacency& ours, const CFaceAdjacency& reference) {
    if (ours.GetFaceCount() != reference.GetFaceCount())
        return "face counts " + std::to_string(ours.GetFaceCount()) + " and " +
               std::to_string(reference.GetFaceCount());
    for (std::size_t f = 0; f < ours.m_Neighbours.size(); ++f)
        for (std::size_t e = 0; e < 3; ++e)
            if (ours.m_Neighbours[f][e] != reference.m_Neighbours[f][e])
                return "face " + std::to_string(f) + " edge " + std::to_string(e) + ": " +
                       std::to_string(ours.m_Neighbours[f][e]) + " where the search finds " +
                       std::to_string(reference.m_Neighbours[f][e]);
    return {};
}

// Compares the mesh's own table (its first node) and the table of every node with the search.
void ExpectSameAsSearch(CStandardMesh& mesh, const std::string& strName) {
    ASSERT_FALSE(mesh.m_Lods.empty()) << strName;
    ASSERT_EQ(mesh.BuildFaceAdjacency(), 1) << strName;
    const CMeshNode& first = *mesh.m_Lods.front();
    EXPECT_EQ(FirstDifference(*mesh.m_pAdjacency,
                              static_test::AllPairsAdjacency(first.m_pFaces, first.m_nFaceCount)),
              "")
        << strName;
    for (const auto& pNode : mesh.m_Lods)
        EXPECT_EQ(FirstDifference(BuildFaceAdjacencyTable(pNode->m_pFaces, pNode->m_nFaceCount),
                                  static_test::AllPairsAdjacency(pNode->m_pFaces, pNode->m_nFaceCount)),
                  "")
            << strName << " node " << pNode->m_szName;
}

TEST(FaceAdjacency, TheIndexMatchesTheSearchOnEveryDemoMesh) {
    std::vector<std::pair<std::string, formats::SmfDesc>> smfs = {
        {"crate", formats::MakeDemoCrateSmf()},
        {"pane", formats::MakeDemoPaneSmf()},
        {"ladder", formats::MakeDemoLadderSmf()},
        {"bomb", formats::MakeDemoBombSmf()},
        {"armobox", formats::MakeDemoSupplyBoxSmf("armobox")},
        {"flag pole", formats::MakeDemoFlagPoleSmf()},
        {"cable pole", formats::MakeDemoCablePoleSmf()},
        {"wall", formats::MakeDemoWallSmf()},
        {"step", formats::MakeDemoStepSmf()},
        {"ramp", formats::MakeDemoRampSmf("ramp", 30.0f)},
    };
    for (const auto& [strName, smf] : smfs) {
        std::string bytes = formats::WriteSmf(smf);
        FILE* pFile = fmemopen(bytes.data(), bytes.size(), "rb");
        ASSERT_NE(pFile, nullptr);
        CStandardMesh mesh;
        const int nLoaded = mesh.Load(pFile, nullptr, nullptr, 0);
        std::fclose(pFile);
        ASSERT_EQ(nLoaded, 1) << strName;
        ExpectSameAsSearch(mesh, strName);
    }
    for (const auto& [strName, scene] : ase_test::DemoMeshExports()) {
        CAseModel model;
        ASSERT_EQ(ase_test::ParseExport(scene, model), 1) << strName;
        CStandardMesh mesh;
        ASSERT_EQ(mesh.BuildFromAse(&model, nullptr, nullptr, 0), 1) << strName;
        if (mesh.m_Lods.empty()) continue;  // faceless or hull-only exports give no table
        ExpectSameAsSearch(mesh, strName);
    }
}

// nFaces faces over nVertices vertices numbered from nBase, drawn from the seed; about one face in
// nRepeatEvery repeats a corner (0: none does).
std::vector<MeshFace> RandomFaces(int nFaces, int nVertices, int nBase, int nRepeatEvery, unsigned nSeed) {
    std::mt19937 rng(nSeed);
    std::uniform_int_distribution<int> vertex(0, nVertices - 1);
    std::uniform_int_distribution<int> pick(0, nRepeatEvery > 0 ? nRepeatEvery - 1 : 0);
    std::vector<MeshFace> faces(static_cast<std::size_t>(nFaces));
    for (MeshFace& face : faces) {
        face.a = static_cast<std::uint16_t>(nBase + vertex(rng));
        face.b = static_cast<std::uint16_t>(nBase + vertex(rng));
        face.c = static_cast<std::uint16_t>(nBase + vertex(rng));
        if (nRepeatEvery > 0 && pick(rng) == 0) {
            const int nHow = vertex(rng) % 4;  // b = a, c = b, a = c, or all three one vertex
            if (nHow == 0) face.b = face.a;
            if (nHow == 1) face.c = face.b;
            if (nHow == 2) face.a = face.c;
            if (nHow == 3) face.b = face.c = face.a;
        } else if (nRepeatEvery == 0) {
            while (face.b == face.a) face.b = static_cast<std::uint16_t>(nBase + vertex(rng));
            while (face.c == face.a || face.c == face.b)
                face.c = static_cast<std::uint16_t>(nBase + vertex(rng));
        }
    }
    return faces;
}

TEST(FaceAdjacency, TheIndexMatchesTheSearchOnGeneratedMeshes) {
    struct Row {
        const char* szWhat;
        std::vector<MeshFace> faces;
    };
    std::vector<MeshFace> doubled = static_test::GridFaces(12);
    const std::size_t nSingle = doubled.size();
    for (std::size_t i = 0; i < nSingle; ++i) doubled.push_back(doubled[nSingle - 1 - i]);  // each face twice
    const Row rows[] = {
        {"a 40 x 40 grid", static_test::GridFaces(40)},
        {"a grid whose faces all come twice, the copies in reverse order", doubled},
        // Eight vertices under 600 faces: every edge lies on dozens of faces.
        {"600 faces over 8 vertices", RandomFaces(600, 8, 0, 0, 1)},
        {"2,000 faces over 300 vertices", RandomFaces(2000, 300, 0, 0, 2)},
        {"1,500 faces at the top of the index range", RandomFaces(1500, 40, 65536 - 40, 0, 3)},
        {"1,000 faces over 12 vertices, one in five repeating a corner", RandomFaces(1000, 12, 0, 5, 4)},
        {"1,000 faces over 500 vertices, one in three repeating a corner",
         RandomFaces(1000, 500, 65000, 3, 5)},
        {"one face", RandomFaces(1, 3, 0, 0, 6)},
        {"one face of one vertex", {MeshFace{}}},
    };
    for (const Row& row : rows) {
        const int nFaces = static_cast<int>(row.faces.size());
        EXPECT_EQ(FirstDifference(BuildFaceAdjacencyTable(row.faces.data(), nFaces),
                                  static_test::AllPairsAdjacency(row.faces.data(), nFaces)),
                  "")
            << row.szWhat;
    }
    const MeshFace face;
    EXPECT_EQ(BuildFaceAdjacencyTable(nullptr, 5).GetFaceCount(), 0);
    EXPECT_EQ(BuildFaceAdjacencyTable(&face, 0).GetFaceCount(), 0);
}

}  // namespace
