/*
 * Checks the life of a collision brush: loading from record bytes, copying, moving into the world,
 * then building edges and bevels, snapping normals and making render polygons. Most tests make a
 * record, pass it through CBrushFiles and look at the brush's public lists directly. Order matters
 * in the expectations: planes keep their record order and bevels follow them, so tests address
 * faces and planes by index. Expected counts and boxes follow from simple solids such as boxes,
 * wedges and prisms.
 */
#include <gtest/gtest.h>
#include <kv/testing/MessageBoxRecorder.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Collision/brush/BspBrush.h"
#include "Collision/brush/tests/BrushTestFiles.h"

namespace {

using formats::BrushRecord;

// Compares each axis on its own with <=, so a tolerance of 0 asks for exact equality.
bool Near(const CVector3& a, const CVector3& b, float fTolerance = 1e-3f) {
    return std::fabs(a.x - b.x) <= fTolerance && std::fabs(a.y - b.y) <= fTolerance &&
           std::fabs(a.z - b.z) <= fTolerance;
}

int CountBevels(const CBspBrush& brush) {
    return static_cast<int>(std::count_if(brush.m_Edges.begin(), brush.m_Edges.end(),
                                          [](const auto& e) { return e->m_bBevelled; }));
}

// Every winding point lies on its face's plane and inside all other planes.
void ExpectClosedHull(const CBspBrush& brush, const char* szWhat) {
    for (const auto& pFace : brush.m_Faces) {
        // ASSERT_NE leaves only this helper; the calling test runs on after the failure.
        ASSERT_NE(pFace->m_pPlane, nullptr) << szWhat;
        for (const CVector3& p : pFace->m_pWinding->m_Points) {
            // The first check puts the point on its own plane, the second puts it behind or on all
            // the others. Together they show that the windings were cut by every plane. The 2e-3
            // leaves room for float rounding in the clipping.
            EXPECT_NEAR(pFace->m_pPlane->m_vNormal.Dot(p), pFace->m_pPlane->m_fDistance, 2e-3f) << szWhat;
            for (const auto& pPlane : brush.m_Planes)
                EXPECT_LE(pPlane->m_vNormal.Dot(p) - pPlane->m_fDistance, 2e-3f) << szWhat;
        }
    }
}

}  // namespace

TEST(BspBrush, BoxLoadsSquareFacesAndDropsTheFileBox) {
    CBrushFiles files;
    CBspBrush brush;
    // The last two corners are the box stored in the file. They deliberately disagree with the
    // planes, so a box computed from the windings can be told from one merely read.
    BrushRecord record = formats::MakeBoxBrush({-2, -2, -2}, {2, 2, 2}, {7, 7, 7}, {8, 8, 8});
    record.nKind = 2;
    ASSERT_TRUE(files.Load(RecordBytes(record), brush));
    EXPECT_EQ(brush.m_nKind, 2);
    ASSERT_EQ(brush.m_Planes.Count(), 6);
    ASSERT_EQ(brush.m_Faces.Count(), 6);
    for (int k = 0; k < 6; ++k) {
        // Face k must use plane k; later tests rely on this pairing when they pick a face by
        // number.
        const CBrushFace& face = *brush.m_Faces.At(k);
        EXPECT_EQ(face.m_pPlane, brush.m_Planes.At(k)) << "face " << k << " on plane " << k;
        EXPECT_EQ(face.m_nCode[0], 255);
        EXPECT_EQ(face.m_pPlane->m_nId, -1);
        ASSERT_EQ(face.m_pWinding->GetCount(), 4) << "face " << k;
        // The four corners of the cube's side: two coordinates +-2, the face's own one fixed.
        for (const CVector3& p : face.m_pWinding->m_Points)
            for (float c : {p.x, p.y, p.z}) EXPECT_FLOAT_EQ(std::fabs(c), 2.0f) << "face " << k;
    }
    EXPECT_TRUE(Near(brush.m_vMin, {-3, -3, -3}, 0)) << "grown by 1; the file said 7";
    EXPECT_TRUE(Near(brush.m_vMax, {3, 3, 3}, 0));
    ExpectClosedHull(brush, "box");
}

