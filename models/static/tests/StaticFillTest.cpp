// Baking placed tree and standard objects into the shared buffers, and their lighting.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "models/anim/tests/RecordStream.h"
#include "models/mesh/DrawVertexSet.h"
#include "models/static/StandardMesh.h"
#include "models/static/StandardMeshObject.h"
#include "models/static/StaticFill.h"
#include "models/static/StaticObjectRenderer.h"
#include "models/static/TreeMesh.h"
#include "models/static/TreeMeshObject.h"
#include "tools/kvcontent/formats/StaticMeshWriter.h"

namespace {

using anim_test::CRecordStream;

// Parses written file bytes into any mesh type whose Load takes these four arguments. The ASSERT
// leaves only this helper: after a failed load the test is marked failed, but the caller runs on
// with whatever the mesh then holds.
template <class Mesh>
void LoadInto(Mesh& mesh, const std::string& bytes) {
    CRecordStream stream(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    ASSERT_EQ(mesh.Load(stream.File(), nullptr, nullptr, 0), 1);
}

// p x M with the matrix elements written out, apart from the code under test.
CVector3 ByHand(const CMatrix4& M, float x, float y, float z, bool bPoint) {
    // Vectors are rows here, so the translation sits in row 3. With w = 1 a point picks it up;
    // with w = 0 a direction is turned but not moved.
    const float w = bPoint ? 1.0f : 0.0f;
    return {x * M.m[0][0] + y * M.m[1][0] + z * M.m[2][0] + w * M.m[3][0],
            x * M.m[0][1] + y * M.m[1][1] + z * M.m[2][1] + w * M.m[3][1],
            x * M.m[0][2] + y * M.m[1][2] + z * M.m[2][2] + w * M.m[3][2]};
}

// Stands in for the shared vertex and index buffers. Both vectors must have their full size before
// a raw pointer into them is taken, because a later growth could move the storage.
struct Buffers {
    std::vector<StaticVertex> vertices;
    std::vector<std::uint16_t> indices;
};

TEST(StaticFill, TwoTurnedCratesGetWorldVerticesAndUnitNormals) {
    CStandardMesh mesh;
    LoadInto(mesh, formats::WriteSmf(formats::MakeDemoCrateSmf()));
    // Both objects point at one mesh and differ only in their transforms, so a difference between
    // their baked vertices can come only from placement.
    CStandardMeshObject a(&mesh), b(&mesh);
    a.m_Transform.SetRotation(0, 30, 0);
    a.m_Transform.SetPosition(100, 0, 50);
    b.m_Transform.SetRotation(0, -75, 0);
    b.m_Transform.SetPosition(-40, 5, 0);
    int nVa = 0, nIa = 0, nVb = 0, nIb = 0;
    ASSERT_EQ(a.GetGeometrySize(&nVa, &nIa), 1);
    ASSERT_EQ(b.GetGeometrySize(&nVb, &nIb), 1);
    ASSERT_EQ(nVa, 36);  // three corners of their own per face
    ASSERT_EQ(nIa, 36);
    // Room for both crates: 36 + 36 = 72 vertices and as many indices.
    Buffers out{std::vector<StaticVertex>(static_cast<std::size_t>(nVa + nVb)),
                std::vector<std::uint16_t>(static_cast<std::size_t>(nIa + nIb))};
    CStaticObjectRenderer renderer;
    StaticVertex* pV = out.vertices.data();
    std::uint16_t* pI = out.indices.data();
    // FillBuffers takes the start positions as numbers and moves pV and pI on past what it wrote.
    // The second call therefore passes a's counts as its positions and the same, already advanced,
    // pointers.
    ASSERT_EQ(a.FillBuffers(0, pV, 0, pI, &renderer, 0), 1);
    ASSERT_EQ(b.FillBuffers(nVa, pV, nIa, pI, &renderer, 1), 1);
    EXPECT_EQ(pV, out.vertices.data() + nVa + nVb);
    EXPECT_EQ(pI, out.indices.data() + nIa + nIb);
    EXPECT_EQ(b.m_nBaseVertex, nVa);
    EXPECT_EQ(b.m_nStartIndex, nIa);
    const CMeshNode& node = *mesh.m_Lods[0];
    for (const CStandardMeshObject* pObject : {&a, &b}) {
        for (int k = 0; k < nVa; ++k) {
            // The expected vertex is expanded from the mesh node again for each k, so the check
            // needs no saved copy of the mesh's data.
            DrawVertex d;
            ASSERT_TRUE(ExpandDrawVertex(node, k, false, d));
            // The node's second and third components trade places before the transform: its
            // position[2] is the world's y and its position[1] the world's z. The normal below is
            // swapped the same way.
            const CVector3 p =
                ByHand(pObject->m_Transform.world, d.position[0], d.position[2], d.position[1], true);
            const CVector3 n =
                ByHand(pObject->m_Transform.world, d.normal[0], d.normal[2], d.normal[1], false).Normalize();
            // m_nBaseVertex counts from the start of the whole buffer, so b's vertex k lies at 36
            // + k.
            const StaticVertex& v = out.vertices[static_cast<std::size_t>(pObject->m_nBaseVertex + k)];
            EXPECT_NEAR(v.x, p.x, 1e-3f);
            EXPECT_NEAR(v.y, p.y, 1e-3f);
            EXPECT_NEAR(v.z, p.z, 1e-3f);
            // Length is checked apart from direction. Together with the nx and nz checks it also
            // fixes the size of ny.
            EXPECT_NEAR(std::sqrt(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz), 1.0f, 1e-5f);
            EXPECT_NEAR(v.nx, n.x, 1e-5f);
            EXPECT_NEAR(v.nz, n.z, 1e-5f);
            // Texture coordinates are not touched by placement, so they must match exactly and not
            // just nearly.
            EXPECT_EQ(v.u0, d.uv[0][0]);
            EXPECT_EQ(v.v0, d.uv[0][1]);
        }
    }
    // Guards against both objects having been baked with the same transform.
    EXPECT_NE(out.vertices[0].x, out.vertices[static_cast<std::size_t>(nVa)].x);
    // Standard indices go in unchanged; the item adds the base vertex when drawing.
    EXPECT_EQ(std::memcmp(out.indices.data(), out.indices.data() + nIa, static_cast<std::size_t>(nIa) * 2),
              0);
}

// Every item's box is exactly the box of the world positions its indices use.
void ExpectItemBounds(const CStaticObjectRenderer& renderer, const Buffers& out) {
    for (const auto& pBatch : renderer.m_Batches)
        for (const auto& pItem : pBatch->m_Items) {
            // The limits start inverted, so the first vertex replaces both. An item that uses no
            // indices would keep them and fail the comparisons below.
            float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
            // An item's primitives lie one after another in the index buffer, so a running start
            // is enough to find each one's range.
            int nStart = pItem->m_nStartIndex;
            for (int p = 0; p < pItem->m_pBatch->m_nPrimitiveCount; ++p) {
                const int nCount = static_cast<int>(pItem->m_pBatch->m_pPrimitives[p].indexCount);
                for (int i = nStart; i < nStart + nCount; ++i) {
                    // Stored indices are relative to the item's base vertex. Index 5 in an item
                    // based at 36 means vertex 41 of the buffer.
                    const StaticVertex& v = out.vertices[static_cast<std::size_t>(
                        pItem->m_nBaseVertex + out.indices[static_cast<std::size_t>(i)])];
                    const float c[3] = {v.x, v.y, v.z};
                    for (int a = 0; a < 3; ++a) {
                        lo[a] = std::min(lo[a], c[a]);
                        hi[a] = std::max(hi[a], c[a]);
                    }
                }
                nStart += nCount;
            }
            // The radius is half the longest side, not half the diagonal: a box of 4 x 10 x 6 has
            // radius 5.
            float fLargest = 0;
            for (int a = 0; a < 3; ++a) {
                EXPECT_FLOAT_EQ(pItem->m_fMinimum[a], lo[a]);
                EXPECT_FLOAT_EQ(pItem->m_fMaximum[a], hi[a]);
                EXPECT_FLOAT_EQ(pItem->m_fCentre[a], (lo[a] + hi[a]) / 2);
                fLargest = std::max(fLargest, hi[a] - lo[a]);
            }
            EXPECT_FLOAT_EQ(pItem->m_fRadius, fLargest / 2);
        }
}

// The loader's order: sizes, then standard objects, then trees, each at the running positions.
TEST(StaticFill, ALevelFillsStandardObjectsThenTreesWithListOffsets) {
    CStandardMesh crate;
    LoadInto(crate, formats::WriteSmf(formats::MakeDemoCrateSmf()));
    CTreeMesh pine;
    LoadInto(pine, formats::WriteTmf(formats::MakeDemoPineTmf()));
    CStandardMeshObject box(&crate);
    box.m_Transform.SetPosition(10, 0, 10);
    CTreeMeshObject tree(&pine);
    tree.m_Transform.SetRotation(0, 45, 0);
    tree.m_Transform.SetPosition(-20, 0, 30);
    // The sizes have to be asked for first, since the buffers are allocated from their sums and
    // the tree's start is the crate's size.
    int nV = 0, nI = 0, nTreeV = 0, nTreeI = 0;
    ASSERT_EQ(box.GetGeometrySize(&nV, &nI), 1);
    ASSERT_EQ(tree.GetGeometrySize(&nTreeV, &nTreeI), 1);
    EXPECT_EQ(tree.m_nSolidVertexCount, 24);  // 8 faces, 3 corners each
    EXPECT_EQ(tree.m_nPassVertexCount, 24);   // two crowns of 4 faces
    EXPECT_EQ(nTreeV, 48);
    EXPECT_EQ(nTreeI, 48);
    Buffers out{std::vector<StaticVertex>(static_cast<std::size_t>(nV + nTreeV)),
                std::vector<std::uint16_t>(static_cast<std::size_t>(nI + nTreeI))};
    CStaticObjectRenderer renderer;
    StaticVertex* pV = out.vertices.data();
    std::uint16_t* pI = out.indices.data();
    ASSERT_EQ(box.FillBuffers(0, pV, 0, pI, &renderer, 0), 1);
    ASSERT_EQ(tree.FillBuffers(nV, pV, nI, pI, &renderer), 1);
    EXPECT_EQ(tree.m_nSolidBaseVertex, nV);
    EXPECT_EQ(tree.m_nSolidStartIndex, nI);
    // The tree writes its solid list first and its pass-through list right behind it. With 36
    // crate vertices the solid part starts at 36 and the pass-through part at 60.
    EXPECT_EQ(tree.m_nPassBaseVertex, nV + 24);
    EXPECT_EQ(tree.m_nPassStartIndex, nI + 24);
    // The second crown's indices start after the first crown's 12 vertices.
    const std::uint16_t* pSecondCrown = out.indices.data() + nI + 24 + 12;
    // The indices count from the start of the pass-through list, not from the crown's own first
    // vertex. The second crown's 12 corners are therefore 12 to 23, and both crowns can share one
    // base vertex.
    EXPECT_EQ(*std::min_element(pSecondCrown, pSecondCrown + 12), 12);
    EXPECT_EQ(*std::max_element(pSecondCrown, pSecondCrown + 12), 23);
    // Items: standard ones (kind 0) filed before the tree's (kind 1), bounds exact.
    std::vector<int> kinds;
    for (const auto& pBatch : renderer.m_Batches)
        for (const auto& pItem : pBatch->m_Items) {
            kinds.push_back(pItem->m_nKind);
            // An item's vertex count covers the whole list it draws from, not its own share: both
            // crate items say 36, and each crown says 24 although it uses 12.
            EXPECT_EQ(pItem->m_nVertexCount, pItem->m_nKind == 0 ? nV : 24);
        }
    // Standard objects fill the front of the buffers, trees what follows.
    for (const auto& pBatch : renderer.m_Batches)
        for (const auto& pItem : pBatch->m_Items) {
            if (pItem->m_nKind == 0) {
                EXPECT_LT(pItem->m_nStartIndex, nI);
                EXPECT_EQ(pItem->m_nBaseVertex, 0);
            } else {
                EXPECT_GE(pItem->m_nStartIndex, nI);
                EXPECT_GE(pItem->m_nBaseVertex, nV);
            }
        }
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), 0), 2);  // the crate's two material groups
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), 1), 3);  // trunk and two crowns
    // The bounds come from world positions, so they can be checked only once both objects have
    // been written.
    ExpectItemBounds(renderer, out);
}

