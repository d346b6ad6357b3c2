// Sweeping a soldier's cylinder through brushes made with the brush writer, over a flat terrain.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Collision/brush/BspBrush.h"
#include "Collision/move/Colision.h"
#include "models/anim/tests/RecordStream.h"
#include "models/static/StandardMesh.h"
#include "models/static/StandardMeshObject.h"
#include "models/terrain/Terrain.h"
#include "tools/kvcontent/formats/BrushWriter.h"
#include "tools/kvcontent/formats/TerrainWriter.h"

namespace {

using formats::Vec3;

std::unique_ptr<CBspBrush> LoadBrush(const formats::BrushRecord& record) {
    std::vector<std::uint8_t> bytes;
    formats::AppendBrushRecord(bytes, record);
    anim_test::CRecordStream stream(bytes);
    auto pBrush = std::make_unique<CBspBrush>();
    EXPECT_TRUE(pBrush->Load(stream.File(), true));
    return pBrush;
}

formats::BrushRecord Box(const Vec3& lo, const Vec3& hi, int nKind = -1) {
    formats::BrushRecord r = formats::MakeBoxBrush(lo, hi, lo, hi);
    r.nKind = nKind;
    return r;
}

// A slab 200 wide whose top through (0, 0, 0) has the normal (sin a, cos a, 0), exactly.
formats::BrushRecord Floor(double fDegrees) {
    const double a = fDegrees * 3.14159265358979323846 / 180.0;
    formats::BrushRecord r;
    r.planes = {formats::MakeBrushPlane({static_cast<float>(std::sin(a)), static_cast<float>(std::cos(a)), 0},
                                        {0, 0, 0}),
                formats::MakeBrushPlane({0, -1, 0}, {0, -300, 0}),
                formats::MakeBrushPlane({1, 0, 0}, {100, 0, 0}),
                formats::MakeBrushPlane({-1, 0, 0}, {-100, 0, 0}),
                formats::MakeBrushPlane({0, 0, 1}, {0, 0, 100}),
                formats::MakeBrushPlane({0, 0, -1}, {0, 0, -100})};
    r.min = {-100, -300, -100};
    r.max = {100, 100, 100};
    return r;
}

class ColisionTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Col.SetBoundingBox(CVector3(-6, 0, -6), CVector3(6, 56, 6));
        ASSERT_TRUE(m_Ground.Create(nullptr, nullptr, 1, 1, 32, 32, 16.0f, 16));
        const std::string bytes =
            formats::WriteHeightFile({1, 1, 32, 32, 16.0f}, [](float, float) { return 0.0f; });
        ASSERT_TRUE(m_Ground.ReadHeightBytes(reinterpret_cast<const unsigned char*>(bytes.data()),
                                             bytes.size(), "h"));
    }
    // Places brushes in one object and makes it the only candidate.
    void Use(std::vector<formats::BrushRecord> records) {
        m_pObject = std::make_unique<CStandardMeshObject>(&m_Mesh);
        for (const auto& r : records) m_pObject->m_Hulls.push_back(LoadBrush(r));
        m_Col.m_Candidates = {{ColisionCandidate::kKindStandardMesh, m_pObject.get()}};
    }
    CColision m_Col;
    CTerrain m_Ground;
    CStandardMesh m_Mesh;
    std::unique_ptr<CStandardMeshObject> m_pObject;
};

TEST_F(ColisionTest, AWallStopsTheBodyJustShortWithTheSteepFlag) {
    Use({Box({50, -100, -100}, {60, 100, 100})});
    CVector3 pos(0, 0, 0);
    EXPECT_EQ(m_Col.MoveEntity(pos, 100, 0, 0), CColision::kSteep);
    EXPECT_NEAR(pos.x + 6, 50 - 0.01f, 1e-4);  // the cylinder's edge stops 0.01 short
    EXPECT_NEAR(m_Col.m_fFraction, (44 - 0.01f) / 100, 1e-6);
    ASSERT_NE(m_Col.m_pHitPlane, nullptr);
    EXPECT_EQ(m_Col.m_pHitPlane->m_vNormal.x, -1.0f);
    EXPECT_EQ(m_Col.m_nHitBrushKind, -1);
    // A point body goes up to the wall itself.
    CColision point;
    point.m_Candidates = m_Col.m_Candidates;
    CVector3 p(0, 0, 0);
    EXPECT_EQ(point.MoveEntity(p, 100, 0, 0), CColision::kSteep);
    EXPECT_NEAR(p.x, 50 - 0.01f, 1e-4);
}

