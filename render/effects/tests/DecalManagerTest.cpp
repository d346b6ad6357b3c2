// The decal manager on the recording device, over small surfaces made in the test (a two-triangle
// standard mesh quad with its face adjacency, terrain patches of a few quads): which kind a surface
// gets and what is refused, the clipping and spreading over faces, the ring, the fade, the device
// loss and the level clear; the manager's fans held bit for bit against a plain per-face build on
// the demo ground and meshes; then the blood spray through a scene tree and the in-game commands'
// decal call.
#include <kv/crt/Rand.h>
#include <kv/d3d8/D3D8.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "Collision/scene/tests/SceneTestLevel.h"
#include "engine/camera/Camera.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Resources.h"
#include "engine/services/GameGlobals.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "game/leveldata/LevelDrawables.h"
#include "game/options/GameOption.h"
#include "render/effects/CommandEffects.h"
#include "render/effects/DecalManager.h"
#include "render/effects/DecalSurface.h"
#include "tools/kvcontent/ContentRows.h"

namespace decal_test {

// A square of two triangles about vCentre facing vNormal, fHalf to each side, with the face
// adjacency of its two faces; both faces carry the surface code nCode.
formats::SmfDesc QuadSmf(const CVector3& vCentre, const CVector3& vNormal, float fHalf, std::int16_t nCode = 55) {
    const CVector3 n = vNormal.Normalize();
    const CVector3 a =
        n.Cross(std::fabs(n.x) < 0.5f ? CVector3(1.0f, 0.0f, 0.0f) : CVector3(0.0f, 1.0f, 0.0f)).Normalize();
    const CVector3 b = n.Cross(a);
    const CVector3 p[4] = {vCentre.Subtract(a.Scale(fHalf)).Subtract(b.Scale(fHalf)),
                           vCentre.Add(a.Scale(fHalf)).Subtract(b.Scale(fHalf)),
                           vCentre.Add(a.Scale(fHalf)).Add(b.Scale(fHalf)),
                           vCentre.Subtract(a.Scale(fHalf)).Add(b.Scale(fHalf))};
    std::vector<formats::TexturedTriangle> triangles;
    std::vector<formats::WorldTriangle> faces;
    formats::Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (const std::array<int, 3> tri : {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{0, 2, 3}}) {
        formats::TexturedTriangle t;
        t.flag = nCode;
        for (int j = 0; j < 3; ++j) {
            const CVector3& c = p[tri[static_cast<std::size_t>(j)]];
            t.corners[static_cast<std::size_t>(j)] = {c.x, c.y, c.z};
            t.uv[static_cast<std::size_t>(j)] = {0.0f, 0.0f};
            const float xyz[3] = {c.x, c.y, c.z};
            for (int k = 0; k < 3; ++k) {
                lo[static_cast<std::size_t>(k)] = std::min(lo[static_cast<std::size_t>(k)], xyz[k] - 0.01f);
                hi[static_cast<std::size_t>(k)] = std::max(hi[static_cast<std::size_t>(k)], xyz[k] + 0.01f);
            }
        }
        triangles.push_back(t);
        faces.push_back(t.corners);
    }
    formats::SmfDesc smf;
    smf.lods.push_back(formats::MakeTexturedNode("quad", triangles, formats::TextureMaterial("quad", "kv_quad.dds")));
    smf.tail.kind = 0;
    smf.tail.name = "kv_quad";
    smf.tail.boxMin = lo;
    smf.tail.boxMax = hi;
    smf.tail.adjacency = formats::TriangleAdjacency(faces);
    return smf;
}

// A placed quad with its scene item made by hand.
struct DecalQuad {
    DecalQuad(const CVector3& vCentre, const CVector3& vNormal, float fHalf) {
        scene_test::LoadMesh(mesh, formats::WriteSmf(QuadSmf(vCentre, vNormal, fHalf)));
        object.m_nVisible = 1;
        item.kind = CSceneItem::kKindStandardMesh;
        item.owner = &object;
        item.min = CVector3(mesh.m_Box.min);
        item.max = CVector3(mesh.m_Box.max);
    }
    CStandardMesh mesh;
    CStandardMeshObject object{&mesh};
    CSceneItem item;
};

// A flat terrain of patches of a few quads, with one hand-made scene item per patch (the patches of
// so few quads hold no cells of their own) sharing one visibility flag.
struct DecalGround {
    DecalGround(int nPatches, int nQuads, float fQuadSize,
                const std::function<float(float, float)>& fHeight = [](float, float) { return 0.0f; }) {
        scene_test::MakeTerrain(terrain, {nPatches, nPatches, nQuads, nQuads, fQuadSize}, fHeight);
        const float fSpan = static_cast<float>(nQuads) * fQuadSize;
        cell.visible = 1;
        for (int pz = 0; pz < nPatches; ++pz)
            for (int px = 0; px < nPatches; ++px) {
                auto p = std::make_unique<CSceneItem>();
                p->kind = CSceneItem::kKindTerrainCell;
                p->terrain = &terrain;
                p->owner = &cell;
                p->min = CVector3(static_cast<float>(px) * fSpan, 0.0f, static_cast<float>(pz) * fSpan);
                p->max = p->min.Add(CVector3(fSpan, 1.0f, fSpan));
                items.push_back(std::move(p));
            }
    }
    // The face under (x, z) of patch item nItem.
    int FaceAt(int nItem, float x, float z) const {
        const CSceneItem& it = *items[static_cast<std::size_t>(nItem)];
        const int col = static_cast<int>((x - it.min.x) / terrain.quadSize);
        const int row = static_cast<int>((z - it.min.z) / terrain.quadSize);
        const float fx = (x - it.min.x) / terrain.quadSize - static_cast<float>(col);
        const float fz = (z - it.min.z) / terrain.quadSize - static_cast<float>(row);
        return (row * terrain.quadsX + col) * 2 + (fx + fz > 1.0f ? 1 : 0);
    }
    CTerrain terrain;
    TerrainCell cell;
    std::vector<std::unique_ptr<CSceneItem>> items;
};

// One written vertex of the ring.
struct RingVertex {
    CVector3 p;
    float u, v;
};

class DecalManagerTest : public texture_test::RecordRendererTest {
protected:
    void SetUp() override {
        texture_test::RecordRendererTest::SetUp();
        m_nSavedGore = g_Option.m_nEnableGore;
        m_vSavedAmbient = g_vGlobalAmbient;
        g_Option.m_nEnableGore = 1;
        m_camera.SetEye(0.0f, 50.0f, 0.0f);
        g_pCamera = &m_camera;
        kv_srand(77);
        ASSERT_EQ(m_decals.LoadTextures(&m_renderer, nullptr), 1);
        ASSERT_NE(m_decals.Buffer(), nullptr);
        ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    }
    void TearDown() override {
        (void)m_renderer.EndScene();
        g_pCamera = nullptr;
        g_pSceneTree = nullptr;
        g_pDecalManager = nullptr;
        g_Option.m_nEnableGore = m_nSavedGore;
        g_vGlobalAmbient = m_vSavedAmbient;
        texture_test::RecordRendererTest::TearDown();
    }