TEST(StaticFill, AMeshWithoutNodesSizesNothingAndWritesNothing) {
    CStandardMesh emptyStandard;
    CTreeMesh emptyTree;
    CStandardMeshObject standard(&emptyStandard);
    CTreeMeshObject tree(&emptyTree);
    // 77 and 88 are marker values that tell "set to zero" from "left alone". The standard object
    // succeeds and writes zeros; the tree returns 0 and leaves both outputs as they were.
    int nV = 77, nI = 88;
    EXPECT_EQ(standard.GetGeometrySize(&nV, &nI), 1);
    EXPECT_EQ(nV, 0);
    EXPECT_EQ(nI, 0);
    nV = 77;
    nI = 88;
    EXPECT_EQ(tree.GetGeometrySize(&nV, &nI), 0);
    EXPECT_EQ(nV, 77);
    EXPECT_EQ(nI, 88);
    // One vertex and one index with known contents, so that a stray write or a moved pointer shows
    // up in the checks below.
    StaticVertex vertex{};
    vertex.x = 5;
    std::uint16_t index = 9;
    StaticVertex* pV = &vertex;
    std::uint16_t* pI = &index;
    CStaticObjectRenderer renderer;
    EXPECT_EQ(standard.FillBuffers(0, pV, 0, pI, &renderer, 0), -1);
    EXPECT_EQ(tree.FillBuffers(0, pV, 0, pI, &renderer), -1);
    EXPECT_EQ(pV, &vertex);
    EXPECT_EQ(pI, &index);
    EXPECT_EQ(vertex.x, 5.0f);
    EXPECT_EQ(index, 9);
    EXPECT_TRUE(renderer.m_Batches.empty());
    EXPECT_EQ(standard.CreateBuffers(nullptr), -1);
}