TEST_F(ColisionTest, FloorSlopeDecidesWalkableOrSteep) {
    struct Case {
        double fDegrees;
        int nFlags;
    };
    for (const Case c : {Case{0, 1}, Case{49, 1}, Case{50, 1}, Case{51, 2}, Case{80, 2}}) {
        Use({Floor(c.fDegrees)});
        CVector3 pos(0, 100, 0);
        EXPECT_EQ(m_Col.MoveEntity(pos, 0, -150, 0), c.nFlags) << c.fDegrees;
        EXPECT_LT(pos.y, 100.0f);
        EXPECT_NE(m_Col.m_pHitPlane, nullptr);
    }
}

TEST_F(ColisionTest, ZeroMovesChangeNothing) {
    Use({Box({50, -100, -100}, {60, 100, 100})});
    m_Col.m_pTerrain = &m_Ground;
    CVector3 pos(10, 0, 10), vel;
    EXPECT_EQ(m_Col.MoveEntity(pos, 0, 0, 0), 0);
    EXPECT_EQ(pos.x, 10.0f);
    EXPECT_EQ(pos.y, 0.0f);
    EXPECT_EQ(m_Col.moveEntityHF(pos, vel), 0);
    EXPECT_EQ(pos.x, 10.0f);
    EXPECT_EQ(m_Col.m_nResultFlags, 0);
}

TEST_F(ColisionTest, VolumeHullsNeverBlock) {
    for (int nKind : {1, 2}) {
        Use({Box({50, -100, -100}, {60, 100, 100}, nKind)});
        CVector3 pos(0, 0, 0);
        EXPECT_EQ(m_Col.MoveEntity(pos, 100, 0, 0), 0) << nKind;
        EXPECT_EQ(pos.x, 100.0f);
    }
}

TEST_F(ColisionTest, TheTerrainRestsTheBodyOnTheGround) {
    m_Col.m_pTerrain = &m_Ground;
    m_Col.m_Candidates.clear();
    CVector3 pos(100, 5, 100);
    EXPECT_EQ(m_Col.MoveEntity(pos, 3, -20, 0), CColision::kWalkable);
    EXPECT_EQ(pos.y, 0.0f);
    EXPECT_EQ(pos.x, 103.0f);
    // Beyond the grid there is no height: nothing holds the body.
    CVector3 off(-50, 5, 100);
    EXPECT_EQ(m_Col.MoveEntity(off, 0, -20, 0), 0);
    EXPECT_EQ(off.y, -15.0f);
}

// A thin slab standing on the terrain (a ladder's rails) stops a body walking on the ground, however
// long the frame: its fall grows with the square of the frame's length, and swept together with the
// step a fall deeper than the body is tall (56 here) would take it into the ground and under the
// slab, to be lifted up behind it.
TEST_F(ColisionTest, AThinSlabOnTheGroundStopsAWalkAtAnyFrameLength) {
    m_Col.m_pTerrain = &m_Ground;
    Use({Box({90, 0, 99.75f}, {110, 20, 100.25f})});
    struct Frame {
        const char* szName;
        float fFall, fStep;
    };
    for (const Frame& frame :
         {Frame{"a sixtieth of a second", -0.11f, 40.0f}, Frame{"a third of a second", -45.0f, 40.0f},
          Frame{"half a second", -100.0f, 40.0f}, Frame{"a second", -400.0f, 80.0f}}) {
        CVector3 pos(100, 0, 65);
        CVector3 vel(0, frame.fFall, frame.fStep);
        const int nFlags = m_Col.moveEntityHF(pos, vel);
        // The cylinder's edge stops short of the slab (a fall swept with the step meets it a little
        // earlier on the way down).
        EXPECT_LE(pos.z + 6, 99.75f - 0.01f + 1e-3f) << frame.szName;
        EXPECT_GT(pos.z + 6, 99.0f) << frame.szName;
        EXPECT_EQ(pos.y, 0.0f) << frame.szName;
        EXPECT_NE(nFlags & CColision::kWalkable, 0) << frame.szName;
        EXPECT_NE(nFlags & CColision::kSteep, 0) << frame.szName;
    }
    // Beside the slab the same long frame walks on over the ground.
    CVector3 pos(150, 0, 65);
    CVector3 vel(0, -100.0f, 40.0f);
    EXPECT_EQ(m_Col.moveEntityHF(pos, vel), CColision::kWalkable);
    EXPECT_NEAR(pos.z, 105.0f, 1e-3);
    EXPECT_EQ(pos.y, 0.0f);
}