TEST(BspBrush, WithoutFacesKeepsTheFileBoxAndOneBlankFace) {
    CBrushFiles files;
    CBspBrush brush;
    // With bBuildFaces false no windings are cut, so there are no points to compute a box from and
    // the stored one must survive.
    ASSERT_TRUE(files.Load(RecordBytes(formats::MakeBoxBrush({-2, -2, -2}, {2, 2, 2}, {7, 7, 7}, {8, 8, 8})),
                           brush, false));
    EXPECT_EQ(brush.m_Planes.Count(), 6);
    ASSERT_EQ(brush.m_Faces.Count(), 1);
    EXPECT_EQ(brush.m_Faces.At(0)->m_pPlane, nullptr);
    EXPECT_EQ(brush.m_Faces.At(0)->m_pWinding, nullptr);
    EXPECT_TRUE(Near(brush.m_vMin, {7, 7, 7}, 0));
    // The world steps must take a blank face too.
    CBspBrush world;
    EXPECT_TRUE(world.Copy(brush));
    world.BuildFromMesh(CMatrix4());
    // The blank face has no winding and so gives no edges, which Build reports as failure.
    // BuildNodes must still make one polygon for it.
    EXPECT_FALSE(world.Build()) << "no edges";
    world.BuildNodes();
    EXPECT_EQ(world.m_Polygons.size(), 1u);
}

TEST(BspBrush, BevelsOnlyAlongSharpEdges) {
    CBrushFiles files;
    CBspBrush box, wedge;
    // Every side longer than the 2.0 that makes two edge points the same.
    ASSERT_TRUE(files.Load(RecordBytes(formats::MakeBoxBrush({0, 0, 0}, {40, 20, 60}, {}, {})), box));
    ASSERT_TRUE(box.Build());
    // Six faces with four sides each give 24 sides; two faces share each edge, hence 12.
    EXPECT_EQ(box.m_Edges.size(), 12u);
    EXPECT_EQ(box.m_Planes.Count(), 6) << "right angles between axial faces: no bevel";
    EXPECT_EQ(CountBevels(box), 0);

    ASSERT_TRUE(files.Load(RecordBytes(formats::MakeWedgeBrush(4, 3)), wedge));
    ExpectClosedHull(wedge, "wedge");
    ASSERT_TRUE(wedge.Build());
    // Two triangles and three quads have 2 * 3 + 3 * 4 = 18 sides, and shared in pairs they make 9
    // edges.
    EXPECT_EQ(wedge.m_Edges.size(), 9u);
    EXPECT_EQ(CountBevels(wedge), 2) << "slope against floor and against back";
    // Five planes come from the record and Build appends one per bevelled edge, so the bevels sit
    // at indices 5 and 6.
    ASSERT_EQ(wedge.m_Planes.Count(), 7);
    // Both bevels lie between the slope (r, r, 0) and an axial face (0, -1, 0) or (-1, 0, 0).
    const float r = 1.0f / std::sqrt(2.0f);
    // A bevel's normal is the normalized sum of its two faces' normals: (r, r, 0) + (0, -1, 0) =
    // (0.707, -0.293, 0), which normalizes to about (0.924, -0.383, 0).
    const CVector3 floorBevel = CVector3(r, r - 1, 0).Normalize(),
                   backBevel = CVector3(r - 1, r, 0).Normalize();
    for (int k = 5; k < 7; ++k) {
        const CBrushPlane& bevel = *wedge.m_Planes.At(k);
        EXPECT_TRUE(Near(bevel.m_vNormal, floorBevel, 1e-5f) || Near(bevel.m_vNormal, backBevel, 1e-5f)) << k;
        // The plane must pass through the point it stores.
        EXPECT_NEAR(bevel.m_fDistance, bevel.m_vNormal.Dot(bevel.m_vPoint), 1e-5f);
    }
    // The loop accepts either normal at either index, so two equal bevels would pass it; this
    // check rules that out.
    EXPECT_FALSE(Near(wedge.m_Planes.At(5)->m_vNormal, wedge.m_Planes.At(6)->m_vNormal, 1e-3f));
    for (const auto& pEdge : wedge.m_Edges) {
        if (pEdge->m_bBevelled) {
            EXPECT_NEAR(pEdge->m_vA.x, pEdge->m_vB.x, 1e-4f) << "bevelled edges run along z";
        }
    }
}