TEST(StaticFill, ANodeTakesItsChannelOneCountThenChannelZeroThenItsVertices) {
    struct Row {
        bool bChannel0, bChannel1;
        std::size_t nPad0, nPad1;
        std::int32_t nExpected;
    };
    // The counts differ on purpose, so the result tells which source was used: 12 from channel 1,
    // else 10 from channel 0, else the quad's own 4 vertices.
    const Row rows[] = {{true, true, 10, 12, 12}, {true, false, 10, 0, 10}, {false, false, 0, 0, 4}};
    for (const Row& row : rows) {
        formats::MeshNodeDesc desc;
        desc.name = "n";
        desc.geometry = formats::MakeQuadBlock(row.bChannel0, row.bChannel1, false);
        // Only the coordinate list grows. The vertices stay at four, which lets the channel count
        // and the vertex count disagree.
        if (row.bChannel0) desc.geometry.channels[0]->coordinates.resize(row.nPad0, {0.5f, 0.5f, 0});
        if (row.bChannel1) desc.geometry.channels[1]->coordinates.resize(row.nPad1, {0.5f, 0.5f, 0});
        ASSERT_TRUE(formats::MakeDrawGroups(desc.geometry, true));
        std::vector<std::uint8_t> bytes;
        // The node is written and read back because the count is taken from a loaded CMeshNode,
        // not from the description.
        formats::AppendMeshNode(bytes, desc);
        CRecordStream stream(bytes);
        CMeshNode node;
        ASSERT_TRUE(node.Read(stream.File()));
        EXPECT_EQ(StaticNodeVertexCount(node), row.nExpected);
    }
}