// Walks frames of (dx, -2, 0) towards a ledge at x = 30 and returns where the body ends.
CVector3 WalkInto(CColision& col, int nFrames, int& nLastFlags) {
    CVector3 pos(0, 0, 0);
    for (int i = 0; i < nFrames; ++i) {
        CVector3 vel(5, -2, 0);
        nLastFlags = col.moveEntityHF(pos, vel);
    }
    return pos;
}

TEST_F(ColisionTest, ALowFlatLedgeIsClimbedASlopedOneRefused) {
    m_Col.m_pTerrain = &m_Ground;
    int nFlags = 0;
    Use({Box({30, -10, -50}, {100, 10, 50})});
    const CVector3 climbed = WalkInto(m_Col, 8, nFlags);
    EXPECT_NEAR(climbed.y, 10.0f, 0.02f);
    EXPECT_GT(climbed.x, 30.0f);

    // The same ledge with a top rising at 30 degrees: the step is refused, the first result kept.
    formats::BrushRecord steep;
    steep.planes = {formats::MakeBrushPlane({-1, 0, 0}, {30, 0, 0}),
                    formats::MakeBrushPlane({-0.5f, 0.8660254f, 0}, {30, 10, 0}),
                    formats::MakeBrushPlane({0, -1, 0}, {0, -10, 0}),
                    formats::MakeBrushPlane({1, 0, 0}, {100, 0, 0}),
                    formats::MakeBrushPlane({0, 0, 1}, {0, 0, 50}),
                    formats::MakeBrushPlane({0, 0, -1}, {0, 0, -50})};
    steep.min = {30, -10, -50};
    steep.max = {100, 60, 50};
    Use({steep});
    const CVector3 refused = WalkInto(m_Col, 8, nFlags);
    EXPECT_NEAR(refused.y, 0.0f, 1e-4);
    // Held off the wall by the margin, less what the overbounce pushes back each frame.
    EXPECT_LE(refused.x, 30 - 6 - 0.01f);
    EXPECT_GT(refused.x, 23.9f);
    EXPECT_EQ(nFlags & CColision::kSteep, CColision::kSteep);
}

TEST_F(ColisionTest, CornersSlideAndThreeWallsWedge) {
    // Two walls meeting at a right angle: x >= 50 and z >= 50.
    Use({Box({50, -100, -100}, {60, 100, 100}), Box({-100, -100, 50}, {60, 100, 60})});
    struct Case {
        CVector3 velocity;
        float fMinX, fMaxX, fMinZ, fMaxZ;
    };
    const Case cases[] = {
        // Mostly along x: stopped at the x wall (less the overbounce), the z travel kept.
        {{80, 0, 20}, 43.5f, 43.99f, 19.99f, 20.01f},
        // Into the corner: held off both walls.
        {{80, 0, 80}, 43.0f, 43.99f, 43.0f, 43.99f},
        // Along the x wall after touching it: slides in z up to the other wall.
        {{60, 0, 90}, 43.0f, 43.99f, 43.0f, 43.99f},
    };
    for (const Case& c : cases) {
        CVector3 pos(0, 0, 0), vel = c.velocity;
        EXPECT_EQ(m_Col.SlideMove(pos, vel, 1) & CColision::kSteep, CColision::kSteep);
        EXPECT_GE(pos.x, c.fMinX) << c.velocity.z;
        EXPECT_LE(pos.x, c.fMaxX) << c.velocity.z;
        EXPECT_GE(pos.z, c.fMinZ) << c.velocity.z;
        EXPECT_LE(pos.z, c.fMaxZ) << c.velocity.z;
    }

    // Standing in a corner on a floor, pushed into all three: no way out.
    Use({Box({20, -100, -100}, {30, 100, 100}), Box({-100, -50, -100}, {100, 0, 100}),
         Box({-100, -100, 20}, {30, 100, 30})});
    CVector3 pos(13.995f, 0.005f, 13.995f), vel(1, -1, 1);
    EXPECT_EQ(m_Col.SlideMove(pos, vel, 1), CColision::kWedged);
    EXPECT_EQ(vel.LengthSq(), 0.0f);
    EXPECT_NEAR(pos.x, 13.995f, 1e-3);
    EXPECT_NEAR(pos.y, 0.005f, 1e-3);
}

