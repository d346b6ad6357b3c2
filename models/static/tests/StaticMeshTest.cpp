// Hulls and helpers from export objects, and the file tail: written by our writer, read back,
// and damaged in every field.
#include <kv/testing/MessageBoxRecorder.h>
#include <kv/win32/MessageBox.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "models/anim/tests/RecordStream.h"
#include "models/static/BrushFromTriangles.h"
#include "models/static/tests/StaticTestSupport.h"

namespace {

using formats::WorldTriangle;
using static_test::AddObject;
using static_test::CRecordingMesh;
using static_test::Cube;
using static_test::ExportObject;

// An upright prism 6 high over an outline that runs clockwise seen from above (+y), capped by a
// fan of outline corners.
std::vector<WorldTriangle> Prism(const std::vector<std::array<float, 2>>& outline,
                                 const std::vector<std::array<std::size_t, 3>>& fan) {
    std::vector<WorldTriangle> out;
    const float y0 = 0, y1 = 6;
    // Each step builds the side between corner i and the next, and the modulo closes the ring from
    // the last corner to the first. The quad is split into two triangles along the diagonal from
    // a0 to b1.
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const auto& a = outline[i];
        const auto& b = outline[(i + 1) % outline.size()];
        const formats::Vec3 a0{a[0], y0, a[1]}, b0{b[0], y0, b[1]}, a1{a[0], y1, a[1]}, b1{b[0], y1, b[1]};
        // The corner order makes the normal point outward. For the side from (0, 0) to (12, 0) the
        // cross product is (0, 0, -72), away from a prism that lies toward +z.
        out.push_back({a0, a1, b1});
        out.push_back({a0, b1, b0});
    }
    for (const auto& t : fan) {
        auto p = [&](std::size_t k, float y) { return formats::Vec3{outline[t[k]][0], y, outline[t[k]][1]}; };
        // The top cap takes corners 0, 2, 1 and the bottom 0, 1, 2. Swapping two corners turns the
        // normal round, so the top faces up and the bottom down.
        out.push_back({p(0, y1), p(2, y1), p(1, y1)});
        out.push_back({p(0, y0), p(1, y0), p(2, y0)});
    }
    return out;
}

// A notch cut out of a 12 x 12 square: its inner corner makes a valley edge.
std::vector<WorldTriangle> LShape() {
    // The fan starts at corner 3, the inner corner (6, 6). From there every triangle stays inside
    // the L and has an area; other corners would give triangles that cross the notch or are flat.
    return Prism({{0, 0}, {12, 0}, {12, 6}, {6, 6}, {6, 12}, {0, 12}},
                 {{3, 4, 5}, {3, 5, 0}, {3, 0, 1}, {3, 1, 2}});
}

// The same construction without the notch: a hull of six planes.
std::vector<WorldTriangle> SquarePrism() {
    // Corner 3 at (6, 12) lies on a straight side, so that side arrives as two quads in one plane:
    // seven flat surfaces on six planes.
    return Prism({{0, 0}, {12, 0}, {12, 12}, {6, 12}, {0, 12}}, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}});
}