TEST(BspBrush, EdgePointsWithinTwoUnitsShareTheEdge) {
    // One face's winding moved by exactly 2.0 (then 2.5) on every axis: still (no longer) closed.
    struct Case {
        float fShift;
        bool bClosed;
    };
    for (const Case& c : {Case{2.0f, true}, Case{2.5f, false}}) {
        CBrushFiles files;
        CBspBrush brush;
        // The sides are 16 long, so a shift of 2 or 2.5 can't bring a point near a wrong corner.
        ASSERT_TRUE(files.Load(RecordBytes(formats::MakeBoxBrush({-8, -8, -8}, {8, 8, 8}, {}, {})), brush));
        for (CVector3& p : brush.m_Faces.At(3)->m_pWinding->m_Points)
            p = p.Add(CVector3(c.fShift, -c.fShift, c.fShift));
        EXPECT_EQ(brush.Build(), c.bClosed) << c.fShift;
        // Once the shift is too large, the moved face's four sides no longer pair with their
        // neighbours. Each of those four edges is then stored twice: 8 + 4 + 4 = 16.
        EXPECT_EQ(brush.m_Edges.size(), c.bClosed ? 12u : 16u) << c.fShift;
        EXPECT_EQ(brush.m_Planes.Count(), 6);
    }
}

TEST(BspBrush, OpenBrushGetsNoBevelsAndStaysUsable) {
    BrushRecord wedge = formats::MakeWedgeBrush(4, 3);
    // Erasing index 4 leaves planes 0 to 3, which is why four planes and four polygons are
    // expected below.
    wedge.planes.erase(wedge.planes.begin() + 4);  // no far side: the hull is open
    CBrushFiles files;
    CBspBrush brush;
    ASSERT_TRUE(files.Load(RecordBytes(wedge), brush));
    EXPECT_FALSE(brush.Build());
    EXPECT_EQ(brush.m_Planes.Count(), 4) << "no bevels";
    EXPECT_EQ(CountBevels(brush), 0);
    // A failed Build must not prevent polygons from being made: each remaining face still has a
    // winding of at least three points.
    brush.BuildNodes();
    ASSERT_EQ(brush.m_Polygons.size(), 4u);
    for (const auto& pPolygon : brush.m_Polygons) EXPECT_GE(pPolygon->m_Points.size(), 3u);
}

TEST(BspBrush, QuarterTurnPutsTheBoxBackInOrder) {
    CBrushFiles files;
    CBspBrush mesh;
    ASSERT_TRUE(files.Load(RecordBytes(formats::MakeBoxBrush({-10, -20, -30}, {10, 20, 30}, {}, {})), mesh));
    CMatrix4 world;
    world.SetRotationAxis(CVector3(0, 0, 1), 1.5707963f);
    // Row 3 of the matrix holds the translation. It is set after the rotation so that the call
    // can't overwrite it.
    world.m[3][0] = 10;
    world.m[3][1] = 20;
    CBspBrush placed;
    ASSERT_TRUE(placed.Copy(mesh));
    placed.BuildFromMesh(world);
    // Grown box (-11, -21, -31)..(11, 21, 31) turned a quarter about z and moved.
    EXPECT_TRUE(Near(placed.m_vMin, {-11, 9, -31})) << placed.m_vMin.x << " " << placed.m_vMin.y;
    // The turn swaps the axes: x gets the old y range -21..21 plus 10, giving -11..31, and y gets
    // the old x range -11..11 plus 20, giving 9..31. The box is symmetric, so the direction of the
    // turn makes no difference.
    EXPECT_TRUE(Near(placed.m_vMax, {31, 31, 31})) << placed.m_vMax.x << " " << placed.m_vMax.y;
    ExpectClosedHull(placed, "placed box");
    // Moving a brush must leave its normals at unit length, or plane distances would no longer be
    // true distances.
    for (const auto& pPlane : placed.m_Planes) EXPECT_NEAR(pPlane->m_vNormal.LengthSq(), 1.0f, 1e-5f);
    EXPECT_TRUE(placed.Build());
    // The float angle is not exactly half of pi, so the turned normals can carry tiny components
    // where 0 is meant.
    placed.SnapNormals();
    for (const auto& pPlane : placed.m_Planes)
        for (float c : {pPlane->m_vNormal.x, pPlane->m_vNormal.y, pPlane->m_vNormal.z})
            EXPECT_TRUE(c == 0.0f || std::fabs(c) > 0.99f) << "rounding residue snapped to 0";
}

