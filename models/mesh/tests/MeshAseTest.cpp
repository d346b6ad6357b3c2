// Nodes built from exports: welding, channel splitting, the draw vertex set, and strips that draw
// exactly the faces of their material group.
#include <kv/crt/Rand.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "models/ase/AseModel.h"
#include "models/mesh/DrawPrimitiveGroup.h"
#include "models/mesh/DrawVertexSet.h"
#include "models/mesh/MeshNode.h"
#include "tools/kvcontent/formats/AseWriter.h"

namespace {

// An export object made by hand: nv vertices, faces as given, optional channels.
struct ObjectMaker {
    AseGeomObject object;

    // Each face gives three corner indices and a material id. The object is a single material
    // group whatever those ids are: the one group entry counts all the faces.
    ObjectMaker(const std::vector<MeshVertex>& vertices, const std::vector<std::array<int, 4>>& faces) {
        object.m_nVertexCount = static_cast<std::int32_t>(vertices.size());
        object.m_pVertices = new MeshVertex[vertices.size()];
        std::copy(vertices.begin(), vertices.end(), object.m_pVertices);
        object.m_nFaceCount = static_cast<std::int32_t>(faces.size());
        object.m_pFaces = new MeshFace[faces.size()];
        object.m_pFaceNormals = new float[faces.size()][3]();
        for (std::size_t f = 0; f < faces.size(); ++f) {
            object.m_pFaces[f].a = static_cast<std::uint16_t>(faces[f][0]);
            object.m_pFaces[f].b = static_cast<std::uint16_t>(faces[f][1]);
            object.m_pFaces[f].c = static_cast<std::uint16_t>(faces[f][2]);
            object.m_pFaces[f].materialId = faces[f][3];
        }
        object.m_nGroupCount = 1;
        object.m_pGroupFaceCounts = new std::int32_t[1]{object.m_nFaceCount};
    }
    // corners holds one triple of indices into uvs for each face, in face order, so it needs as
    // many triples as the object has faces. Corner k of face f lands at 3 * f + k.
    void Channel(int c, const std::vector<std::array<float, 2>>& uvs,
                 const std::vector<std::array<int, 3>>& corners) {
        UvChannel& channel = object.m_Channels[c];
        object.m_bChannelPresent[c] = 1;
        channel.m_nCount = static_cast<std::int32_t>(uvs.size());
        channel.m_pCoordinates = new float[uvs.size()][3];
        for (std::size_t i = 0; i < uvs.size(); ++i) {
            channel.m_pCoordinates[i][0] = uvs[i][0];
            channel.m_pCoordinates[i][1] = uvs[i][1];
            channel.m_pCoordinates[i][2] = 0.0f;
        }
        channel.m_pFaceCorners = new std::uint16_t[3 * corners.size()];
        for (std::size_t f = 0; f < corners.size(); ++f)
            for (int k = 0; k < 3; ++k)
                channel.m_pFaceCorners[3 * f + k] = static_cast<std::uint16_t>(corners[f][k]);
    }
    // Gives each vertex one influence on the same bone. m_nKind stays 0 (rigid) and the bone index
    // -1, so the bone is known by name only. An influence owns its name, hence a fresh copy for
    // each.
    void Skin() {
        object.m_nSkinCount = object.m_nVertexCount;
        object.m_pSkin = new SkinVertex[static_cast<std::size_t>(object.m_nVertexCount)];
        for (int v = 0; v < object.m_nVertexCount; ++v) {
            object.m_pSkin[v].m_nInfluenceCount = 1;
            object.m_pSkin[v].m_pInfluences = new SkinInfluence[1];
            object.m_pSkin[v].m_pInfluences[0].m_szBoneName = DuplicateName("Bone");
            object.m_pSkin[v].m_pInfluences[0].m_fWeight = 1.0f;
        }
    }
};

MeshVertex Vertex(float x, float y, float z, float nx = 0.0f, float ny = 0.0f, float nz = 1.0f) {
    MeshVertex v;
    v.position[0] = x;
    v.position[1] = y;
    v.position[2] = z;
    v.normal[0] = nx;
    v.normal[1] = ny;
    v.normal[2] = nz;
    return v;
}

// A normal whose dot product with itself rounds above 1 in float arithmetic: a unit vector
// lengthened by a few units in the last place.
std::array<float, 3> NormalWithDotAboveOne() {
    // 0.6 and 0.8 make a unit vector, and nextafter lengthens y by one representable step at a
    // time until the float sum of squares passes 1. The 64 steps bound the loop; the check after
    // it reports a search that ended without success.
    std::array<float, 3> n = {0.6f, 0.8f, 0.0f};
    for (int i = 0; i < 64 && n[0] * n[0] + n[1] * n[1] + n[2] * n[2] <= 1.0f; ++i)
        n[1] = std::nextafter(n[1], 1.0f);
    EXPECT_GT(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0f);
    return n;
}

TEST(MeshFromAse, WeldingTable) {
    const std::array<float, 3> n = NormalWithDotAboveOne();
    const float fTurn = 0.001f;  // radians, more than the weld's 0.0001 and resolved in float
    const float fSmallTurn = 0.00002f;
    // The rows sit on both sides of each limit. A distance of 0.009 squares to 0.000081, below
    // 0.0001, and 0.011 to 0.000121, above it. A turn of 0.00002 has a cosine that rounds to 1, so
    // the angle comes out as 0. The dot above 1 needs the clamp in VerticesWeld: without it acos
    // gives NaN, which is not below the limit, and equal normals would stay apart.
    struct Row {
        const char* name;
        MeshVertex second;  // the first is at the origin with normal n (or +z)
        bool bUseN;
        bool bMerges;
    } rows[] = {
        {"identical", Vertex(0, 0, 0), false, true},
        {"normals 0.001 rad apart", Vertex(0, 0, 0, std::sin(fTurn), 0, std::cos(fTurn)), false, false},
        {"normals 0.00002 rad apart", Vertex(0, 0, 0, std::sin(fSmallTurn), 0, std::cos(fSmallTurn)), false,
         true},
        {"dot rounds above 1", Vertex(0, 0, 0, n[0], n[1], n[2]), true, true},
        {"opposite normals", Vertex(0, 0, 0, 0, 0, -1), false, false},
        {"opposite normals, dot rounds below -1", Vertex(0, 0, 0, -n[0], -n[1], -n[2]), true, false},
        {"positions 0.009 apart", Vertex(0.009f, 0, 0), false, true},
        {"positions 0.011 apart", Vertex(0, 0.011f, 0), false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const MeshVertex first = row.bUseN ? Vertex(0, 0, 0, n[0], n[1], n[2]) : Vertex(0, 0, 0);
        // Vertices 2 and 3 lie far away and only complete the faces. Face 1 starts at the tested
        // vertex: joined, it is renumbered to 0 and three vertices remain; kept apart, it stays 1
        // of four.
        ObjectMaker maker({first, row.second, Vertex(5, 0, 0), Vertex(0, 5, 0)},
                          {{0, 2, 3, 0}, {1, 3, 2, 0}});
        CMeshGeometry geometry;
        ASSERT_TRUE(geometry.FromAse(&maker.object));
        EXPECT_EQ(geometry.m_nVertexCount, row.bMerges ? 3 : 4);
        EXPECT_EQ(geometry.m_pFaces[1].a, row.bMerges ? 0 : 1);
        // The representative keeps its own bytes.
        EXPECT_EQ(0, std::memcmp(&geometry.m_pVertices[0], &first, sizeof first));
    }
}

TEST(MeshFromAse, WeldJoinsTheFirstRepresentativeInOrder) {
    // Vertex 2 is within reach of both 0 and 1, which stay apart from each other.
    ObjectMaker maker({Vertex(0, 0, 0), Vertex(0.012f, 0, 0), Vertex(0.006f, 0, 0), Vertex(0, 5, 0)},
                      {{0, 1, 3, 0}, {2, 1, 3, 0}});
    // Vertices 0 and 1 are 0.012 apart (square 0.000144, above the 0.0001 limit) and vertex 2 is
    // 0.006 from both, so it must take the earlier one, 0. Vertex 3 then becomes representative 2,
    // which turns face 1 from 2, 1, 3 into 0, 1, 2.
    CMeshGeometry geometry;
    ASSERT_TRUE(geometry.FromAse(&maker.object));
    EXPECT_EQ(geometry.m_nVertexCount, 3);
    EXPECT_EQ(geometry.m_pFaces[1].a, 0);
    EXPECT_EQ(geometry.m_pFaces[1].b, 1);
    EXPECT_EQ(geometry.m_pFaces[1].c, 2);
}

TEST(MeshFromAse, UvVerticesSplitByMaterialAndChannelOneSplitsChannelZero) {
    // Two faces over the same four vertices and the same coordinates.
    const std::vector<MeshVertex> vertices = {Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(0, 1, 0),
                                              Vertex(1, 1, 0)};
    const std::vector<std::array<float, 2>> uvs = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    // The two faces have six corners over four UV vertices, with 1 and 2 used by both. With one
    // material the four stay; with two, 1 and 2 are needed once for each material, which makes
    // six.
    for (int nSecondId : {0, 1}) {
        SCOPED_TRACE(nSecondId);
        ObjectMaker maker(vertices, {{0, 1, 2, 0}, {2, 1, 3, nSecondId}});
        maker.Channel(0, uvs, {{0, 1, 2}, {2, 1, 3}});
        CMeshGeometry geometry;
        ASSERT_TRUE(geometry.FromAse(&maker.object));
        // Shared corners 1 and 2 are split when the materials differ.
        EXPECT_EQ(geometry.m_Channels[0].m_nCount, nSecondId == 0 ? 4 : 6);
    }
    {  // Coordinates within 0.0001 are one UV vertex; w is not compared.
        ObjectMaker maker(vertices, {{0, 1, 2, 0}, {2, 1, 3, 0}});
        // Entry 4 differs from entry 1 by 0.00005 in u, and face 1 uses it in place of 1. Joining
        // them leaves four of the five, although their w differs by 7.
        maker.Channel(0, {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {1.00005f, 0}}, {{0, 1, 2}, {2, 4, 3}});
        maker.object.m_Channels[0].m_pCoordinates[4][2] = 7.0f;
        CMeshGeometry geometry;
        ASSERT_TRUE(geometry.FromAse(&maker.object));
        EXPECT_EQ(geometry.m_Channels[0].m_nCount, 4);
    }
    // A skin decides which channel the draw indices refer to: channel 1 with its five entries when
    // unskinned, channel 0 with four when skinned.
    for (bool bSkinned : {false, true}) {
        SCOPED_TRACE(bSkinned ? "skinned" : "unskinned");
        ObjectMaker maker(vertices, {{0, 1, 2, 0}, {2, 1, 3, 0}});
        maker.Channel(0, uvs, {{0, 1, 2}, {2, 1, 3}});
        // Channel 1 gives the shared corner 1 two different coordinates.
        maker.Channel(1, {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0.5f, 0.5f}}, {{0, 1, 2}, {2, 4, 3}});
        if (bSkinned) maker.Skin();
        CMeshGeometry geometry;
        ASSERT_TRUE(geometry.FromAse(&maker.object));
        EXPECT_EQ(geometry.m_Channels[0].m_nCount, 4);
        EXPECT_EQ(geometry.m_Channels[1].m_nCount, 5);
        EXPECT_EQ(DrawVertexChannel(geometry), bSkinned ? 0 : 1);
        const std::int32_t nDraw = bSkinned ? 4 : 5;
        ASSERT_NE(geometry.m_pDrawGroups, nullptr);
        const DrawBatch& batch = geometry.m_pDrawGroups[0].m_pBatches[0];
        EXPECT_EQ(batch.m_nVertexCount, nDraw);
        // Marks the draw vertices the primitives use. With the range check, which also guards the
        // write into used, this shows that each of the nDraw vertices is drawn and no index lies
        // outside them.
        std::vector<bool> used(static_cast<std::size_t>(nDraw), false);
        for (int p = 0; p < batch.m_nPrimitiveCount; ++p)
            for (std::uint32_t i = 0; i < batch.m_pPrimitives[p].indexCount; ++i) {
                ASSERT_LT(batch.m_pPrimitives[p].indices[i], nDraw);
                used[batch.m_pPrimitives[p].indices[i]] = true;
            }
        EXPECT_TRUE(std::all_of(used.begin(), used.end(), [](bool b) { return b; }));
        // The second face's middle corner expands through channel 0 to geometry vertex 1.
        DrawVertex v;
        if (!bSkinned) {
            // Entry 4 is 3 * 1 + 1. Its u is 0.5 in channel 1, while channel 0 still gives the 1.0
            // of UV vertex 1, so one draw vertex carries both.
            ASSERT_TRUE(ExpandDrawVertex(geometry, geometry.m_Channels[1].m_pFaceCorners[4], false, v));
            EXPECT_EQ(v.vertex, 1);
            EXPECT_EQ(v.uv[1][0], 0.5f);
            EXPECT_EQ(v.uv[0][0], 1.0f);
        }
        EXPECT_FALSE(ExpandDrawVertex(geometry, nDraw, false, v));
    }
}

TEST(MeshFromAse, NodesWithoutParentOrFacesAndBadObjects) {
    // With one vertex and no faces the build succeeds and keeps the vertex, and the empty parent
    // name becomes "NULL". No export material is passed, so the node gets a default, disabled one.
    ObjectMaker maker({Vertex(0, 0, 0)}, {});
    std::strcpy(maker.object.m_szName, "Bone Root");
    CMeshNode node;
    ASSERT_TRUE(node.FromAse(&maker.object, nullptr, 0));
    EXPECT_STREQ(node.m_szName, "Bone Root");
    EXPECT_STREQ(node.m_szParentName, "NULL");
    ASSERT_NE(node.m_pMaterial, nullptr);
    EXPECT_EQ(node.m_pMaterial->m_bEnabled, 0);
    EXPECT_EQ(node.m_nVertexCount, 1);
    // Without faces there is nothing to weld or strip, and nothing changes.
    EXPECT_FALSE(node.FinishFromAse());
    EXPECT_FALSE(node.BuildDrawGroups(0));
    EXPECT_EQ(node.m_nVertexCount, 1);
    EXPECT_EQ(node.m_pDrawGroups, nullptr);

    std::strcpy(maker.object.m_szParentName, "Bone Hip");
    ASSERT_TRUE(node.FromAse(&maker.object, nullptr, 0));
    EXPECT_STREQ(node.m_szParentName, "Bone Hip");
    EXPECT_FALSE(node.FromAse(nullptr, nullptr, 0));
    EXPECT_STREQ(node.m_szName, "Bone Root");

    ObjectMaker bad({Vertex(0, 0, 0), Vertex(1, 0, 0)}, {{0, 1, 2, 0}});  // corner 2 past the vertices
    EXPECT_FALSE(node.FromAse(&bad.object, nullptr, 0));
    // The bad object has no parent name, so a node replaced by it would read "NULL" here.
    EXPECT_STREQ(node.m_szParentName, "Bone Hip");
}

// A corner as the decoded draw and the faces compare it: position and channel-0 coordinates.
using Corner = std::array<float, 5>;
using CornerTriangle = std::array<Corner, 3>;

// Triangles that differ only in their starting corner become equal: with a smallest, (b, c, a)
// turns into (a, b, c), while the reversed (a, c, b) stays different. A triangle drawn with the
// wrong winding therefore fails the comparison.
CornerTriangle Canonical(CornerTriangle t) {  // rotated so the smallest corner leads; winding kept
    const int nFirst = static_cast<int>(std::min_element(t.begin(), t.end()) - t.begin());
    std::rotate(t.begin(), t.begin() + nFirst, t.end());
    return t;
}

Corner DrawCorner(const CMeshGeometry& geometry, std::uint16_t nIndex) {
    DrawVertex v;
    EXPECT_TRUE(ExpandDrawVertex(geometry, nIndex, false, v)) << nIndex;
    return {v.position[0], v.position[1], v.position[2], v.uv[0][0], v.uv[0][1]};
}

// The triangles a batch draws: lists by threes, strips with alternating winding, fans around the
// first index; triangles that repeat an index draw nothing and are left out.
std::vector<CornerTriangle> DecodeBatch(const CMeshGeometry& geometry, const DrawBatch& batch) {
    std::vector<CornerTriangle> out;
    for (int p = 0; p < batch.m_nPrimitiveCount; ++p) {
        const PrimitiveGroup& group = batch.m_pPrimitives[p];
        D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
        // The call also sets type, which decides how the indices are read. For 0 1 2 3, a strip
        // gives (0, 1, 2) and (2, 1, 3), the odd triangle swapping its first two corners to keep
        // the winding, and a fan gives (0, 1, 2) and (0, 2, 3).
        const UINT nCount = PrimitiveGroupDrawCount(group, type);
        for (UINT t = 0; t < nCount; ++t) {
            std::array<std::uint16_t, 3> i{};
            const std::uint16_t* x = group.indices;
            if (type == D3DPT_TRIANGLELIST)
                i = {x[3 * t], x[3 * t + 1], x[3 * t + 2]};
            else if (type == D3DPT_TRIANGLESTRIP)
                i = t % 2 == 0 ? std::array<std::uint16_t, 3>{x[t], x[t + 1], x[t + 2]}
                               : std::array<std::uint16_t, 3>{x[t + 1], x[t], x[t + 2]};
            else
                i = {x[0], x[t + 1], x[t + 2]};
            // Repeated indices let a strip move on without drawing: 0 1 2 2 3 yields (2, 1, 2) and
            // (2, 2, 3) after its first triangle, and neither covers any area.
            if (i[0] == i[1] || i[1] == i[2] || i[0] == i[2]) continue;
            out.push_back(Canonical(
                {DrawCorner(geometry, i[0]), DrawCorner(geometry, i[1]), DrawCorner(geometry, i[2])}));
        }
    }
    // Sorted because the drawing order is free; duplicates are kept, so a triangle drawn twice
    // still shows.
    std::sort(out.begin(), out.end());
    return out;
}

// Every group of the node built from the object draws exactly its non-degenerate faces.
void ExpectGroupsDrawTheirFaces(const AseGeomObject& object) {
    CMeshGeometry geometry;
    ASSERT_TRUE(geometry.FromAse(&object));
    if (object.m_nFaceCount == 0) return;
    ASSERT_NE(geometry.m_pDrawGroups, nullptr);
    // At 0 the draw indices refer to the corners of channel 0, below 0 to the faces' own vertex
    // indices. The same choice decides which faces count as degenerate and are not expected.
    const int nSource = DrawVertexChannel(geometry);
    ASSERT_LE(nSource, 0);  // exports carry one channel
    // Groups take consecutive runs of faces: with counts 2 and 3, group 0 has faces 0 and 1, and
    // group 1 has faces 2 to 4.
    int nFirst = 0;
    for (int g = 0; g < geometry.m_nGroupCount; ++g) {
        std::vector<CornerTriangle> expected;
        for (int f = nFirst; f < nFirst + geometry.m_pGroupFaceCounts[g]; ++f) {
            const MeshFace& face = geometry.m_pFaces[f];
            std::array<std::uint16_t, 3> drawn = {face.a, face.b, face.c};
            if (nSource == 0)
                for (int k = 0; k < 3; ++k) drawn[k] = geometry.m_Channels[0].m_pFaceCorners[3 * f + k];
            if (drawn[0] == drawn[1] || drawn[1] == drawn[2] || drawn[0] == drawn[2]) continue;
            CornerTriangle t;
            // Expected corners come from the object, not from the geometry under test, so wrong
            // welding shows up too. Face f must be the same face in both, and the match is exact:
            // vertices that weld without being equal could fail it.
            const MeshFace& original = object.m_pFaces[f];
            const std::uint16_t corners[3] = {original.a, original.b, original.c};
            for (int k = 0; k < 3; ++k) {
                const float* p = object.m_pVertices[corners[k]].position;
                float u = 0.0f, v = 0.0f;
                if (object.m_bChannelPresent[0] != 0) {
                    const float* uv =
                        object.m_Channels[0].m_pCoordinates[object.m_Channels[0].m_pFaceCorners[3 * f + k]];
                    u = uv[0];
                    v = uv[1];
                }
                t[static_cast<std::size_t>(k)] = {p[0], p[1], p[2], u, v};
            }
            expected.push_back(Canonical(t));
        }
        std::sort(expected.begin(), expected.end());
        nFirst += geometry.m_pGroupFaceCounts[g];
        const DrawGroup& group = geometry.m_pDrawGroups[g];
        ASSERT_EQ(group.m_nBatchCount, 1);
        EXPECT_EQ(group.m_pBatches[0].m_nVertexCount, DrawVertexCount(geometry));
        EXPECT_EQ(DecodeBatch(geometry, group.m_pBatches[0]), expected) << "group " << g;
    }
}

void LoadExport(const std::string& text, CAseModel& model) {
    // fmemopen takes a writable buffer, so the constant text is copied first; the copy must
    // outlive the stream, which is closed before it goes.
    std::string bytes = text;
    FILE* pFile = fmemopen(bytes.data(), bytes.size(), "r");
    EXPECT_NE(pFile, nullptr);
    EXPECT_EQ(model.LoadStream(pFile, "test.ase"), 1);
    std::fclose(pFile);
}

formats::AseSceneDesc RandomScene() {
    formats::AseSceneDesc scene;
    scene.materials = {
        {"Multi",
         "",
         "",
         "",
         {{"A", "a.dds", "", "", {}}, {"B AB", "b.dds", "", "", {}}, {"C", "c.dds", "", "", {}}}}};
    formats::AseObjectDesc object;
    object.name = "random";
    object.materialRef = 0;
    // Gives a grid of 3 to 8 vertices a side with heights 0, 1 or 2. Vertices are at least 1
    // apart, so none weld and positions can be compared exactly. The cast to unsigned keeps the
    // remainder from being negative.
    const int nSide = 3 + static_cast<int>(static_cast<unsigned>(kv_rand()) % 6);
    for (int y = 0; y < nSide; ++y)
        for (int x = 0; x < nSide; ++x)
            object.vertices.push_back({static_cast<float>(x), static_cast<float>(y),
                                       static_cast<float>(static_cast<unsigned>(kv_rand()) % 3)});
    for (int u = 0; u < 4; ++u) object.textureVertices.push_back({0.25f * static_cast<float>(u), 0.5f, 0.0f});
    const int nFaces = 1 + static_cast<int>(static_cast<unsigned>(kv_rand()) % 60);
    const auto nVertices = static_cast<unsigned>(object.vertices.size());
    for (int f = 0; f < nFaces; ++f) {
        const int a = static_cast<int>(static_cast<unsigned>(kv_rand()) % nVertices);
        // Mostly proper triangles, sometimes one that repeats a corner.
        const int b = static_cast<unsigned>(kv_rand()) % 10 == 0
                          ? a
                          : static_cast<int>(static_cast<unsigned>(kv_rand()) % nVertices);
        const int c = static_cast<int>(static_cast<unsigned>(kv_rand()) % nVertices);
        object.faces.push_back({a, b, c, static_cast<int>(static_cast<unsigned>(kv_rand()) % 3)});
        // Braced initialisers are evaluated left to right, so the three draws happen in a fixed
        // order and a seed leads to the same scene.
        object.textureFaces.push_back({static_cast<int>(static_cast<unsigned>(kv_rand()) % 4),
                                       static_cast<int>(static_cast<unsigned>(kv_rand()) % 4),
                                       static_cast<int>(static_cast<unsigned>(kv_rand()) % 4)});
    }
    scene.objects = {object};
    return scene;
}

TEST(MeshFromAse, StripsDrawExactlyTheGroupsFaces) {
    for (const formats::AseSceneDesc& scene :
         {formats::MakeDemoBoxAse(), formats::MakeDemoBoneChainAse(), formats::MakeDemoAnimNodeAse()}) {
        CAseModel model;
        LoadExport(formats::WriteAse(scene), model);
        for (const auto& object : model.m_Objects) {
            SCOPED_TRACE(object->m_szName);
            ExpectGroupsDrawTheirFaces(*object);
        }
    }
    // A fixed seed repeats the same 200 scenes. They share one number sequence, so scene i is only
    // reached by generating the ones before it.
    kv_srand(25);
    for (int i = 0; i < 200; ++i) {
        SCOPED_TRACE(i);
        CAseModel model;
        LoadExport(formats::WriteAse(RandomScene()), model);
        ASSERT_EQ(model.m_Objects.size(), 1u);
        ExpectGroupsDrawTheirFaces(*model.m_Objects[0]);
    }
}

TEST(MeshFromAse, PrimitiveGroupsDrawByTheirType) {
    std::uint16_t indices[7] = {0, 1, 2, 3, 4, 5, 6};
    // Lists draw count / 3 triangles, so 7 indices give 2 with one left over; strips and fans draw
    // count - 2, so a strip of 7 gives 5. A strip of 2, an empty list and the types 7 and -1 draw
    // nothing.
    struct Row {
        std::int32_t type;
        std::uint32_t count;
        D3DPRIMITIVETYPE d3dType;
        UINT primitives;
    } rows[] = {
        {PT_LIST, 6, D3DPT_TRIANGLELIST, 2},   {PT_LIST, 7, D3DPT_TRIANGLELIST, 2},
        {PT_STRIP, 7, D3DPT_TRIANGLESTRIP, 5}, {PT_FAN, 5, D3DPT_TRIANGLEFAN, 3},
        {PT_STRIP, 3, D3DPT_TRIANGLESTRIP, 1}, {PT_STRIP, 2, D3DPT_POINTLIST, 0},
        {PT_LIST, 0, D3DPT_POINTLIST, 0},      {7, 6, D3DPT_POINTLIST, 0},
        {-1, 6, D3DPT_POINTLIST, 0},
    };
    for (const Row& row : rows) {
        PrimitiveGroup group;
        group.type = row.type;
        group.indexCount = row.count;
        group.indices = indices;
        // Rows that draw nothing expect this starting value back.
        D3DPRIMITIVETYPE type = D3DPT_POINTLIST;
        EXPECT_EQ(PrimitiveGroupDrawCount(group, type), row.primitives) << row.type << " " << row.count;
        EXPECT_EQ(type, row.d3dType);
        group.indices = nullptr;  // the array is the test's
    }
}

}  // namespace