// Outward normal of a world triangle, for checking the fixtures themselves.
formats::Vec3 NormalOf(const WorldTriangle& t) {
    // The cross product of two edges, left at its own length, which is twice the triangle's area.
    // A length of zero therefore means a flat triangle.
    const formats::Vec3 e1{t[1][0] - t[0][0], t[1][1] - t[0][1], t[1][2] - t[0][2]};
    const formats::Vec3 e2{t[2][0] - t[0][0], t[2][1] - t[0][1], t[2][2] - t[0][2]};
    return {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
}

// The builder hands back a raw pointer the caller owns. Wrapping it here frees the brush when the
// test ends, and a failed build becomes an empty pointer.
std::unique_ptr<CBspBrush> BrushOf(const AseGeomObject& object) {
    return std::unique_ptr<CBspBrush>(BuildBrushFromTriangles(object.m_nVertexCount, object.m_nFaceCount,
                                                              object.m_pVertices, object.m_pFaces));
}

TEST(BrushFromTriangles, CubeOfTwelveTrianglesGivesSixOutwardPlanes) {
    const auto pObject = ExportObject("COL1", Cube(8, {1, 20, -3}));
    ASSERT_EQ(pObject->m_nVertexCount, 8);
    ASSERT_EQ(pObject->m_nFaceCount, 12);
    const auto pBrush = BrushOf(*pObject);
    ASSERT_NE(pBrush, nullptr);
    EXPECT_EQ(pBrush->m_nKind, CBspBrush::kKindHull);
    // The two triangles of each side share a plane, so 12 triangles come down to 6 planes with one
    // face each.
    ASSERT_EQ(pBrush->m_Planes.Count(), 6);
    ASSERT_EQ(pBrush->m_Faces.Count(), 6);
    const CVector3 centre(1, 20, -3);
    for (const auto& pPlane : pBrush->m_Planes) {
        EXPECT_NEAR(pPlane->m_vNormal.LengthSq(), 1.0f, 1e-5f);
        // Outward: the centre lies 4 behind every plane.
        EXPECT_NEAR(pPlane->m_vNormal.Dot(centre) - pPlane->m_fDistance, -4.0f, 1e-4f);
    }
    // Four points for each face: a side is one square winding, not the two triangles it came from.
    for (const auto& pFace : pBrush->m_Faces) EXPECT_EQ(pFace->m_pWinding->GetCount(), 4);
    // The prism construction the L shape uses builds too when nothing is notched, with its
    // split side (a straight corner at (6, 12)) merged into one plane.
    const auto pPrism = BrushOf(*ExportObject("COL1_prism", SquarePrism()));
    ASSERT_NE(pPrism, nullptr);
    EXPECT_EQ(pPrism->m_Planes.Count(), 6);
    // The box around the clipped faces, grown by 1: world axes (y up) as given.
    EXPECT_NEAR(pBrush->m_vMin.x, -4.0f, 1e-3f);
    // Centre 20 less half the edge, 4, less the margin of 1 gives 15. On z it is -3 + 4 + 1 = 2.
    EXPECT_NEAR(pBrush->m_vMin.y, 15.0f, 1e-3f);
    EXPECT_NEAR(pBrush->m_vMax.z, 2.0f, 1e-3f);
}

// Each export object that is no closed convex surface fails on its own.
TEST(BrushFromTriangles, ObjectsThatAreNoClosedConvexSurfaceFail) {
    std::vector<WorldTriangle> open = Cube(8);
    // Dropping one triangle leaves three edges with a face on one side only.
    open.pop_back();
    std::vector<WorldTriangle> threeFaces = Cube(8);
    // The extra triangle hangs on the cube's edge from (-4, -4, -4) to (-4, 4, -4), which already
    // has its two faces and now gets a third.
    threeFaces.push_back({formats::Vec3{-4, -4, -4}, formats::Vec3{-4, 4, -4}, formats::Vec3{0, 0, 9}});
    std::vector<WorldTriangle> zeroArea = Cube(8);
    // Two equal corners: the triangle has no area and so no normal to make a plane from.
    zeroArea[0][2] = zeroArea[0][1];
    // Checks the fixture first. A flat triangle in the L would make the build fail for that reason
    // and hide whether the valley edge is refused.
    for (const WorldTriangle& t : LShape()) {
        const formats::Vec3 n = NormalOf(t);
        ASSERT_GT(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 0.0f) << "the L fixture has no flat triangle";
    }
    struct Row {
        const char* szWhat;
        std::unique_ptr<AseGeomObject> pObject;
    };
    std::vector<Row> rows;
    rows.push_back({"open box", ExportObject("COL1_open", open)});
    rows.push_back({"edge of three faces", ExportObject("COL1_fin", threeFaces)});
    rows.push_back({"L shape", ExportObject("COL1_L", LShape())});
    rows.push_back({"zero-area triangle", ExportObject("COL1_flat", zeroArea)});
    auto nan = ExportObject("COL1_nan", Cube(8));
    // The bad values are put in after the export, so the exporter sees a sound cube and only the
    // builder meets them.
    nan->m_pVertices[3].position[1] = std::numeric_limits<float>::quiet_NaN();
    rows.push_back({"NaN corner", std::move(nan)});
    auto outside = ExportObject("COL1_outside", Cube(8));
    // Equal to the vertex count, so exactly one past the last valid index.
    outside->m_pFaces[5].c = static_cast<std::uint16_t>(outside->m_nVertexCount);
    rows.push_back({"corner past the vertices", std::move(outside)});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szWhat);
        EXPECT_EQ(BrushOf(*row.pObject), nullptr);
    }
    const auto pCube = ExportObject("COL1", Cube(8));
    // A count of zero or a null array also gives null, not a crash or an empty brush.
    EXPECT_EQ(BuildBrushFromTriangles(0, 12, pCube->m_pVertices, pCube->m_pFaces), nullptr);
    EXPECT_EQ(BuildBrushFromTriangles(8, 0, pCube->m_pVertices, pCube->m_pFaces), nullptr);
    EXPECT_EQ(BuildBrushFromTriangles(8, 12, nullptr, pCube->m_pFaces), nullptr);
    EXPECT_EQ(BuildBrushFromTriangles(8, 12, pCube->m_pVertices, nullptr), nullptr);
}