// A placed object turns by any angle: the box must still hold every moved polygon point, which
// two transformed corners do not at 30 degrees.
TEST(BspBrush, AnyTurnKeepsEveryPointInTheBox) {
    CBrushFiles files;
    CBspBrush mesh;
    ASSERT_TRUE(files.Load(RecordBytes(formats::MakeBoxBrush({-10, -20, -30}, {10, 20, 30}, {}, {})), mesh));
    for (float fDegrees : {30.0f, 45.0f, 117.0f}) {
        CMatrix4 world;
        // The tilted axis mixes all three coordinates, so no side of the box can pass by staying
        // aligned. The factor turns degrees into radians.
        world.SetRotationAxis(CVector3(0.3f, 1, 0.2f), fDegrees * 0.017453292f);
        world.m[3][0] = 5;
        CBspBrush placed;
        ASSERT_TRUE(placed.Copy(mesh));
        placed.BuildFromMesh(world);
        for (const auto& pFace : placed.m_Faces)
            for (const CVector3& p : pFace->m_pWinding->m_Points) {
                // The comparison has no tolerance: a point even slightly outside the box fails.
                EXPECT_TRUE(p.x >= placed.m_vMin.x && p.y >= placed.m_vMin.y && p.z >= placed.m_vMin.z &&
                            p.x <= placed.m_vMax.x && p.y <= placed.m_vMax.y && p.z <= placed.m_vMax.z)
                    << fDegrees << " degrees: " << p.x << " " << p.y << " " << p.z;
            }
    }
}

TEST(BspBrush, CopyPointsFacesAtItsOwnPlanes) {
    CBrushFiles files;
    CBspBrush mesh;
    ASSERT_TRUE(files.Load(RecordBytes(formats::MakeWedgeBrush(4, 3)), mesh));
    // Marks one face with a value of its own, so the check further down can tell that texture axes
    // are copied too.
    mesh.m_Faces.At(2)->m_fTexAxis[0][3] = 0.5f;
    CBspBrush copy;
    ASSERT_TRUE(copy.Copy(mesh));
    EXPECT_EQ(copy.m_nKind, mesh.m_nKind);
    EXPECT_TRUE(Near(copy.m_vMin, mesh.m_vMin, 0));
    ASSERT_EQ(copy.m_Faces.Count(), mesh.m_Faces.Count());
    ASSERT_EQ(copy.m_Planes.Count(), mesh.m_Planes.Count());
    for (int k = 0; k < copy.m_Faces.Count(); ++k) {
        const CBrushFace& face = *copy.m_Faces.At(k);
        // A face refers to its plane by raw pointer. Copying that pointer as it is would leave the
        // copy tied to the mesh's planes, so it must be redirected to the plane at the same index
        // in the copy.
        EXPECT_EQ(face.m_pPlane, copy.m_Planes.At(k)) << k;
        EXPECT_NE(face.m_pPlane, mesh.m_Planes.At(k)) << k;
        // Windings must be separate objects with equal contents, because moving the copy rewrites
        // their points.
        EXPECT_NE(face.m_pWinding.get(), mesh.m_Faces.At(k)->m_pWinding.get()) << k;
        EXPECT_EQ(face.m_pWinding->m_Points.size(), mesh.m_Faces.At(k)->m_pWinding->m_Points.size()) << k;
        EXPECT_EQ(face.m_pPlane->m_fDistance, mesh.m_Planes.At(k)->m_fDistance) << k;
    }
    EXPECT_EQ(copy.m_Faces.At(2)->m_fTexAxis[0][3], 0.5f);
    // Changing the copy leaves the mesh's brush alone.
    copy.BuildFromMesh(CMatrix4());
    EXPECT_TRUE(copy.Build());
    // Build added edges and bevel planes to the copy. Five planes and no edges here show that the
    // mesh's lists were not shared.
    EXPECT_EQ(mesh.m_Planes.Count(), 5);
    EXPECT_TRUE(mesh.m_Edges.empty());
}