TEST_F(ColisionTest, ClipVelocityRemovesTheNormalPartWithOverbounce) {
    CVector3 out;
    CColision::ClipVelocity(CVector3(3, -4, 0), CVector3(0, 1, 0), out, 1.01f);
    EXPECT_FLOAT_EQ(out.x, 3.0f);
    EXPECT_NEAR(out.y, 0.04f, 1e-6);
}

TEST_F(ColisionTest, HeightFieldPlanePicksTheTriangleOfTheDiagonal) {
    CBrushPlane plane;
    EXPECT_FALSE(m_Col.CheckHeightField(CVector3(10, -1, 10), plane)) << "no terrain";
    m_Col.m_pTerrain = &m_Ground;
    EXPECT_FALSE(m_Col.CheckHeightField(CVector3(10, 1, 10), plane)) << "above the ground";
    EXPECT_FALSE(m_Col.CheckHeightField(CVector3(-10, -1, 10), plane)) << "outside the heights";
    // Quad (column 2, row 3) spans x 32..48, z 48..64; its diagonal is fx + fz = 16.
    CTerrainPatch& patch = *m_Ground.PatchAt(0, 0);
    patch.planes[(3 * 32 + 2) * 2] = CPlane(0.1f, 0.9f, 0.2f, 7);
    patch.planes[(3 * 32 + 2) * 2 + 1] = CPlane(-0.1f, 0.8f, 0.3f, 9);
    ASSERT_TRUE(m_Col.CheckHeightField(CVector3(32 + 7.99f, -1000, 48 + 8), plane));
    EXPECT_EQ(plane.m_fDistance, 7.0f);
    EXPECT_EQ(plane.m_vNormal.y, 0.9f);
    ASSERT_TRUE(m_Col.CheckHeightField(CVector3(32 + 8.01f, -1000, 48 + 8), plane));
    EXPECT_EQ(plane.m_fDistance, 9.0f);
    EXPECT_EQ(plane.m_vNormal.x, -0.1f);
}

TEST_F(ColisionTest, TestBrushReportsASegmentWhollyInside) {
    const auto pBrush = LoadBrush(Box({0, 0, 0}, {100, 100, 100}));
    CColision point;
    EXPECT_TRUE(point.TestBrush(CVector3(10, 10, 10), CVector3(20, 20, 20), *pBrush));
    EXPECT_FALSE(point.TestBrush(CVector3(-10, 10, 10), CVector3(20, 20, 20), *pBrush));
    EXPECT_LT(point.m_fFraction, 1.0f);
    // Starting inside and leaving: not stopped, not all solid.
    EXPECT_FALSE(point.TestBrush(CVector3(50, 50, 50), CVector3(150, 50, 50), *pBrush));
    EXPECT_EQ(point.m_fFraction, 1.0f);
    EXPECT_EQ(point.m_pHitPlane, nullptr);
    // A brush without planes holds nothing.
    CBspBrush empty;
    EXPECT_FALSE(point.TestBrush(CVector3(0, 0, 0), CVector3(1, 1, 1), empty));
    EXPECT_EQ(point.m_fFraction, 1.0f);
}

}  // namespace