TEST(StaticMeshBrushes, NamesDecideWhatAnObjectBecomes) {
    platform::testing::MessageBoxRecorder boxes;
    CAseModel model;
    // The marker may stand anywhere in the name: this object and "xVOL1" below both become
    // brushes.
    AddObject(model, ExportObject("Wall_COL1_a", Cube(8)));
    AddObject(model, ExportObject("VOL0 water", Cube(6)));
    AddObject(model, ExportObject("xVOL1", Cube(10)));
    // A COL2 name makes neither a brush nor a helper, and the VOL0 in the next object's name does
    // not change that.
    AddObject(model, ExportObject("COL2", Cube(8)));
    AddObject(model, ExportObject("COL2_VOL0", Cube(8)));
    AddObject(model, ExportObject("Render_mesh", Cube(8)));
    AddObject(model, ExportObject("COL1_marker", {}), {5, 6, 7});  // no faces: a helper
    // A lambda called on the spot, which makes a cube with one triangle taken away.
    AddObject(model, ExportObject("COL1_open", [] {
                  auto t = Cube(8);
                  t.pop_back();
                  return t;
              }()));
    AddObject(model, ExportObject("COL1_last", Cube(12)));  // the walk goes on after a failure
    CRecordingMesh mesh;
    EXPECT_EQ(mesh.BuildBrushes(&model, 7), 1);
    // Four of the nine objects become brushes: Wall_COL1_a, VOL0 water, xVOL1 and COL1_last, in
    // the order they stand in the model.
    ASSERT_EQ(mesh.m_Brushes.size(), 4u);
    EXPECT_EQ(mesh.m_Brushes[0]->m_nKind, -1);
    EXPECT_EQ(mesh.m_Brushes[1]->m_nKind, 1);
    EXPECT_EQ(mesh.m_Brushes[2]->m_nKind, 2);
    EXPECT_EQ(mesh.m_Brushes[3]->m_nKind, -1);
    EXPECT_NEAR(mesh.m_Brushes[3]->m_vMax.x, 7.0f, 1e-3f) << "the last cube, grown by 1";
    ASSERT_EQ(mesh.m_Helpers.size(), 1u);
    EXPECT_STREQ(mesh.m_Helpers[0]->m_szName, "COL1_marker");
    EXPECT_EQ(mesh.m_Helpers[0]->m_vPosition.x, 5.0f);
    const auto entries = boxes.Entries();
    // The open cube alone shows a box. The objects passed over because of their names and the one
    // without faces are not errors.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].caption, "Error");
    EXPECT_EQ(entries[0].text, "\"COL1_open\" : build brush error occupied.");
    EXPECT_EQ(entries[0].uType & MB_ICONMASK, MB_ICONWARNING);
    // The three steps run once, after the walk over all objects, and in this order. The flags
    // given to BuildBrushes are recorded a single time.
    EXPECT_EQ(mesh.m_Calls,
              (std::vector<std::string>{"CalcBoundingBox", "BuildObbTree", "BuildFaceAdjacency"}));
    EXPECT_EQ(mesh.m_Flags, std::vector<int>{7});
    EXPECT_EQ(mesh.BuildBrushes(nullptr, 0), -1);
}