    // Every vertex the live decals hold, decal by decal.
    std::vector<std::vector<RingVertex>> Fans() {
        std::vector<std::vector<RingVertex>> fans;
        BYTE* p = nullptr;
        EXPECT_EQ(m_decals.Buffer()->Lock(0, CDecalManager::kBufferBytes, &p, 0), D3D_OK);
        if (p == nullptr) return fans;
        for (const Decal& d : m_decals.Decals()) {
            std::vector<RingVertex> fan;
            for (int i = 0; i < d.nVertexCount; ++i) {
                float f[5];
                std::memcpy(f, p + (d.nFirstVertex + i) * CDecalManager::kVertexSize, sizeof f);
                fan.push_back({CVector3(f[0], f[1], f[2]), f[3], f[4]});
            }
            fans.push_back(fan);
        }
        (void)m_decals.Buffer()->Unlock();
        return fans;
    }
    // The area all live decals cover (their fans are planar and do not overlap on a flat surface).
    float CoveredArea() {
        float fArea = 0.0f;
        for (const std::vector<RingVertex>& fan : Fans())
            for (std::size_t i = 2; i < fan.size(); ++i) {
                const CVector3 e1 = fan[i - 1].p.Subtract(fan[0].p);
                const CVector3 e2 = fan[i].p.Subtract(fan[0].p);
                fArea += 0.5f * std::sqrt(e1.Cross(e2).LengthSq());
            }
        return fArea;
    }
    // The half-size the next draw gives a kind at scale 1, without using the draw.
    static float NextHalfSize(unsigned nSeed, int nKind) {
        kv_srand(nSeed);
        const float r = static_cast<float>(kv_rand()) / static_cast<float>(KV_RAND_MAX);
        const DecalKindRow& row = DecalKindTableRow(nKind);
        kv_srand(nSeed);
        return (1.0f - r) * row.fMinSize + r * row.fSize;
    }