TEST(BspBrush, NodesCarryTextureCoordinatesAndGrownBoxes) {
    CBrushFiles files;
    CBspBrush brush;
    ASSERT_TRUE(files.Load(RecordBytes(formats::MakeBoxBrush({0, 0, 0}, {4, 2, 6}, {}, {})), brush));
    CBrushFace& top = *brush.m_Faces.At(3);  // +y
    // Each row is multiplied with (x, y, z, 1) to give one coordinate. The corner x = 4, z = 6
    // gets u = 4 + 0.5 = 4.5 and v = 2 * 6 - 1 = 11.
    const float axes[2][4] = {{1, 0, 0, 0.5f}, {0, 0, 2, -1}};
    std::copy(&axes[0][0], &axes[0][0] + 8, &top.m_fTexAxis[0][0]);
    top.m_nCode[1] = 7;
    brush.BuildNodes();
    ASSERT_EQ(brush.m_Polygons.size(), 6u);
    // Polygons follow the order of the faces, so index 3 is the face changed above.
    const CBrushFacePolygon& polygon = *brush.m_Polygons[3];
    EXPECT_EQ(polygon.m_nCode[1], 7);
    EXPECT_EQ(polygon.m_Plane.m_vNormal.y, 1.0f);
    ASSERT_EQ(polygon.m_Points.size(), 4u);
    for (const CBrushPolygonPoint& p : polygon.m_Points) {
        EXPECT_EQ(p.fMarker, -1.0f);
        EXPECT_FLOAT_EQ(p.u, p.x + 0.5f);
        EXPECT_FLOAT_EQ(p.v, 2 * p.z - 1);
        EXPECT_FLOAT_EQ(p.y, 2.0f);
    }
    // The face covers x 0..4, y 2 and z 0..6, and the polygon's box reaches 3 further on each
    // side: x -3..7, y -1..5, z -3..9. This margin is wider than the brush's own 1.
    EXPECT_TRUE(Near(polygon.m_Box.min, {-3, -1, -3}, 0));
    EXPECT_TRUE(Near(polygon.m_Box.max, {7, 5, 9}, 0));
    brush.BuildNodes();
    EXPECT_EQ(brush.m_Polygons.size(), 6u) << "rebuilt, not appended";
}

TEST(BspBrush, SnapNormalsZeroesOnlyTinyComponents) {
    CBspBrush brush;
    auto pPlane = std::make_unique<CBrushPlane>();
    // The two small components lie on either side of the limit: 9e-6 must become 0 and -2e-5 must
    // stay, sign included.
    pPlane->m_vNormal = CVector3(9e-6f, 1.0f, -2e-5f);
    ASSERT_TRUE(AddUniqueToList(brush.m_Planes, pPlane));
    brush.SnapNormals();
    EXPECT_EQ(brush.m_Planes.At(0)->m_vNormal.x, 0.0f);
    EXPECT_EQ(brush.m_Planes.At(0)->m_vNormal.y, 1.0f);
    EXPECT_EQ(brush.m_Planes.At(0)->m_vNormal.z, -2e-5f);
}

TEST(BspBrush, PrismCapsKeepAllTheirPointsWithOneWarning) {
    platform::testing::MessageBoxRecorder boxes;
    CBrushFiles files;
    std::vector<CBspBrush> brushes(2);
    std::vector<std::uint8_t> bytes = RecordBytes(formats::MakePrismBrush(130, 100, 20));
    // A vector may not insert a range of its own elements, so the second record is appended from a
    // copy.
    const std::vector<std::uint8_t> second = bytes;
    bytes.insert(bytes.end(), second.begin(), second.end());
    ASSERT_EQ(files.LoadAll(bytes, brushes), 2);
    for (const CBspBrush& prism : brushes) {
        // 130 sides and two caps. The caps come first, at 0 and 1, and hold one point per side;
        // each side face is a quad.
        ASSERT_EQ(prism.m_Faces.Count(), 132);
        EXPECT_EQ(prism.m_Faces.At(0)->m_pWinding->GetCount(), 130);
        EXPECT_EQ(prism.m_Faces.At(1)->m_pWinding->GetCount(), 130);
        for (int k = 2; k < 132; ++k) EXPECT_EQ(prism.m_Faces.At(k)->m_pWinding->GetCount(), 4) << k;
        EXPECT_TRUE(prism.m_bClipWarned);
        // The height of 20 plus the box's margin of 1.
        EXPECT_NEAR(prism.m_vMax.z, 21.0f, 1e-4f);
    }
    // Both caps of a prism are large, yet m_bClipWarned lets each brush show its message just
    // once. The flag belongs to the brush, so the second brush warns again.
    ASSERT_EQ(boxes.Entries().size(), 2u) << "one box per brush";
    EXPECT_EQ(boxes.Entries()[0].caption, "BSP error");
    EXPECT_EQ(boxes.Entries()[0].text, "ClipWinding: points exceeded estimate");
}

TEST(BrushList, RefusesNullAndDuplicates) {
    CBrushList<CBrushPlane> list;
    std::unique_ptr<CBrushPlane> pNull;
    EXPECT_FALSE(AddUniqueToList(list, pNull));
    auto p = std::make_unique<CBrushPlane>();
    // Keeps the address, because a successful add moves the object out of p and leaves it null.
    CBrushPlane* pRaw = p.get();
    EXPECT_TRUE(AddUniqueToList(list, p));
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(list.IndexOf(pRaw), 0);
    EXPECT_EQ(list.IndexOf(nullptr), -1);
    EXPECT_EQ(list.Count(), 1);
}