TEST(StaticMeshBrushes, EveryBadObjectShowsOneBoxWithItsName) {
    platform::testing::MessageBoxRecorder boxes;
    CAseModel model;
    std::vector<WorldTriangle> threeFaces = Cube(8);
    threeFaces.push_back({formats::Vec3{-4, -4, -4}, formats::Vec3{-4, 4, -4}, formats::Vec3{0, 0, 9}});
    AddObject(model, ExportObject("COL1_fin", threeFaces));
    AddObject(model, ExportObject("COL1_L", LShape()));
    auto nan = ExportObject("VOL0_nan", Cube(8));
    nan->m_pVertices[0].position[0] = std::numeric_limits<float>::infinity();
    AddObject(model, std::move(nan));
    CRecordingMesh mesh;
    // The result is 1 although no object gave a brush: failures are reported by box, and only the
    // null model above returns -1.
    EXPECT_EQ(mesh.BuildBrushes(&model, 0), 1);
    EXPECT_TRUE(mesh.m_Brushes.empty());
    const auto entries = boxes.Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].text, "\"COL1_fin\" : build brush error occupied.");
    EXPECT_EQ(entries[1].text, "\"COL1_L\" : build brush error occupied.");
    EXPECT_EQ(entries[2].text, "\"VOL0_nan\" : build brush error occupied.");
}

// ---- The tail ----

std::vector<std::uint8_t> TailBytes(const formats::StaticTailDesc& tail,
                                    std::vector<std::size_t>* pEnds = nullptr) {
    // pEnds, if given, receives the offset at which each field ends; the damage tests use it to
    // find where to cut and patch.
    std::vector<std::uint8_t> out;
    formats::AppendStaticTail(out, tail, pEnds);
    return out;
}

// The state a refused tail must leave: the standard kind, no name, no lists, no adjacency, a zero
// box, and no tree built. The text in what names the case in a failure message.
void ExpectEmptyTail(const CRecordingMesh& mesh, const std::string& what) {
    EXPECT_EQ(mesh.m_nKind, CStaticMesh::kKindStandard) << what;
    EXPECT_EQ(mesh.m_szName[0], '\0') << what;
    EXPECT_TRUE(mesh.m_Brushes.empty()) << what;
    EXPECT_TRUE(mesh.m_Helpers.empty()) << what;
    EXPECT_EQ(mesh.m_pAdjacency, nullptr) << what;
    EXPECT_EQ(mesh.m_Box.max.x, 0.0f) << what;
    EXPECT_TRUE(mesh.m_Calls.empty()) << what << ": no tree for a refused tail";
}

TEST(StaticTail, WriterRoundTripKeepsEveryField) {
    const formats::StaticTailDesc tail = static_test::FullTail();
    std::vector<std::uint8_t> bytes = TailBytes(tail);
    bytes.push_back(0x5A);  // whatever follows stays unread
    anim_test::CRecordStream file(bytes);
    CRecordingMesh mesh;
    ASSERT_EQ(mesh.LoadCommon(file.File(), 3), 1);
    // Reading stops right behind the tail, with the added byte still ahead. A container can thus
    // keep other data after it.
    EXPECT_EQ(file.Position(), static_cast<long>(bytes.size() - 1));
    EXPECT_EQ(mesh.m_nKind, 1);
    EXPECT_STREQ(mesh.m_szName, "Crate_A");
    ASSERT_EQ(mesh.m_Brushes.size(), 2u);
    EXPECT_EQ(mesh.m_Brushes[0]->m_Planes.Count(), 6);
    EXPECT_EQ(mesh.m_Brushes[1]->m_nKind, 2);
    EXPECT_EQ(mesh.m_Brushes[1]->m_Planes.Count(), 5);
    // The faces are made by the loader from the planes; at least three points each means that none
    // was clipped away.
    for (const auto& pBrush : mesh.m_Brushes)
        for (const auto& pFace : pBrush->m_Faces)
            EXPECT_GE(pFace->m_pWinding->GetCount(), 3) << "faces built";
    // The box as stored: not swapped, not recomputed.
    EXPECT_EQ(mesh.m_Box.min.x, -4.0f);
    EXPECT_EQ(mesh.m_Box.min.y, -4.5f);
    EXPECT_EQ(mesh.m_Box.min.z, -3.0f);
    EXPECT_EQ(mesh.m_Box.max.y, 4.5f);
    ASSERT_EQ(mesh.m_Helpers.size(), 2u);
    EXPECT_STREQ(mesh.m_Helpers[1]->m_szName, "Dummy_light");
    EXPECT_EQ(mesh.m_Helpers[1]->m_vPosition.x, -7.0f);
    EXPECT_EQ(mesh.m_Helpers[0]->m_BindMatrix.m[3][0], 3.0f);
    ASSERT_NE(mesh.m_pAdjacency, nullptr);
    ASSERT_EQ(mesh.m_pAdjacency->GetFaceCount(), 4);
    for (std::size_t f = 0; f < 4; ++f) EXPECT_EQ(mesh.m_pAdjacency->m_Neighbours[f], tail.adjacency[f]) << f;
    // The box and the adjacency were read from the file, so the tree is the only thing left to
    // build. The flags reach it unchanged.
    EXPECT_EQ(mesh.m_Calls, std::vector<std::string>{"BuildObbTree"});
    EXPECT_EQ(mesh.m_Flags, std::vector<int>{3});
    EXPECT_EQ(mesh.LoadCommon(nullptr, 0), -1);
}