    CCamera m_camera;
    CDecalManager m_decals;
    std::int16_t m_nSavedGore = 1;
    CVector3 m_vSavedAmbient;
};

// --- Kinds and refusals -------------------------------------------------------------------------

TEST_F(DecalManagerTest, TheKindTableAndTheSurfaceGroupsOfMaterialCodes) {
    const DecalKindRow& blood = DecalKindTableRow(0);
    EXPECT_STREQ(blood.szFile, "Decal\\Blood01.dds");
    EXPECT_STREQ(DecalKindTableRow(3).szFile, "Decal\\unit_exp.dds");
    EXPECT_STREQ(DecalKindTableRow(23).szFile, "Decal\\c_dirt_b.dds");
    EXPECT_FLOAT_EQ(DecalKindTableRow(2).fMinSize, 1.0f);
    EXPECT_FLOAT_EQ(DecalKindTableRow(4).fMaxDistance, 1000.0f);
    EXPECT_FLOAT_EQ(DecalKindTableRow(14).fSize, 50.0f);
    for (int k = 0; k < CDecalManager::kKindCount; ++k) {
        EXPECT_STREQ(m_decals.Kind(k).szFile, DecalKindTableRow(k).szFile) << k;
        EXPECT_EQ(m_decals.Kind(k).pTexture, nullptr) << k;  // no texture manager: drawn untextured
    }
    CDecalManager fresh;
    EXPECT_STREQ(fresh.Kind(5).szFile, "");
    EXPECT_FLOAT_EQ(fresh.Kind(5).fMaxDistance, 2000.0f);

    DecalQuad quad(CVector3(0.0f, 5.0f, 20.0f), CVector3(0.0f, 0.0f, -1.0f), 6.0f);
    struct Case {
        int nCode;
        int nOffset;  // from the base kind
    };
    const Case cases[] = {{101, 2}, {7, 8}, {55, 6}, {1, 0}, {114, 0}, {105, 0}, {110, 0}, {111, 0},
                          {100, 4}, {0, 8}, {2, 8}, {11, 8},  {12, 6}, {102, 8}, {104, 8}, {112, 8},
                          {113, 8}, {106, 6}, {-1, 6}};
    for (const int nBase : {CDecalManager::kBulletHoleBase, CDecalManager::kScorchBase})
        for (const Case& c : cases) {
            EXPECT_EQ(DecalGroupOffset(c.nCode), c.nOffset) << c.nCode;
            std::set<int> kinds;
            for (int i = 0; i < 12; ++i) {
                const std::size_t nBefore = m_decals.Decals().size();
                ASSERT_EQ(m_decals.AddSurfaceDecal(CVector3(0.0f, 5.0f, 20.0f), CVector3(0.0f, 0.0f, -1.0f), 0,
                                                   &quad.item, nBase, c.nCode, 1.0f),
                          1);
                ASSERT_GT(m_decals.Decals().size(), nBefore);
                kinds.insert(m_decals.Decals().back().nKind);
            }
            EXPECT_EQ(kinds, (std::set<int>{nBase + c.nOffset, nBase + c.nOffset + 1})) << c.nCode << " " << nBase;
        }
}

TEST_F(DecalManagerTest, RefusedDecalsAddNothingAndNoRingAnswersMinusOne) {
    const float nan = std::nanf("");
    struct Case {
        const char* szWhat;
        int nGore;
        int nKind;
        CVector3 vPosition;
        CVector3 vNormal;
        float fScale;
        int nExpected;
    };
    const CVector3 up(0.0f, 1.0f, 0.0f);
    const CVector3 eye(0.0f, 50.0f, 0.0f);
    const Case cases[] = {
        {"gore off, blood 0", 0, 0, eye, up, 1.0f, 0},
        {"gore off, blood 1", 0, 1, eye, up, 1.0f, 0},
        {"gore off, blood 2", 0, 2, eye, up, 1.0f, 0},
        {"gore off, burn mark", 0, 3, eye, up, 1.0f, 1},
        {"gore on, blood 0", 1, 0, eye, up, 1.0f, 1},
        {"bullet hole at 1001", 1, 4, eye.Add({1001.0f, 0.0f, 0.0f}), up, 1.0f, 0},
        {"bullet hole at 999", 1, 4, eye.Add({0.0f, 0.0f, 999.0f}), up, 1.0f, 1},
        {"scorch at 3999", 1, 14, eye.Add({0.0f, -3999.0f, 0.0f}), up, 1.0f, 1},
        {"scorch at 4001", 1, 14, eye.Add({0.0f, 0.0f, -4001.0f}), up, 1.0f, 0},
        {"blood at 2501", 1, 1, eye.Add({2501.0f, 0.0f, 0.0f}), up, 1.0f, 0},
        {"kind -1", 1, -1, eye, up, 1.0f, 0},
        {"kind 24", 1, 24, eye, up, 1.0f, 0},
        {"zero normal", 1, 4, eye, CVector3(), 1.0f, 0},
        {"normal not a number", 1, 4, eye, CVector3(nan, 1.0f, 0.0f), 1.0f, 0},
        {"position not a number", 1, 4, CVector3(0.0f, nan, 0.0f), up, 1.0f, 0},
        {"scale 0", 1, 4, eye, up, 0.0f, 0},
        {"negative scale", 1, 4, eye, up, -1.0f, 0},
        {"scale not a number", 1, 4, eye, up, nan, 0},
    };
    for (const Case& c : cases) {
        g_Option.m_nEnableGore = static_cast<std::int16_t>(c.nGore);
        // No surface: an accepted decal builds nothing and still answers 1.
        EXPECT_EQ(m_decals.AddDecal(c.vPosition, c.vNormal, 0, nullptr, c.nKind, c.fScale), c.nExpected) << c.szWhat;
    }
    EXPECT_TRUE(m_decals.Decals().empty());
    (void)m_decals.InvalidateDeviceObjects(&m_renderer);
    EXPECT_EQ(m_decals.AddDecal(eye, up, 0, nullptr, 4, 1.0f), -1);
    EXPECT_EQ(m_decals.AddSurfaceDecal(eye, up, 0, nullptr, 4, 55, 1.0f), -1);
}

// --- Clipping -----------------------------------------------------------------------------------

TEST(DecalClipTest, TrianglesInsideAcrossAndOutsideThePlanes) {
    const CVector3 tri[3] = {{0.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 4.0f}};
    CVector3 out[CDecalManager::kMaxPolygonPoints];
    // x >= -1: all inside, the same points in the same order.
    ASSERT_EQ(ClipPolygonByPlane(tri, 3, CPlane(1, 0, 0, 1), out, CDecalManager::kMaxPolygonPoints), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(out[i].x, tri[i].x);
    // x <= 2 (plane -x + 2): the corner at x = 4 is cut off, two crossings on x = 2.
    const CPlane cut(-1, 0, 0, 2);
    const int n = ClipPolygonByPlane(tri, 3, cut, out, CDecalManager::kMaxPolygonPoints);
    ASSERT_EQ(n, 4);
    int nOnPlane = 0;
    for (int i = 0; i < n; ++i) {
        EXPECT_GE(cut.DistanceToPoint(out[i]), -1e-5f) << i;
        if (std::fabs(out[i].x - 2.0f) < 1e-5f) ++nOnPlane;
    }
    EXPECT_EQ(nOnPlane, 2);
    // Outside all four planes of a square far away.
    const CPlane square[4] = {{1, 0, 0, -10}, {-1, 0, 0, 14}, {0, 0, 1, -10}, {0, 0, -1, 14}};
    for (const CPlane& p : square)
        EXPECT_EQ(ClipPolygonByPlane(tri, 3, p, out, CDecalManager::kMaxPolygonPoints) == 0, p.a > 0 || p.c > 0);
}

TEST(DecalClipTest, APolygonNeverOutgrowsItsBuffer) {
    // Random triangles through four random planes: at most 7 points, and nothing written past the
    // buffer; a clip that would need one point more than the buffer holds gives nothing.
    kv_srand(5);
    auto s = [] { return static_cast<float>(kv_rand()) / KV_RAND_MAX * 2.0f - 1.0f; };
    for (int k = 0; k < 500; ++k) {
        CVector3 a[CDecalManager::kMaxPolygonPoints + 1], b[CDecalManager::kMaxPolygonPoints + 1];
        const CVector3 guard(1234.0f, 1234.0f, 1234.0f);
        a[CDecalManager::kMaxPolygonPoints] = b[CDecalManager::kMaxPolygonPoints] = guard;
        for (int i = 0; i < 3; ++i) a[i] = CVector3(s(), s(), s());
        int n = 3;
        CVector3* pIn = a;
        CVector3* pOut = b;
        for (int p = 0; p < 4 && n > 0; ++p) {
            n = ClipPolygonByPlane(pIn, n, CPlane(s(), s(), s(), s() * 0.3f), pOut, CDecalManager::kMaxPolygonPoints);
            ASSERT_LE(n, 3 + p + 1);
            std::swap(pIn, pOut);
        }
        ASSERT_EQ(a[CDecalManager::kMaxPolygonPoints].x, guard.x);
        ASSERT_EQ(b[CDecalManager::kMaxPolygonPoints].x, guard.x);
    }
    CVector3 nine[9], out[9];
    for (int i = 0; i < 9; ++i) {
        const float t = 6.2831853f * static_cast<float>(i) / 9.0f;
        nine[i] = CVector3(std::cos(t), 0.0f, std::sin(t));
    }
    // Five corners kept and two crossings fit; one corner cut off would need ten points.
    EXPECT_EQ(ClipPolygonByPlane(nine, 9, CPlane(1, 0, 0, 0.1f), out, 9), 7);
    EXPECT_EQ(ClipPolygonByPlane(nine, 9, CPlane(0, 0, 1, 0.999f), out, 9), 9);
    EXPECT_EQ(ClipPolygonByPlane(nine, 9, CPlane(0, 0, 1, 0.95f), out, 9), 0);
}

// --- Building and spreading ---------------------------------------------------------------------

TEST_F(DecalManagerTest, ADecalOnOneTriangleReachesItsNeighbourAndCoversItsSquare) {
    DecalQuad quad(CVector3(0.0f, 5.0f, 20.0f), CVector3(0.0f, 0.0f, -1.0f), 6.0f);
    ASSERT_NE(quad.mesh.m_pAdjacency, nullptr);
    // On the diagonal between the two faces, so that each takes part of the square.
    const float s = NextHalfSize(11, 4);
    ASSERT_EQ(m_decals.AddDecal(CVector3(0.0f, 5.0f, 20.0f), CVector3(0.0f, 0.0f, -1.0f), 0, &quad.item, 4, 1.0f), 1);
    ASSERT_EQ(m_decals.Decals().size(), 2u);
    EXPECT_NEAR(CoveredArea(), 4.0f * s * s, 1e-3f);
    for (const std::vector<RingVertex>& fan : Fans())
        for (const RingVertex& v : fan) {
            EXPECT_NEAR(v.p.z, 20.0f - CDecalManager::kLift, 1e-5f);  // lifted along the normal
            EXPECT_GE(v.u, 0.0f);
            EXPECT_LE(v.u, 1.0f);
            EXPECT_GE(v.v, 0.0f);
            EXPECT_LE(v.v, 1.0f);
        }
    for (const Decal& d : m_decals.Decals()) {
        EXPECT_EQ(d.nKind, 4);
        EXPECT_FLOAT_EQ(d.fLife, CDecalManager::kLife);
        EXPECT_EQ(d.pSurface, &quad.item);
    }

    // Without the adjacency table (as a tree mesh keeps none) the decal stays on the face it hit.
    m_decals.RemoveAll();
    quad.mesh.m_pAdjacency.reset();
    ASSERT_EQ(m_decals.AddDecal(CVector3(0.0f, 5.0f, 20.0f), CVector3(0.0f, 0.0f, -1.0f), 0, &quad.item, 4, 1.0f), 1);
    EXPECT_EQ(m_decals.Decals().size(), 1u);
}

TEST_F(DecalManagerTest, AScorchAtAPatchCornerStopsAtThePatchBorder) {
    DecalGround ground(2, 2, 10.0f);  // four patches of 20 x 20
    const CVector3 corner(20.0f, 0.0f, 20.0f);
    m_camera.SetEye(20.0f, 30.0f, 20.0f);
    // The last quad's upper triangle of patch 0 touches the corner.
    ASSERT_EQ(m_decals.AddDecal(corner, CVector3(0.0f, 1.0f, 0.0f), 7, ground.items[0].get(), 14, 1.0f), 1);
    // At least 35 to each side: the whole patch and nothing beyond it.
    EXPECT_EQ(m_decals.Decals().size(), 8u);
    EXPECT_NEAR(CoveredArea(), 400.0f, 1e-2f);
    for (const std::vector<RingVertex>& fan : Fans())
        for (const RingVertex& v : fan) {
            EXPECT_GE(v.p.x, 0.0f);
            EXPECT_LE(v.p.x, 20.0f);
            EXPECT_GE(v.p.z, 0.0f);
            EXPECT_LE(v.p.z, 20.0f);
            EXPECT_NEAR(v.p.y, CDecalManager::kLift, 1e-6f);
        }
    // Inside one patch a small mark covers its whole square across quads and both triangles.
    m_decals.RemoveAll();
    const float s = NextHalfSize(3, 2);
    const CVector3 inside(30.0f, 0.0f, 10.0f);  // patch 1, on a quad corner
    ASSERT_EQ(m_decals.AddDecal(inside, CVector3(0.0f, 1.0f, 0.0f), ground.FaceAt(1, 30.2f, 10.2f),
                                ground.items[1].get(), 2, 1.0f),
              1);
    EXPECT_GE(m_decals.Decals().size(), 4u);
    EXPECT_NEAR(CoveredArea(), 4.0f * s * s, 1e-2f);
}

TEST_F(DecalManagerTest, ALargeScorchSpreadsOverAWholePatchOnce) {
    DecalGround ground(1, 32, 1.0f);  // 2048 triangles in 32 x 32 units
    m_camera.SetEye(16.0f, 30.0f, 16.0f);
    const CVector3 centre(16.5f, 0.0f, 16.25f);
    ASSERT_EQ(m_decals.AddDecal(centre, CVector3(0.0f, 1.0f, 0.0f), ground.FaceAt(0, 16.5f, 16.25f),
                                ground.items[0].get(), 14, 1.0f),
              1);
    EXPECT_EQ(m_decals.Decals().size(), 2048u);  // every face once
    EXPECT_NEAR(CoveredArea(), 1024.0f, 0.1f);
}

TEST_F(DecalManagerTest, ARandomVectorAlongTheNormalStillGivesTheSquare) {
    // The normal is the seeded draw's own random vector, so the first cross product vanishes.
    const unsigned nSeed = 2024;
    kv_srand(nSeed);
    (void)kv_rand();  // the size
    const float x = static_cast<float>(kv_rand()) / KV_RAND_MAX - 0.5f;
    const float y = static_cast<float>(kv_rand()) / KV_RAND_MAX - 0.5f;
    const float z = static_cast<float>(kv_rand()) / KV_RAND_MAX - 0.5f;
    const CVector3 n = CVector3(x, y, z).Normalize();
    const CVector3 centre(3.0f, 40.0f, 3.0f);
    DecalQuad quad(centre, n, 8.0f);
    const float s = NextHalfSize(nSeed, 4);
    ASSERT_EQ(m_decals.AddDecal(centre, n, 0, &quad.item, 4, 1.0f), 1);
    ASSERT_FALSE(m_decals.Decals().empty());
    EXPECT_NEAR(CoveredArea(), 4.0f * s * s, 1e-2f);
    for (const std::vector<RingVertex>& fan : Fans())
        for (const RingVertex& v : fan) {
            EXPECT_TRUE(std::isfinite(v.u) && std::isfinite(v.v));
            EXPECT_LE(std::sqrt(v.p.Subtract(centre).LengthSq()), s * std::sqrt(2.0f) + 0.02f);
        }
}

TEST_F(DecalManagerTest, FacesOrSurfacesOutsideTheirRangeBuildNothing) {
    DecalQuad quad(CVector3(0.0f, 5.0f, 20.0f), CVector3(0.0f, 0.0f, -1.0f), 6.0f);
    DecalGround ground(2, 2, 10.0f);
    const CVector3 n(0.0f, 0.0f, -1.0f);
    const CVector3 p(0.0f, 5.0f, 20.0f);
    for (const int nFace : {-1, 2, 1 << 20})
        EXPECT_EQ(m_decals.AddDecal(p, n, nFace, &quad.item, 4, 1.0f), 1) << nFace;
    for (const int nFace : {-1, 8})
        EXPECT_EQ(m_decals.AddDecal({5, 0, 5}, {0, 1, 0}, nFace, ground.items[0].get(), 4, 1.0f), 1) << nFace;
    // A terrain item whose box centre lies off the grid; a tree, a linked terrain cell.
    CSceneItem off = *ground.items[0];
    off.min = CVector3(-50.0f, 0.0f, 5.0f);
    off.max = CVector3(-30.0f, 1.0f, 15.0f);
    EXPECT_EQ(m_decals.AddDecal({5, 0, 5}, {0, 1, 0}, 0, &off, 4, 1.0f), 1);
    for (const std::int32_t nKind : {CSceneItem::kKindTreeMesh, CSceneItem::kKindLinkedTerrainCell}) {
        CSceneItem other = *ground.items[0];
        other.kind = nKind;
        EXPECT_EQ(m_decals.AddDecal({5, 0, 5}, {0, 1, 0}, 0, &other, 4, 1.0f), 1) << nKind;
    }
    // A standard mesh without a collision node.
    CStandardMesh empty;
    CStandardMeshObject emptyObject(&empty);
    CSceneItem emptyItem;
    emptyItem.owner = &emptyObject;
    EXPECT_EQ(m_decals.AddDecal(p, n, 0, &emptyItem, 4, 1.0f), 1);
    EXPECT_TRUE(m_decals.Decals().empty());

    // An adjacency entry past the faces is skipped like -1.
    quad.mesh.m_pAdjacency->m_Neighbours[0] = {99, -7, 1};
    quad.mesh.m_pAdjacency->m_Neighbours[1] = {1 << 30, 0, 2};
    EXPECT_EQ(m_decals.AddDecal(p, n, 0, &quad.item, 4, 1.0f), 1);
    EXPECT_EQ(m_decals.Decals().size(), 2u);
}

// The building as its steps read when written plainly: each face reached is clipped by the four
// planes in turn, its fan locked and written on its own at the ring's next place, and the
// spreading recurses into every neighbour not yet built, a face that kept nothing being clipped
// again from each neighbour that reaches it. Its ring and list, to hold against the manager's.
struct PlainDecalBuild {
    CDecalList list{CDecalManager::kMaxVertices};
    std::vector<float> ring = std::vector<float>(static_cast<std::size_t>(CDecalManager::kMaxVertices) * 5, 0.0f);
    std::vector<int> built;

    int BuildOnFace(int nFace, const DecalSquare& square, const DecalSurface& surface) {
        CVector3 a[CDecalManager::kMaxPolygonPoints], b[CDecalManager::kMaxPolygonPoints];
        int neighbours[3];
        if (!DecalFaceTriangle(surface, nFace, a, neighbours)) return -1;
        CVector3* pIn = a;
        CVector3* pOut = b;
        int n = 3;
        for (const CPlane& plane : square.planes) {
            n = ClipPolygonByPlane(pIn, n, plane, pOut, CDecalManager::kMaxPolygonPoints);
            if (n < 3) return -1;
            std::swap(pIn, pOut);
        }
        const std::int32_t nFirst = list.Place(n);
        const float fInvSpan = 1.0f / (2.0f * square.fHalfSize);
        for (int i = 0; i < n; ++i) {
            const CVector3& p = pIn[i];
            const CVector3 lifted = p.Add(square.vNormal.Scale(CDecalManager::kLift));
            float* f = &ring[static_cast<std::size_t>(nFirst + i) * 5];
            f[0] = lifted.x;
            f[1] = lifted.y;
            f[2] = lifted.z;
            f[3] = std::clamp(std::fabs(square.planes[0].DistanceToPoint(p)) * fInvSpan, 0.0f, 1.0f);
            f[4] = std::clamp(std::fabs(square.planes[2].DistanceToPoint(p)) * fInvSpan, 0.0f, 1.0f);
        }
        list.Add(Decal{nFirst, n, square.nKind, square.fLife, surface.pItem});
        built.push_back(nFace);
        for (const int nNext : neighbours)
            if (nNext >= 0 && nNext < surface.nFaces && std::find(built.begin(), built.end(), nNext) == built.end())
                (void)BuildOnFace(nNext, square, surface);
        return 1;
    }
    void Build(int nFace, const DecalSquare& square, const CSceneItem& item) {
        DecalSurface surface;
        if (!FindDecalSurface(item, surface) || nFace < 0 || nFace >= surface.nFaces) return;
        built.clear();
        (void)BuildOnFace(nFace, square, surface);
    }
};

class DecalBuildMatchTest : public DecalManagerTest {
protected:
    // A square of the half-size about the point on the normal, turned about it by the angle.
    static DecalSquare TurnedSquare(const CVector3& vPoint, const CVector3& vNormal, float fAngle, float fHalf) {
        const CVector3 n = vNormal.Normalize();
        const CVector3 a =
            n.Cross(std::fabs(n.x) < 0.5f ? CVector3(1.0f, 0.0f, 0.0f) : CVector3(0.0f, 1.0f, 0.0f)).Normalize();
        const CVector3 b = n.Cross(a);
        const CVector3 t1 = a.Scale(std::cos(fAngle)).Add(b.Scale(std::sin(fAngle)));
        return MakeDecalSquare(vPoint, n, t1, n.Cross(t1), fHalf, 14, CDecalManager::kLife);
    }
    // Builds the square both ways and holds the manager's list and ring against the plain build's,
    // bit for bit: every live decal's record and the vertices of its range, in order.
    void BuildBoth(int nFace, const DecalSquare& square, const CSceneItem& item) {
        m_decals.BuildSquare(nFace, square, item);
        m_plain.Build(nFace, square, item);
        const std::deque<Decal>& ours = m_decals.Decals();
        const std::deque<Decal>& plain = m_plain.list.Items();
        ASSERT_EQ(ours.size(), plain.size()) << m_nBuilt;
        BYTE* p = nullptr;
        ASSERT_EQ(m_decals.Buffer()->Lock(0, CDecalManager::kBufferBytes, &p, 0), D3D_OK);
        ASSERT_NE(p, nullptr);
        for (std::size_t i = 0; i < ours.size(); ++i) {
            const Decal& o = ours[i];
            const Decal& q = plain[i];
            ASSERT_TRUE(o.nFirstVertex == q.nFirstVertex && o.nVertexCount == q.nVertexCount && o.nKind == q.nKind &&
                        o.fLife == q.fLife && o.pSurface == q.pSurface)
                << "decal " << i << " of " << ours.size() << " after square " << m_nBuilt;
            const std::size_t nFrom = static_cast<std::size_t>(o.nFirstVertex) * 5;
            ASSERT_EQ(std::memcmp(p + nFrom * sizeof(float), &m_plain.ring[nFrom],
                                  static_cast<std::size_t>(o.nVertexCount) * CDecalManager::kVertexSize),
                      0)
                << "vertices of decal " << i << " after square " << m_nBuilt;
        }
        (void)m_decals.Buffer()->Unlock();
        m_nCompared += ours.size();
        ++m_nBuilt;
    }

    PlainDecalBuild m_plain;
    int m_nBuilt = 0;
    std::size_t m_nCompared = 0;
};

TEST_F(DecalBuildMatchTest, TheDemoGroundGetsThePlainBuildsFansBitForBitThroughTheRingsRestart) {
    // The demo content's test ground (its ramp and basin), a patch item each: scorches, burn marks
    // and bullet holes at seeded points, turned at seeded angles, until the ring has gone round.
    DecalGround ground(kvcontent::kTestGroundPatches, kvcontent::kTestGroundQuads, kvcontent::kTestGroundQuadSize,
                       kvcontent::TestGroundHeight);
    const float fSpan = static_cast<float>(kvcontent::kTestGroundQuads) * kvcontent::kTestGroundQuadSize;
    kv_srand(4711);
    const auto draw = [] { return static_cast<float>(kv_rand()) / KV_RAND_MAX; };
    bool bRestarted = false;
    for (int i = 0; i < 160; ++i) {
        const float x = 4.0f + draw() * (2.0f * fSpan - 8.0f), z = 4.0f + draw() * (2.0f * fSpan - 8.0f);
        const int nItem = static_cast<int>(z / fSpan) * kvcontent::kTestGroundPatches + static_cast<int>(x / fSpan);
        const float fHalf = (i % 5 == 4 ? 2.0f : i % 5 == 3 ? 120.0f : 50.0f) * (0.7f + 0.3f * draw());
        const CVector3 point(x, kvcontent::TestGroundHeight(x, z), z);
        const CVector3 normal(draw() - 0.5f, 3.0f, draw() - 0.5f);
        const int nFirstBefore = m_decals.Decals().empty() ? -1 : m_decals.Decals().back().nFirstVertex;
        BuildBoth(ground.FaceAt(nItem, x, z), TurnedSquare(point, normal, 6.3f * draw(), fHalf),
                  *ground.items[static_cast<std::size_t>(nItem)]);
        if (HasFatalFailure()) return;
        bRestarted = bRestarted || (!m_decals.Decals().empty() && m_decals.Decals().back().nFirstVertex < nFirstBefore);
    }
    EXPECT_TRUE(bRestarted);
    EXPECT_GT(m_nCompared, 10000u);  // the live decals held against the plain ones, summed over the squares
}

TEST_F(DecalBuildMatchTest, DemoAndGeneratedMeshesGetThePlainBuildsFansBitForBit) {
    // The demo's standard meshes and a bumpy sheet of small faces with its adjacency, turned and
    // placed; a square of each size class from the centre of every few faces.
    std::vector<std::string> meshes;
    for (const std::string& name : kvcontent::DemoStandardMeshNames())
        meshes.push_back(kvcontent::WriteDemoStandardMesh(name.c_str()));
    {
        constexpr int kCells = 24;
        std::vector<formats::TexturedTriangle> triangles;
        std::vector<formats::WorldTriangle> faces;
        const auto corner = [](int i, int j) {
            const float x = static_cast<float>(i) * 3.0f, y = static_cast<float>(j) * 3.0f;
            return formats::Vec3{x, y, 4.0f * std::sin(x * 0.11f) * std::cos(y * 0.07f)};
        };
        for (int j = 0; j < kCells; ++j)
            for (int i = 0; i < kCells; ++i) {
                const bool bFlip = (i + j) % 2 == 1;
                const formats::WorldTriangle tris[2] = {
                    {corner(i, j), corner(i + 1, j), bFlip ? corner(i, j + 1) : corner(i + 1, j + 1)},
                    {bFlip ? corner(i + 1, j) : corner(i, j), corner(i + 1, j + 1), corner(i, j + 1)}};
                for (const formats::WorldTriangle& tri : tris) {
                    formats::TexturedTriangle t;
                    t.flag = 7;
                    t.corners = tri;
                    triangles.push_back(t);
                    faces.push_back(tri);
                }
            }
        formats::SmfDesc smf;
        smf.lods.push_back(
            formats::MakeTexturedNode("sheet", triangles, formats::TextureMaterial("sheet", "kv_s.dds")));
        smf.tail.kind = 0;
        smf.tail.name = "kv_sheet";
        smf.tail.boxMin = {-1.0f, -1.0f, -5.0f};
        smf.tail.boxMax = {kCells * 3.0f + 1.0f, kCells * 3.0f + 1.0f, 5.0f};
        smf.tail.adjacency = formats::TriangleAdjacency(faces);
        meshes.push_back(formats::WriteSmf(smf));
    }
    ASSERT_GE(meshes.size(), 2u);
    kv_srand(99);
    const auto draw = [] { return static_cast<float>(kv_rand()) / KV_RAND_MAX; };
    int nSpreading = 0;
    for (std::size_t m = 0; m < meshes.size(); ++m) {
        ASSERT_FALSE(meshes[m].empty()) << m;
        CStandardMesh mesh;
        scene_test::LoadMesh(mesh, meshes[m]);
        // The generated sheet spreads over its adjacency; a demo mesh without one keeps to its face.
        if (m + 1 == meshes.size()) {
            ASSERT_NE(mesh.m_pAdjacency, nullptr);
        }
        nSpreading += mesh.m_pAdjacency != nullptr ? 1 : 0;
        CStandardMeshObject object(&mesh);
        CMatrix4 world = CMatrix4::Identity();
        world.SetRotationAxis(CVector3(draw(), 1.0f, draw()), 6.3f * draw());
        world.m[3][0] = 100.0f * draw();
        world.m[3][1] = 20.0f;
        world.m[3][2] = 100.0f * draw();
        object.m_Transform.world = world;
        CSceneItem item;
        item.kind = CSceneItem::kKindStandardMesh;
        item.owner = &object;
        DecalSurface surface;
        ASSERT_TRUE(FindDecalSurface(item, surface)) << m;
        for (int nFace = 0; nFace < surface.nFaces; nFace += 1 + surface.nFaces / 40) {
            CVector3 c[3];
            int neighbours[3];
            ASSERT_TRUE(DecalFaceTriangle(surface, nFace, c, neighbours));
            const CVector3 centre = c[0].Add(c[1]).Add(c[2]).Scale(1.0f / 3.0f);
            const CVector3 normal = c[1].Subtract(c[0]).Cross(c[2].Subtract(c[0]));
            if (normal.LengthSq() < 1e-12f) continue;
            const float fHalf = (nFace % 3 == 0 ? 2.0f : nFace % 3 == 1 ? 12.0f : 40.0f) * (0.5f + draw());
            BuildBoth(nFace, TurnedSquare(centre, normal, 6.3f * draw(), fHalf), item);
            if (HasFatalFailure()) return;
        }
        // The records point at this mesh's item: they go with it.
        m_decals.RemoveAll();
        m_plain.list.Clear();
    }
    EXPECT_GE(nSpreading, 2);
    EXPECT_GT(m_nBuilt, 40);
    EXPECT_GT(m_nCompared, 1000u);
}

// --- Lifetime, ring and drawing -----------------------------------------------------------------

TEST_F(DecalManagerTest, DecalsFadeInTheAmbientColourOverTenSecondsWhereTheirSurfaceIsSeen) {
    DecalGround ground(2, 2, 10.0f);
    m_camera.SetEye(10.0f, 30.0f, 10.0f);
    CTexture picture;
    ASSERT_EQ(m_renderer.CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &picture), D3D_OK);
    m_decals.m_Kinds[12].pTexture = &picture;
    g_vGlobalAmbient = CVector3(0.5f, 0.25f, 1.0f);
    // A caller's second colour argument, which the draw replaces and hands back.
    ASSERT_EQ(m_renderer.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE), D3D_OK);
    ASSERT_EQ(m_decals.AddDecal({5.2f, 0, 5.3f}, {0, 1, 0}, ground.FaceAt(0, 5.2f, 5.3f), ground.items[0].get(), 12,
                                1.0f),
              1);
    const std::size_t nDecals = m_decals.Decals().size();
    ASSERT_GE(nDecals, 1u);
    ASSERT_EQ(m_decals.Update(9.5f), 1);
    ASSERT_EQ(m_decals.Decals().size(), nDecals);

