// Standard meshes built from exports: level names, hull objects, face adjacency, and the sky box
// with its own buffer on the recording device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/texture/tests/RecordRenderer.h"
#include "models/ase/AseModel.h"
#include "models/static/StandardMesh.h"
#include "models/static/StandardMeshObject.h"
#include "models/static/StaticObjectRenderer.h"
#include "models/static/tests/EdgeHashAdjacency.h"
#include "tools/kvcontent/formats/StaticMeshWriter.h"

namespace {

// Parses the export text as the reader does from a data file.
bool LoadAse(CAseModel& model, const std::string& text) {
    // The stream reads straight from the string's memory. Mode "r" keeps it from writing there,
    // which is what makes the const_cast acceptable, and the string has to live until fclose.
    FILE* pFile = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    if (pFile == nullptr) return false;
    const int nResult = model.LoadStream(pFile, "test.ase");
    std::fclose(pFile);
    return nResult == 1;
}

// A closed cube of side 4 around c, in the export's axes, its faces wound as the writer's boxes.
formats::AseObjectDesc CubeObject(const std::string& name, const formats::Vec3& c) {
    formats::AseObjectDesc object;
    object.name = name;
    // The box runs 2 to each side of the centre, so a centre x of 40 spans 38 to 42; the box test
    // below counts on these numbers.
    const formats::StoredTriangles stored = formats::StoreWorldTriangles(
        formats::BoxTriangles({c[0] - 2, c[1] - 2, c[2] - 2}, {c[0] + 2, c[1] + 2, c[2] + 2}));
    for (const auto& v : stored.vertices) object.vertices.push_back(v.position);
    for (const auto& f : stored.faces) object.faces.push_back({f.a, f.b, f.c, 0});
    return object;
}

std::vector<std::string> NodeNames(const CStandardMesh& mesh) {
    std::vector<std::string> names;
    // Entries are read without a null check, so a level that no object names must not leave an
    // empty entry behind.
    for (const auto& pNode : mesh.m_Lods) names.push_back(pNode->m_szName);
    return names;
}

TEST(StandardMeshAse, LevelNamesFillTheirEntriesAndOthersAreAppended) {
    struct Row {
        std::vector<std::string> objects;
        std::vector<std::string> expected;
    };
    // The first row skips level 1 and still expects three names in a row: gaps close up. In the
    // third row LOD256_y stays ahead of LOD255_top, so 256 is not taken as a level, while 255 may
    // be. The last row drops both COL objects and keeps the VOL one.
    const Row rows[] = {
        {{"LOD2_wall", "LOD0_wall", "roof"}, {"LOD0_wall", "LOD2_wall", "roof"}},
        // Unnumbered nodes take the next entry; a level fills its own, growing the list.
        {{"wall_LOD1", "LOD1_wall", "LOD_x"}, {"wall_LOD1", "LOD1_wall", "LOD_x"}},
        {{"LOD99999999_x", "LOD256_y", "LOD-1_z", "LOD255_top"},
         {"LOD99999999_x", "LOD256_y", "LOD-1_z", "LOD255_top"}},
        {{"LOD3_far", "LOD99999999_x"}, {"LOD3_far", "LOD99999999_x"}},
        {{"a_COL1", "b_COL2", "VOL0_c"}, {"VOL0_c"}},
    };
    for (const Row& row : rows) {
        formats::AseSceneDesc scene;
        float x = 0;
        for (const std::string& name : row.objects) {
            scene.objects.push_back(CubeObject(name, {x, 0, 0}));
            // Steps of 10 keep cubes of side 4 apart.
            x += 10;
        }
        // A helper without a mesh goes last in each scene: it must add no name to the node list,
        // yet be counted among the helpers.
        formats::AseObjectDesc helper;
        helper.name = "Dummy";
        helper.helper = true;
        helper.hasMesh = false;
        scene.objects.push_back(helper);
        CAseModel model;
        ASSERT_TRUE(LoadAse(model, formats::WriteAse(scene)));
        CStandardMesh mesh;
        ASSERT_EQ(mesh.BuildFromAse(&model, nullptr, nullptr, 0), 1);
        EXPECT_EQ(NodeNames(mesh), row.expected) << row.objects[0];
        EXPECT_EQ(mesh.m_Helpers.size(), 1u);
    }
}

TEST(StandardMeshAse, HullObjectsAreNotDrawnButVolumesAreBoth) {
    formats::AseSceneDesc scene;
    // The level-0 object first: a level fills its entry whatever stood there.
    scene.objects = {CubeObject("block_COL1", {0, 0, 0}), CubeObject("LOD0_body", {40, 0, 0}),
                     CubeObject("zone_VOL0", {20, 0, 0})};
    CAseModel model;
    ASSERT_TRUE(LoadAse(model, formats::WriteAse(scene)));
    CStandardMesh mesh;
    ASSERT_EQ(mesh.BuildFromAse(&model, nullptr, nullptr, 0), 1);
    EXPECT_EQ(NodeNames(mesh), (std::vector<std::string>{"LOD0_body", "zone_VOL0"}));
    // Three objects give two brushes: the hull block, which is not drawn, and the volume, which is
    // also a drawn node. The body gives none.
    ASSERT_EQ(mesh.m_Brushes.size(), 2u);
    EXPECT_EQ(mesh.m_Brushes[0]->m_nKind, -1);
    EXPECT_EQ(mesh.m_Brushes[1]->m_nKind, 1);
    // Box over the drawn nodes only; the segment tree over the first node; adjacency built.
    EXPECT_FLOAT_EQ(mesh.m_Box.min.x, 18.0f);
    // The body reaches 40 + 2 = 42 and the volume starts at 20 - 2 = 18. Had the hull block at 0
    // been counted, the minimum would be -2.
    EXPECT_FLOAT_EQ(mesh.m_Box.max.x, 42.0f);
    ASSERT_TRUE(mesh.m_pObbTree);
    // A cube has 6 sides of 2 triangles. Both drawn nodes together would give 24.
    EXPECT_EQ(mesh.m_pObbTree->GetTriangleCount(), 12);
    ASSERT_TRUE(mesh.m_pAdjacency);
    EXPECT_EQ(mesh.m_pAdjacency->GetFaceCount(), mesh.m_Lods[0]->m_nFaceCount);
}

TEST(StandardMeshAse, FacesSharingAnEdgeAreNeighboursThereOnly) {
    CStandardMesh mesh;
    auto pNode = std::make_unique<CMeshNode>();
    pNode->m_nFaceCount = 3;
    pNode->m_pFaces = new MeshFace[3];
    // Faces 0 and 1 share corners 1 and 2, listed in opposite order, and face 2 shares no corner
    // with either. Edges are numbered a-b, b-c, c-a, and -1 marks an edge without a neighbour.
    pNode->m_pFaces[0].a = 0, pNode->m_pFaces[0].b = 1, pNode->m_pFaces[0].c = 2;
    pNode->m_pFaces[1].a = 2, pNode->m_pFaces[1].b = 1, pNode->m_pFaces[1].c = 3;
    pNode->m_pFaces[2].a = 4, pNode->m_pFaces[2].b = 5, pNode->m_pFaces[2].c = 6;
    mesh.m_Lods.push_back(std::move(pNode));
    ASSERT_EQ(mesh.BuildFaceAdjacency(), 1);
    const auto& n = mesh.m_pAdjacency->m_Neighbours;
    EXPECT_EQ(n[0], (std::array<std::int32_t, 3>{-1, 1, -1}));  // edge (1, 2) is face 0's edge 1
    EXPECT_EQ(n[1], (std::array<std::int32_t, 3>{0, -1, -1}));  // and face 1's edge 0 (2, 1)
    EXPECT_EQ(n[2], (std::array<std::int32_t, 3>{-1, -1, -1}));
    // Without any node there is no face list to build from, which gives -1 and not an empty table.
    CStandardMesh empty;
    EXPECT_EQ(empty.BuildFaceAdjacency(), -1);
}

class SkyBox : public texture_test::RecordRendererTest {};

TEST_F(SkyBox, OwnBufferDrawsTheBlendedGroupTwiceAndSurvivesAReset) {
    CAseModel model;
    ASSERT_TRUE(LoadAse(model, formats::WriteAse(formats::MakeDemoSkyAse())));
    CStandardMesh mesh;
    ASSERT_EQ(mesh.BuildFromAse(&model, &m_renderer, nullptr, 0), 1);
    ASSERT_EQ(mesh.m_Lods.size(), 1u);
    const CMeshNode& node = *mesh.m_Lods[0];
    ASSERT_EQ(node.m_nGroupCount, 2);
    CStandardMeshObject sky(&mesh, &m_renderer);
    const CVector3 up(0, 1, 0), white(1, 1, 1), black(0, 0, 0);
    EXPECT_EQ(sky.CalcLighting(&up, &white, &black, nullptr), 1);
    ASSERT_EQ(sky.CreateBuffers(&m_renderer), 1);
    D3DVERTEXBUFFER_DESC desc{};
    ASSERT_EQ(sky.m_pOwnVertexBuffer->m_pBuffer->GetDesc(&desc), D3D_OK);
    // Corners are not shared between faces: each face takes three vertices of 40 bytes.
    EXPECT_EQ(desc.Size, static_cast<UINT>(node.m_nFaceCount) * 3 * 40);
    // Direct3D restores managed resources after a reset by itself, which is why the second round
    // can draw without a new buffer.
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    EXPECT_EQ(desc.Usage, D3DUSAGE_WRITEONLY);
    // Position, normal and two texture coordinate pairs: 12 + 12 + 2 * 8 = 40 bytes, the stride
    // used in the size above.
    EXPECT_EQ(desc.FVF, 0x212u);
    for (int nRound = 0; nRound < 2; ++nRound) {
        // The log keeps growing over both rounds, so draws are counted from here.
        const std::size_t nBefore = m_pLog->DrawCount();
        ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
        // The result counts each face once, although the band's faces go to the device twice.
        EXPECT_EQ(sky.Render(&m_renderer, -1, -1), node.m_nFaceCount);
        ASSERT_EQ(m_renderer.EndScene(), D3D_OK);
        ASSERT_EQ(m_pLog->DrawCount() - nBefore, 3u) << "the sky once, the blended band twice";
        // Group 1 is the blended band. Both of its draws must cover the whole group, after the
        // opaque sky at nBefore.
        const UINT nBand = static_cast<UINT>(node.m_pGroupFaceCounts[1]);
        EXPECT_EQ(m_pLog->Draw(nBefore + 1).nPrimitives, nBand);
        EXPECT_EQ(m_pLog->Draw(nBefore + 2).nPrimitives, nBand);
        EXPECT_EQ(m_pLog->StateAtDraw(nBefore + 1).state.rs[D3DRS_ALPHABLENDENABLE], 1u);
        EXPECT_EQ(m_pLog->StateAtDraw(nBefore + 2).state.rs[D3DRS_CULLMODE], 2u);
        EXPECT_EQ(m_pLog->StateAtDraw(nBefore).state.rs[D3DRS_ALPHABLENDENABLE], 0u);
        // Direct3D 8 takes a vertex format code in place of a vertex shader handle, so the logged
        // value has to equal the buffer's FVF.
        EXPECT_EQ(m_pLog->ShadersAtDraw(nBefore)[0], 0x212u);
        // A device loss and reset: the managed buffer stays, so the hook's call declines.
        ASSERT_EQ(m_renderer.ResetDevice(), D3D_OK);
        EXPECT_EQ(sky.CreateBuffers(&m_renderer), -1);
    }
    // CreateBuffers was not called for this object, so it has no buffer of its own and must report
    // 0 faces drawn, even though its mesh is complete.
    CStandardMeshObject unbuilt(&mesh, &m_renderer);
    EXPECT_EQ(unbuilt.Render(&m_renderer, -1, -1), 0);
}

}  // namespace