TEST(StaticTail, NoAdjacencyAndAnUncutNameAreKeptAsTheyCome) {
    formats::StaticTailDesc tail;
    tail.name = std::string(200, 'n');
    anim_test::CRecordStream file(TailBytes(tail));
    CRecordingMesh mesh;
    ASSERT_EQ(mesh.LoadCommon(file.File(), 0), 1);
    EXPECT_EQ(mesh.m_pAdjacency, nullptr);
    EXPECT_TRUE(mesh.m_Brushes.empty());
    // The field has 128 bytes, one of them for the terminator, so 127 of the 200 characters
    // remain.
    EXPECT_EQ(std::strlen(mesh.m_szName), 127u);

    // A name that fills its 128 bytes without a zero is cut inside the field.
    std::vector<std::uint8_t> bytes = TailBytes(tail);
    // The name starts at offset 4, behind the 32-bit kind. Filling all 128 bytes removes the
    // terminator the writer put there.
    std::memset(bytes.data() + 4, 'q', 128);
    anim_test::CRecordStream full(bytes);
    CRecordingMesh cut;
    ASSERT_EQ(cut.LoadCommon(full.File(), 0), 1);
    EXPECT_EQ(std::string(cut.m_szName), std::string(127, 'q'));
}

// Overwrites one 32-bit field and leaves the length alone, so the offsets in ends stay right for
// the patched copy.
void Patch32(std::vector<std::uint8_t>& bytes, std::size_t nOffset, std::int32_t n) {
    std::memcpy(&bytes[nOffset], &n, 4);
}