TEST(StaticLighting, ColoursAreLitInMeshAxesClampedAndTheLastObjectWins) {
    CStandardMesh mesh;
    LoadInto(mesh, formats::WriteSmf(formats::MakeDemoCrateSmf()));
    CStandardMeshObject a(&mesh), b(&mesh);
    b.m_Transform.SetRotation(0, 0, 180);  // upside down: the light now reaches the bottom
    const CVector3 down(0, -1, 0), ambient(0.25f, 0.5f, 0.75f), diffuse(1.0f, 1.0f, 2.0f);
    const CMeshNode& node = *mesh.m_Lods[0];
    // Finds the first vertex whose up component, normal[2] in the node's own axes, matches, and
    // returns the colour held in the first four bytes of its extra data. The 0 for "not found"
    // cannot pass for a result, since the expected colours all have alpha FF.
    auto colourOfFace = [&node](float fNormalY) {
        for (int i = 0; i < node.m_nVertexCount; ++i)
            if (std::fabs(node.m_pVertices[i].normal[2] - fNormalY) < 1e-4f) {
                std::uint32_t c = 0;
                std::memcpy(&c, node.m_pVertices[i].extra, 4);
                return c;
            }
        return 0u;
    };
    // The light shines down (its direction), so faces turned up (normal +y) against it get none
    // of it: n . L = -1. Faces turned down get the full diffuse.
    EXPECT_EQ(a.CalcLighting(&down, &ambient, &diffuse, nullptr), 1);
    // Ambient alone, scaled by 255 and cut down to whole numbers: 0.25 gives 63.75 and so 63, 0.5
    // gives 127, 0.75 gives 191.
    EXPECT_EQ(colourOfFace(1.0f), 0xFF000000u | 63u << 16 | 127u << 8 | 191u);
    // Ambient plus full diffuse is 1.25, 1.5 and 2.75; each is held at 1 and becomes 255.
    EXPECT_EQ(colourOfFace(-1.0f), 0xFFFFFFFFu);
    // The colours live in the mesh both objects share, so b's call overwrites what a's call wrote.
    // Being upside down, b has the two faces' colours exchanged.
    EXPECT_EQ(b.CalcLighting(&down, &ambient, &diffuse, nullptr), 1);
    EXPECT_EQ(colourOfFace(1.0f), 0xFFFFFFFFu);
    EXPECT_EQ(colourOfFace(-1.0f), 0xFF000000u | 63u << 16 | 127u << 8 | 191u);
    // The sky box's call makes every colour white; a negative ambient stays black, never wraps.
    const CVector3 up(0, 1, 0), white(1, 1, 1), none(0, 0, 0), negative(-2, -2, -2);
    EXPECT_EQ(a.CalcLighting(&up, &white, &none, nullptr), 1);
    EXPECT_EQ(colourOfFace(1.0f), 0xFFFFFFFFu);
    EXPECT_EQ(a.CalcLighting(&up, &negative, &none, nullptr), 1);
    EXPECT_EQ(colourOfFace(-1.0f), 0xFF000000u);
}

TEST(StaticLighting, TextureFactorChannelsAreClampedNotWrapped) {
    // The first argument is alpha, already on the 0 to 255 scale, while the colour runs from 0 to
    // 1. Fractions are dropped: 0.5 x 255 = 127.5 becomes 7F.
    EXPECT_EQ(PackTextureFactor(255, CVector3(1, 0.5f, 0)), 0xFFFF7F00u);
    // 1.6 and 2.0 stop at FF and -0.5 stops at 00, so no channel spills into its neighbour.
    EXPECT_EQ(PackTextureFactor(255, CVector3(1.6f, 2.0f, -0.5f)), 0xFFFFFF00u);
    EXPECT_EQ(PackTextureFactor(127.5f, CVector3(0, 0, 1)), 0x7F0000FFu);
}

}  // namespace