    int nExpected = 0;
    for (const Decal& d : m_decals.Decals()) nExpected += d.nVertexCount - 2;
    EXPECT_EQ(m_decals.Render(&m_renderer), nExpected);
    ASSERT_EQ(m_pLog->DrawCount(), nDecals);
    for (std::size_t i = 0; i < nDecals; ++i) {
        const Decal& d = m_decals.Decals()[i];
        EXPECT_EQ(m_pLog->Draw(i).type, D3DPT_TRIANGLEFAN);
        EXPECT_EQ(m_pLog->Draw(i).nStartVertex, static_cast<UINT>(d.nFirstVertex));
        EXPECT_EQ(m_pLog->Draw(i).nPrimitives, static_cast<UINT>(d.nVertexCount - 2));
        EXPECT_EQ(m_pLog->Draw(i).nStreamStride, static_cast<UINT>(CDecalManager::kVertexSize));
        EXPECT_EQ(m_pLog->StateAtDraw(i).textures[0], picture.m_pTexture);
    }
    const platform::d3d::CDeviceState& s = m_pLog->StateAtDraw(0).state;
    EXPECT_EQ(s.rs[D3DRS_TEXTUREFACTOR], 0x7F7F3FFFu);  // alpha half a second from the end
    EXPECT_EQ(s.fvf, static_cast<DWORD>(D3DFVF_XYZ | D3DFVF_TEX1));
    EXPECT_EQ(s.rs[D3DRS_ZFUNC], static_cast<DWORD>(D3DCMP_LESSEQUAL));
    EXPECT_EQ(s.rs[D3DRS_ZWRITEENABLE], static_cast<DWORD>(FALSE));
    EXPECT_EQ(s.rs[D3DRS_ZBIAS], 2u);
    EXPECT_EQ(s.rs[D3DRS_ALPHABLENDENABLE], static_cast<DWORD>(TRUE));
    EXPECT_EQ(s.rs[D3DRS_ALPHATESTENABLE], static_cast<DWORD>(FALSE));
    EXPECT_EQ(s.rs[D3DRS_SRCBLEND], static_cast<DWORD>(D3DBLEND_SRCALPHA));
    EXPECT_EQ(s.rs[D3DRS_DESTBLEND], static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
    EXPECT_EQ(s.tss[0][D3DTSS_COLORARG1], static_cast<DWORD>(D3DTA_TFACTOR));
    EXPECT_EQ(s.tss[0][D3DTSS_COLORARG2], static_cast<DWORD>(D3DTA_TEXTURE));
    EXPECT_EQ(s.tss[0][D3DTSS_COLOROP], static_cast<DWORD>(D3DTOP_MODULATE2X));
    EXPECT_EQ(s.tss[0][D3DTSS_ALPHAARG1], static_cast<DWORD>(D3DTA_TFACTOR));
    EXPECT_EQ(s.tss[0][D3DTSS_ALPHAARG2], static_cast<DWORD>(D3DTA_TEXTURE));
    EXPECT_EQ(s.tss[0][D3DTSS_ALPHAOP], static_cast<DWORD>(D3DTOP_MODULATE));
    EXPECT_EQ(m_pLog->StateAtDraw(0).textures[1], nullptr);
    EXPECT_EQ(DeviceRenderState(D3DRS_ZBIAS), 0u);
    EXPECT_EQ(DeviceRenderState(D3DRS_ZWRITEENABLE), static_cast<DWORD>(TRUE));
    DWORD v = 0;
    ASSERT_EQ(Dev()->GetTextureStageState(0, D3DTSS_COLORARG1, &v), D3D_OK);
    EXPECT_EQ(v, static_cast<DWORD>(D3DTA_CURRENT));
    ASSERT_EQ(Dev()->GetTextureStageState(0, D3DTSS_COLORARG2, &v), D3D_OK);
    EXPECT_EQ(v, static_cast<DWORD>(D3DTA_DIFFUSE));
    ASSERT_EQ(Dev()->GetTextureStageState(0, D3DTSS_COLOROP, &v), D3D_OK);
    EXPECT_EQ(v, static_cast<DWORD>(D3DTOP_MODULATE));

    // A surface the frame's culling did not see draws nothing; a full life draws opaque.
    ground.cell.visible = 0;
    EXPECT_EQ(m_decals.Render(&m_renderer), 0);
    EXPECT_EQ(m_pLog->DrawCount(), nDecals);
    ground.cell.visible = 1;
    (void)m_decals.Update(0.49f);
    EXPECT_EQ(m_decals.Decals().size(), nDecals);
    (void)m_decals.Update(0.02f);  // ten seconds and a bit
    EXPECT_TRUE(m_decals.Decals().empty());
    EXPECT_EQ(m_decals.Render(&m_renderer), 0);
    ASSERT_EQ(m_decals.AddDecal({5.2f, 0, 5.3f}, {0, 1, 0}, ground.FaceAt(0, 5.2f, 5.3f), ground.items[0].get(), 12,
                                1.0f),
              1);
    (void)m_decals.Update(CDecalManager::kLife);  // exactly ten seconds: gone
    EXPECT_TRUE(m_decals.Decals().empty());
    m_decals.m_Kinds[12].pTexture = nullptr;
}

TEST_F(DecalManagerTest, TheRingRestartsAtZeroAndDropsTheDecalsItOverwrites) {
    DecalGround ground(1, 32, 4.0f);  // 128 x 128
    m_camera.SetEye(64.0f, 30.0f, 64.0f);
    bool bWrapped = false;
    std::size_t nMost = 0;
    for (int nAdded = 0; !bWrapped && nAdded < 100; ++nAdded) {
        const float x = 40.0f + 7.0f * static_cast<float>(nAdded % 7);
        ASSERT_EQ(m_decals.AddDecal({x, 0.0f, 64.0f}, {0, 1, 0}, ground.FaceAt(0, x, 64.0f), ground.items[0].get(), 22,
                                    1.0f),
                  1);
        // Until the ring restarts the decals lie in list order one after the other from 0.
        const auto& all = m_decals.Decals();
        for (std::size_t i = 1; i < all.size() && !bWrapped; ++i) {
            if (all[i].nFirstVertex == all[i - 1].nFirstVertex + all[i - 1].nVertexCount) continue;
            bWrapped = true;
            EXPECT_EQ(all[i].nFirstVertex, 0) << i;
            EXPECT_GT(all[i - 1].nFirstVertex + all[i - 1].nVertexCount + all[i].nVertexCount,
                      CDecalManager::kMaxVertices);
        }
        if (!bWrapped) {
            ASSERT_EQ(all.front().nFirstVertex, 0);
            nMost = all.size();
        }
    }
    ASSERT_TRUE(bWrapped);
    const auto& decals = m_decals.Decals();
    EXPECT_NE(decals.front().nFirstVertex, 0);  // the oldest decals at the start of the ring went
    EXPECT_GT(nMost, 0u);
    for (std::size_t i = 0; i < decals.size(); ++i) {
        EXPECT_LE(decals[i].nFirstVertex + decals[i].nVertexCount, CDecalManager::kMaxVertices);
        for (std::size_t j = i + 1; j < decals.size(); ++j)
            ASSERT_TRUE(decals[i].nFirstVertex + decals[i].nVertexCount <= decals[j].nFirstVertex ||
                        decals[j].nFirstVertex + decals[j].nVertexCount <= decals[i].nFirstVertex)
                << i << " " << j;
    }
    // What each live decal's range holds is its own square's piece: lifted ground within reach.
    for (const std::vector<RingVertex>& fan : Fans())
        for (const RingVertex& v : fan) ASSERT_NEAR(v.p.y, CDecalManager::kLift, 1e-6f);
}

TEST_F(DecalManagerTest, NoOldDecalDrawsAfterTheDeviceIsLostOrTheLevelCleared) {
    auto ground = std::make_unique<DecalGround>(2, 2, 10.0f);
    m_camera.SetEye(10.0f, 30.0f, 10.0f);
    const auto add = [&] {
        return m_decals.AddDecal({5.2f, 0, 5.3f}, {0, 1, 0}, ground->FaceAt(0, 5.2f, 5.3f), ground->items[0].get(),
                                 20, 1.0f);
    };
    ASSERT_EQ(add(), 1);
    ASSERT_FALSE(m_decals.Decals().empty());
    EXPECT_EQ(m_decals.InvalidateDeviceObjects(&m_renderer), 1);
    EXPECT_EQ(m_decals.Buffer(), nullptr);
    EXPECT_TRUE(m_decals.Decals().empty());
    EXPECT_EQ(m_decals.Render(&m_renderer), 0);
    EXPECT_EQ(m_decals.RestoreDeviceObjects(&m_renderer), 1);
    ASSERT_NE(m_decals.Buffer(), nullptr);
    EXPECT_EQ(m_decals.Render(&m_renderer), 0);
    EXPECT_EQ(m_pLog->DrawCount(), 0u);

    // The level's surfaces go with the level clear: the decals go first, and a draw afterwards
    // touches none of the freed records.
    ASSERT_EQ(add(), 1);
    m_decals.RemoveAll();
    ground.reset();
    EXPECT_EQ(m_decals.Render(&m_renderer), 0);
    EXPECT_EQ(m_decals.Update(0.1f), 1);
    EXPECT_NE(m_decals.Buffer(), nullptr);  // the ring stays
    EXPECT_EQ(m_pLog->DrawCount(), 0u);
}

// --- Blood spray and the commands' decal --------------------------------------------------------

// A flat ground of one patch (16 x 16 quads of 8) under the scene tree, with a pine standing on it.
struct DecalSprayLevel {
    DecalSprayLevel() {
        scene_test::MakeTerrain(terrain, {1, 1, 16, 16, 8.0f}, [](float, float) { return 0.0f; });
        scene_test::AddAllCells(tree, terrain);
        scene_test::LoadMesh(pine, formats::WriteTmf(formats::MakeDemoPineTmf()));
        pineObject.m_Transform.SetPosition(100.0f, 0.0f, 100.0f);
        tree.AddTreeMeshObject(&pineObject);
        (void)tree.Generate();
        for (const auto& p : tree.m_Items)
            if (p->kind == CSceneItem::kKindTerrainCell) static_cast<TerrainCell*>(p->owner)->visible = 1;
    }
    CTerrain terrain;
    CTreeMesh pine;
    CTreeMeshObject pineObject{&pine};
    CSceneHirerachyTree tree;
};

class DecalSprayTest : public DecalManagerTest {
protected:
    void SetUp() override {
        DecalManagerTest::SetUp();
        m_camera.SetEye(64.0f, 20.0f, 64.0f);
        g_pSceneTree = &m_level.tree;
        g_pDecalManager = &m_decals;
    }
    // How many draws of the calling thread's sequence fn used, from nSeed (at most 200).
    static int DrawsUsed(unsigned nSeed, const std::function<void()>& fn) {
        kv_srand(nSeed);
        fn();
        const int nAfter[3] = {kv_rand(), kv_rand(), kv_rand()};
        kv_srand(nSeed);
        std::vector<int> seq;
        for (int i = 0; i < 203; ++i) seq.push_back(kv_rand());
        for (int k = 0; k <= 200; ++k)
            if (seq[static_cast<std::size_t>(k)] == nAfter[0] && seq[static_cast<std::size_t>(k) + 1] == nAfter[1] &&
                seq[static_cast<std::size_t>(k) + 2] == nAfter[2])
                return k;
        return -1;
    }