TEST(StaticTail, DamagedTailsLeaveTheMeshEmpty) {
    const formats::StaticTailDesc tail = static_test::FullTail();
    std::vector<std::size_t> ends;
    const std::vector<std::uint8_t> good = TailBytes(tail, &ends);
    ASSERT_EQ(ends.back(), good.size());

    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> cases;
    // Cut at every field boundary (but the last, which is the whole tail) and inside fields.
    for (std::size_t i = 0; i + 1 < ends.size(); ++i) {
        cases.emplace_back(
            "cut after field " + std::to_string(i),
            std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(ends[i])));
        // Taking two bytes off needs a field end beyond 2, or the unsigned subtraction would wrap
        // round.
        if (ends[i] > 2)
            cases.emplace_back(
                "cut inside field " + std::to_string(i),
                std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(ends[i] - 2)));
    }
    cases.emplace_back("empty", std::vector<std::uint8_t>{});
    // The offsets of the three counts.
    const std::size_t nHullCount = 132;
    // By index: 0 is the kind, 1 the name, 2 the hull count, 3 and 4 the two hulls, 5 the box. The
    // helper count starts where the box ends.
    const std::size_t nHelperCount = ends[4 + 1];  // kind, name, count, two hulls, box
    // After the box come the helper count at index 6 and two helpers at 7 and 8, so the adjacency
    // count starts at the end of field 8.
    const std::size_t nAdjacencyCount = ends[4 + 1 + 1 + 2];
    // The box is six floats, 24 bytes. If the field order changed, this would fail before the
    // patches below hit the wrong bytes.
    ASSERT_EQ(nHelperCount, ends[4] + 24);
    // A negative count, and one so large that multiplying it by a record size would overflow 32
    // bits.
    const std::int32_t counts[] = {-1, std::numeric_limits<std::int32_t>::max()};
    for (std::size_t nOffset : {nHullCount, nHelperCount, nAdjacencyCount}) {
        for (std::int32_t n : counts) {
            std::vector<std::uint8_t> bytes = good;
            Patch32(bytes, nOffset, n);
            cases.emplace_back("count " + std::to_string(n) + " at " + std::to_string(nOffset), bytes);
        }
    }
    // One more than the bytes left hold: the last record of each list and the adjacency table.
    {
        std::vector<std::uint8_t> bytes = good;
        Patch32(bytes, nAdjacencyCount, 5);
        cases.emplace_back("adjacency one face more", bytes);
    }
    {
        std::vector<std::uint8_t> bytes(good.begin(), good.begin() + static_cast<long>(nHelperCount));
        const std::int32_t nBytesLeft = static_cast<std::int32_t>(good.size() - nHelperCount - 4);
        // Dividing the bytes behind the count by the 492 of one helper and adding 1 gives the
        // smallest count whose records no longer fit. This tests the limit itself, which the huge
        // count above does not.
        formats::AppendI32(bytes, nBytesLeft / 492 + 1);
        bytes.insert(bytes.end(), good.begin() + static_cast<long>(nHelperCount + 4), good.end());
        cases.emplace_back("helpers one more than the bytes hold", bytes);
    }
    {
        std::vector<std::uint8_t> bytes = good;
        // The same limit for hulls, reckoned with 32 bytes for each.
        Patch32(bytes, nHullCount, static_cast<std::int32_t>((good.size() - nHullCount - 4) / 32 + 1));
        cases.emplace_back("hulls one more than the bytes hold", bytes);
    }
    // With four faces a neighbour must be 0 to 3, or -1 for none. 4 and -2 are the nearest values
    // outside.
    for (std::int32_t entry : {4, -2}) {
        std::vector<std::uint8_t> bytes = good;
        // Past the 4-byte count, two rows of 12 bytes and one entry of 4: the second neighbour of
        // face 2.
        Patch32(bytes, nAdjacencyCount + 4 + 12 * 2 + 4, entry);
        cases.emplace_back("adjacency entry " + std::to_string(entry), bytes);
    }
    {
        // A hull record the brush reader refuses: its plane count beyond its bytes.
        std::vector<std::uint8_t> bytes = good;
        // ends[2] is where the first hull starts, and its plane count lies 28 bytes into the
        // record.
        Patch32(bytes, ends[2] + 28, 100000);
        cases.emplace_back("hull record refused", bytes);
    }
    {
        // A helper whose name has no terminator.
        std::vector<std::uint8_t> bytes = good;
        // Steps over the helper count and the record's first four bytes to its 128-byte name.
        // Unlike the mesh's own name, which is cut, a helper name without a zero refuses the whole
        // tail.
        std::memset(bytes.data() + nHelperCount + 4 + 4, 'h', 128);
        cases.emplace_back("helper name unterminated", bytes);
    }
    for (const auto& [what, bytes] : cases) {
        anim_test::CRecordStream file(bytes);
        CRecordingMesh mesh;
        EXPECT_EQ(mesh.LoadCommon(file.File(), 0), -1) << what;
        ExpectEmptyTail(mesh, what);
    }
    // A mesh that held a good tail is emptied by a damaged one.
    anim_test::CRecordStream first(good);
    CRecordingMesh mesh;
    ASSERT_EQ(mesh.LoadCommon(first.File(), 0), 1);
    // The first load recorded its tree. Clearing the list lets the check below see only what the
    // second load did.
    mesh.m_Calls.clear();
    mesh.m_nKind = 0;
    anim_test::CRecordStream second(cases.front().second);
    EXPECT_EQ(mesh.LoadCommon(second.File(), 0), -1);
    ExpectEmptyTail(mesh, "reused mesh");
}

}  // namespace