namespace {

// The search and the edge hash give the same table on a grid (used by the adjacency benchmark).
TEST(StandardMeshAse, TheAdjacencySearchAgreesWithAnEdgeHash) {
    // 20 x 20 squares give 800 faces over 441 corners, and no face repeats a corner, which the
    // edge hash requires.
    const std::vector<MeshFace> faces = static_test::GridFaces(20);
    CStandardMesh mesh;
    auto pNode = std::make_unique<CMeshNode>();
    pNode->m_nFaceCount = static_cast<std::int32_t>(faces.size());
    // The node gets its own copy of the faces; the hash below reads the vector, so both builds
    // start from equal input.
    pNode->m_pFaces = new MeshFace[faces.size()];
    std::copy(faces.begin(), faces.end(), pNode->m_pFaces);
    mesh.m_Lods.push_back(std::move(pNode));
    ASSERT_EQ(mesh.BuildFaceAdjacency(), 1);
    const CFaceAdjacency hashed =
        static_test::EdgeHashAdjacency(faces.data(), static_cast<int>(faces.size()));
    // Whole tables are compared, so the two must agree on every edge of every face, including the
    // -1 entries along the border.
    EXPECT_EQ(mesh.m_pAdjacency->m_Neighbours, hashed.m_Neighbours);
    // Inner faces have three neighbours, the corner face one or two.
    EXPECT_EQ(std::count(hashed.m_Neighbours[0].begin(), hashed.m_Neighbours[0].end(), -1), 2);
    // Face 43 is the second face of square 21, at x = 1, z = 1. Its edges meet face 44 in the next
    // square, face 82 in the next row and face 42 across the diagonal. Face 0 has only the
    // diagonal, hence its two -1 entries.
    EXPECT_EQ(std::count(hashed.m_Neighbours[43].begin(), hashed.m_Neighbours[43].end(), -1), 0);
}

}  // namespace