    DecalSprayLevel m_level;
};

TEST_F(DecalSprayTest, RaysAreCountPlusADrawModuloTheExtraCount) {
    // With gore off every blood decal is refused before it draws: each ray that meets the ground
    // takes three scatter draws and one kind draw.
    g_Option.m_nEnableGore = 0;
    const CVector3 origin(64.0f, 10.0f, 64.0f);
    const CVector3 down(0.0f, -1.0f, 0.0f);
    struct Case {
        int nCount, nExtra;
    };
    for (const Case& c : {Case{8, 3}, Case{8, 0}, Case{2, 1}, Case{0, -2}, Case{5, 7}}) {
        for (const unsigned nSeed : {1u, 99u, 4321u}) {
            kv_srand(nSeed);
            const int nRays = c.nCount + (c.nExtra >= 1 ? kv_rand() % c.nExtra : 0);
            const int nUsed =
                DrawsUsed(nSeed, [&] { SprayBloodDecals(origin, down, 100.0f, c.nCount, c.nExtra, 2); });
            EXPECT_EQ(nUsed, (c.nExtra >= 1 ? 1 : 0) + 4 * nRays) << c.nCount << " " << c.nExtra << " " << nSeed;
        }
    }
    EXPECT_TRUE(m_decals.Decals().empty());
}

TEST_F(DecalSprayTest, TheSizeClassChoosesTheBloodKinds) {
    const CVector3 origin(64.0f, 10.0f, 64.0f);
    struct Case {
        int nClass;
        std::set<int> kinds;
    };
    for (const Case& c : {Case{0, {2, 3}}, Case{1, {1, 2}}, Case{2, {0, 1}}, Case{5, {0, 1}}}) {
        m_decals.RemoveAll();
        kv_srand(static_cast<unsigned>(10 + c.nClass));
        SprayBloodDecals(origin, {0.0f, -1.0f, 0.0f}, 100.0f, 16, 1, c.nClass);
        std::set<int> kinds;
        for (const Decal& d : m_decals.Decals()) kinds.insert(d.nKind);
        EXPECT_EQ(kinds, c.kinds) << c.nClass;
    }
}

TEST_F(DecalSprayTest, MissesTreesAndNearZeroDirectionsLeaveNoBlood) {
    // Upwards nothing is hit.
    SprayBloodDecals({64.0f, 10.0f, 64.0f}, {0.0f, 1.0f, 0.0f}, 5.0f, 10, 3, 2);
    EXPECT_TRUE(m_decals.Decals().empty());
    // From inside the pine's trunk every ray meets the trunk first: a tree gets no decal.
    SprayBloodDecals({100.0f, 6.0f, 100.0f}, {1.0f, 0.0f, 0.0f}, 100.0f, 6, 1, 2);
    ASSERT_TRUE(m_level.tree.m_bHit);
    ASSERT_NE(m_level.tree.m_pHitItem, nullptr);
    EXPECT_EQ(m_level.tree.m_pHitItem->kind, CSceneItem::kKindTreeMesh);
    EXPECT_TRUE(m_decals.Decals().empty());

    // A direction that the scatter cancels to almost nothing stays that short: 100 times it does
    // not reach the ground 10 below, where the same direction normalised would.
    const unsigned nSeed = 31;
    kv_srand(nSeed);
    float sc[3];
    for (float& f : sc) f = (static_cast<float>(kv_rand()) / KV_RAND_MAX - 0.5f) * 1.25f;
    for (const float fResidue : {5e-7f, 1e-2f}) {
        const CVector3 d(-sc[0], -sc[1] - fResidue, -sc[2]);
        kv_srand(nSeed);
        SprayBloodDecals({64.0f, 10.0f, 64.0f}, d, 100.0f, 1, 0, 2);
        EXPECT_EQ(m_decals.Decals().empty(), fResidue < 1e-6f) << fResidue;
    }
}

TEST_F(DecalSprayTest, TheCommandsDecalBuildsOnTheTreesLastHit) {
    const CVector3 from(50.0f, 10.0f, 50.0f);
    m_level.tree.RayTrace(from, from.Add({0.0f, -100.0f, 0.0f}), CSceneHirerachyTree::kRayTriangle);
    ASSERT_TRUE(m_level.tree.m_bHit);
    Effects::AddDecal(m_level.tree.m_vHitPoint, m_level.tree.m_vHitNormal, 3, 1.0f);
    ASSERT_FALSE(m_decals.Decals().empty());
    for (const Decal& d : m_decals.Decals()) {
        EXPECT_EQ(d.nKind, 3);
        EXPECT_EQ(d.pSurface->kind, CSceneItem::kKindTerrainCell);
    }
    // A ray that hit nothing leaves nothing to build on.
    m_decals.RemoveAll();
    m_level.tree.RayTrace(from, from.Add({0.0f, 100.0f, 0.0f}), CSceneHirerachyTree::kRayTriangle);
    Effects::AddDecal(from, {0.0f, 1.0f, 0.0f}, 3, 1.0f);
    EXPECT_TRUE(m_decals.Decals().empty());
    // Without a manager or a tree nothing happens at all.
    g_pDecalManager = nullptr;
    m_level.tree.RayTrace(from, from.Add({0.0f, -100.0f, 0.0f}), CSceneHirerachyTree::kRayTriangle);
    Effects::AddDecal(m_level.tree.m_vHitPoint, m_level.tree.m_vHitNormal, 3, 1.0f);
    SprayBloodDecals(from, {0.0f, -1.0f, 0.0f}, 100.0f, 4, 1, 2);
    g_pDecalManager = &m_decals;
    g_pSceneTree = nullptr;
    SprayBloodDecals(from, {0.0f, -1.0f, 0.0f}, 100.0f, 4, 1, 2);
    EXPECT_TRUE(m_decals.Decals().empty());
}

}  // namespace decal_test
