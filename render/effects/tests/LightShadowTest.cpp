// The blob shadows' receiver pass and the projected lights on the recording device, over a scene
// tree of terrain built in the test: which triangles are kept and drawn, the clip planes and the
// states around the draw, the receiver array's bound, the lights' refusals, ring, ageing, device
// loss and texture matrices.
#include <kv/d3d8/D3D8.h>

#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "Collision/scene/tests/SceneTestLevel.h"
#include "engine/camera/Camera.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "game/leveldata/LevelDrawables.h"
#include "game/options/GameOption.h"
#include "models/shadow/ShadowMap.h"
#include "render/effects/AttenuationLights.h"
#include "render/effects/BlobShadows.h"
#include "render/effects/Effects.h"
#include "render/effects/tests/EffectTestSupport.h"

namespace {

// 2 x 2 patches of 32 x 32 quads of 64 units (4096 square) with a ridge along x = 2048 for the
// facing tests; flat with the ridge height 0.
struct LightShadowLevel {
    // Height is |x - 2048| times the slope, so the ground is lowest at x = 2048 and rises to both
    // sides. With 0.5 the upward normals run along (0.5, 1, 0) west of that line and along (-0.5,
    // 1, 0) east of it; with 0 every normal points straight up.
    explicit LightShadowLevel(float fRidgeSlope) {
        const float fSlope = fRidgeSlope;
        scene_test::MakeTerrain(terrain, {2, 2, 32, 32, 64.0f},
                                [fSlope](float x, float) { return std::fabs(x - 2048.0f) * fSlope; });
        scene_test::AddAllCells(tree, terrain);
        (void)tree.Generate();
    }
    // Declared before the tree, so it is destroyed after it: the terrain the tree was filled from
    // outlives the tree.
    CTerrain terrain;
    CSceneHirerachyTree tree;
};

// The effects read their renderer, camera, scene tree, sun and detail level from globals. SetUp
// points these at the fixture's own objects or saves them, each test sets the tree and sun it
// needs, and TearDown puts them back so that no test sees another's values.
class LightShadowTest : public texture_test::RecordRendererTest {
protected:
    void SetUp() override {
        texture_test::RecordRendererTest::SetUp();
        effects_test::SetGameRenderer(&m_renderer);
        m_savedLight = g_vLightDirection;
        m_savedDetail = g_Option.m_nEffectDetail;
        g_pCamera = &m_camera;
        // The eye 50 above the ground's south edge at x = 2048, looking north (+z), far 10000.
        m_camera.SetEye(2048.0f, 50.0f, 0.0f);
        // A pure translation that moves the eye to the origin, so camera space is (x - 2048, y -
        // 50, z). The texture matrix test computes its expected values from this.
        CMatrix4 view;
        view.m[3][0] = -2048.0f;
        view.m[3][1] = -50.0f;
        effects_test::LookThrough(m_renderer, view, 10000.0f);
        ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    }
    void TearDown() override {
        (void)m_renderer.EndScene();
        // Frees the receiver array that MakeReceivers or InitBlobShadows left in the global, while
        // the renderer is still set up.
        ReleaseBlobShadows();
        // In the blob shadow tests the tree is a local of the test body and is already destroyed
        // here, so the global must not keep its address for the next test.
        g_pSceneTree = nullptr;
        g_pCamera = nullptr;
        g_vLightDirection = m_savedLight;
        g_Option.m_nEffectDetail = m_savedDetail;
        effects_test::ClearView();
        effects_test::SetGameRenderer(nullptr);
        texture_test::RecordRendererTest::TearDown();
    }
    // The receiver array and no shadow map or blob (those need the data folders).
    static void MakeReceivers() {
        // Releasing first keeps a second call from leaking the earlier array. The new one belongs
        // to the global and goes with the next ReleaseBlobShadows.
        ReleaseBlobShadows();
        g_pBlobReceivers = new BlobReceiverVertex[kBlobReceiverVertices];
    }

    CCamera m_camera;
    CVector3 m_savedLight;
    std::int16_t m_savedDetail = 2;
};

// --- Blob shadows -------------------------------------------------------------------------------

TEST_F(LightShadowTest, OnlyTrianglesFacingTheSunAreCopiedInTheShadowColour) {
    LightShadowLevel level(0.5f);
    g_pSceneTree = &level.tree;
    MakeReceivers();
    struct Case {
        CVector3 vLight;
        bool bSome;  // some triangles kept
        bool bAll;   // every triangle kept
    };
    // The sun leans only a little upwards in the first two cases, so that one slope turns away.
    // For (1, 0.2, 0) before normalising, the west normal (0.5, 1, 0) gives 0.5 + 0.2 = 0.7 and is
    // kept, while the east normal (-0.5, 1, 0) gives -0.5 + 0.2 = -0.3 and is dropped.
    const Case cases[] = {
        {CVector3(1.0f, 0.2f, 0.0f).Normalize(), true, false},   // the west slope only
        {CVector3(-1.0f, 0.2f, 0.0f).Normalize(), true, false},  // the east slope only
        {CVector3(0.0f, 1.0f, 0.0f), true, true},                // overhead: both slopes
        {CVector3(0.0f, -1.0f, 0.0f), false, false},             // from below: none
    };
    // On the line where the two slopes meet, so the query reports triangles of both and a
    // one-sided sun has something to reject.
    const CVector3 vCentre(2048.0f, 20.0f, 1000.0f);
    for (const Case& c : cases) {
        g_vLightDirection = c.vLight;
        // The log runs on through all four cases, so each one is judged by the draws added since
        // this count.
        const size_t nDraws = m_pLog->DrawCount();
        const int nResult = DrawBlobShadow(&m_renderer, vCentre, CVector3(10.0f, 10.0f, 10.0f), 200.0f);
        // What the tree reported, scanned by brute force.
        std::vector<scene_test::Tri> expected;
        // DrawBlobShadow leaves its query's result in the tree: one normal per triangle in
        // m_RangeNormals and three points per triangle in m_RangePoints. The expected set is built
        // from those, so it must be read before the next query.
        const size_t nTris = level.tree.m_RangeNormals.size();
        ASSERT_GT(nTris, 0u);
        for (size_t t = 0; t < nTris; ++t) {
            // Only a negative dot product is skipped; a triangle edge-on to the sun, with a
            // product of exactly 0, counts as facing it.
            if (level.tree.m_RangeNormals[t].Dot(c.vLight) < 0.0f) continue;
            const CVector3* p = &level.tree.m_RangePoints[t * 3];
            expected.push_back(scene_test::MakeTri(p[0], p[1], p[2]));
        }
        EXPECT_EQ(!expected.empty(), c.bSome) << c.vLight.x;
        EXPECT_EQ(expected.size() == nTris, c.bAll) << c.vLight.x;
        // The result says whether something was drawn, 1 or 0; it is not the number of triangles.
        EXPECT_EQ(nResult, c.bSome ? 1 : 0);
        if (!c.bSome) {
            EXPECT_EQ(m_pLog->DrawCount(), nDraws);
            continue;
        }
        ASSERT_EQ(m_pLog->DrawCount(), nDraws + 1);
        EXPECT_EQ(m_pLog->Draw(nDraws).nPrimitives, expected.size());
        std::vector<scene_test::Tri> drawn;
        for (size_t t = 0; t < expected.size(); ++t) {
            // The kept triangles are packed from the start of the array with no gaps for the
            // rejected ones, so triangle t is at vertex 3t whatever its index in the tree's list
            // was.
            const BlobReceiverVertex* v = &g_pBlobReceivers[t * 3];
            for (int k = 0; k < 3; ++k) EXPECT_EQ(v[k].dwColour, kBlobReceiverColour);
            drawn.push_back(scene_test::MakeTri(CVector3(v[0].x, v[0].y, v[0].z), CVector3(v[1].x, v[1].y, v[1].z),
                                                CVector3(v[2].x, v[2].y, v[2].z)));
        }
        EXPECT_TRUE(scene_test::SameTriangles(drawn, expected, 0.0f));
    }
}

// Compares two views of the device: the snapshot logged with the draw, which must hold the
// shadow's states, and the live device afterwards, which must have the ordinary ones again. The
// last part calls the plane computation directly, for a sun that is not along an axis.
TEST_F(LightShadowTest, ClipPlanesBoundTheDrawAndTheStatesComeBack) {
    LightShadowLevel level(0.0f);
    g_pSceneTree = &level.tree;
    MakeReceivers();
    g_vLightDirection = CVector3(0.6f, 0.8f, 0.0f);  // the sun east and high
    const CVector3 vCentre(1000.0f, 10.0f, 1200.0f);
    // With the centre at y = 10 and a half height of 6 the box reaches up to y = 16, which is the
    // top plane's distance.
    const CVector3 vHalf(4.0f, 6.0f, 2.0f);
    ASSERT_EQ(DrawBlobShadow(&m_renderer, vCentre, vHalf, 100.0f), 1);
    ASSERT_EQ(m_pLog->DrawCount(), 1u);
    const platform::d3d::CDeviceState& s = m_pLog->StateAtDraw(0).state;
    // Below the box top; and west of the box's east face x = 1004 (s = (-1, 0, 0), B = 4).
    const float top[4] = {0.0f, -1.0f, 0.0f, 16.0f};
    // A point is kept where the plane's sum is 0 or more. The distance is B - s.centre = 4 + 1000
    // = 1004, so -x + 1004 >= 0 keeps x up to 1004, the side away from the sun where the shadow
    // falls.
    const float side[4] = {-1.0f, 0.0f, 0.0f, 1004.0f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(s.clipPlanes[0][i], top[i]) << i;
        EXPECT_FLOAT_EQ(s.clipPlanes[1][i], side[i]) << i;
    }
    // One bit per plane: bits 0 and 1 switch on the top and side planes set above.
    EXPECT_EQ(s.rs[D3DRS_CLIPPLANEENABLE], 3u);
    // The receivers are copies of terrain triangles at the same depth as the ground; the bias
    // brings them in front so the two do not flicker.
    EXPECT_EQ(s.rs[D3DRS_ZBIAS], 5u);
    EXPECT_EQ(s.rs[D3DRS_ZWRITEENABLE], static_cast<DWORD>(FALSE));
    EXPECT_EQ(s.rs[D3DRS_CULLMODE], static_cast<DWORD>(D3DCULL_NONE));
    EXPECT_EQ(s.rs[D3DRS_ALPHABLENDENABLE], static_cast<DWORD>(TRUE));
    EXPECT_EQ(s.fvf, static_cast<DWORD>(D3DFVF_XYZ | D3DFVF_DIFFUSE));
    EXPECT_EQ(DeviceRenderState(D3DRS_CLIPPLANEENABLE), 0u);
    EXPECT_EQ(DeviceRenderState(D3DRS_ZBIAS), 0u);
    EXPECT_EQ(DeviceRenderState(D3DRS_ZWRITEENABLE), static_cast<DWORD>(TRUE));

    // A diagonal sun: s = -(L.x, 0, L.z) normalised, B the box's extent along it.
    const CVector3 vSun = CVector3(1.0f, 1.0f, 1.0f).Normalize();
    const BlobClipPlanes planes = BlobShadowClipPlanes(vCentre, vHalf, vSun);
    const float r = 1.0f / std::sqrt(2.0f);
    // The half sizes 4 and 2 projected on the diagonal: 6 x 0.7071 = 4.243.
    const float fExtent = 4.0f * r + 2.0f * r;
    EXPECT_NEAR(planes.side[0], -r, 1e-6f);
    EXPECT_NEAR(planes.side[2], -r, 1e-6f);
    // A step of 4.243 along the diagonal is 3 in x and 3 in z, giving (1003, 10, 1203). The box
    // corner (1004, 1202) has the same sum x + z = 2206, so the plane just touches that corner.
    const CVector3 vThrough(vCentre.x + fExtent * r, vCentre.y, vCentre.z + fExtent * r);
    // The terms are near 1560 and cancel, so float rounding calls for a wider tolerance than the
    // unit normal's 1e-6.
    EXPECT_NEAR(planes.side[0] * vThrough.x + planes.side[2] * vThrough.z + planes.side[3], 0.0f, 1e-2f);
}

// An overhead sun has no horizontal part, so normalising it would divide 0 by 0. A plane with NaN
// in it would make the clipping undefined, hence the check for finite values before the check for
// zero.
TEST_F(LightShadowTest, SunOverheadLeavesAZeroSidePlaneAndDrawsBelowTheTop) {
    LightShadowLevel level(0.0f);
    g_pSceneTree = &level.tree;
    MakeReceivers();
    g_vLightDirection = CVector3(0.0f, 1.0f, 0.0f);
    const CVector3 vCentre(1000.0f, 10.0f, 1200.0f);
    ASSERT_EQ(DrawBlobShadow(&m_renderer, vCentre, CVector3(4.0f, 6.0f, 2.0f), 100.0f), 1);
    const platform::d3d::CDeviceState& s = m_pLog->StateAtDraw(0).state;
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(std::isfinite(s.clipPlanes[1][i])) << i;
        EXPECT_EQ(s.clipPlanes[1][i], 0.0f) << i;  // keeps everything: 0 >= 0
    }
    EXPECT_FLOAT_EQ(s.clipPlanes[0][3], 16.0f);
    EXPECT_GT(m_pLog->Draw(0).nPrimitives, 0u);
}

TEST_F(LightShadowTest, MoreThanThreeThousandFacingTrianglesDrawThreeThousand) {
    CTerrain terrain;
    CSceneHirerachyTree tree;
    // A quarter of the usual quad size, to pack triangles densely: the map is 1024 square with 64
    // x 64 quads, 8192 triangles. A disc of radius 450 covers about 2485 quads of 256 square
    // units, or some 4970 triangles, well above the bound.
    scene_test::MakeTerrain(terrain, {2, 2, 32, 32, 16.0f}, [](float, float) { return 0.0f; });
    scene_test::AddAllCells(tree, terrain);
    (void)tree.Generate();
    g_pSceneTree = &tree;
    MakeReceivers();
    g_vLightDirection = CVector3(0.3f, 1.0f, 0.2f).Normalize();
    ASSERT_EQ(DrawBlobShadow(&m_renderer, CVector3(512.0f, 0.0f, 512.0f), CVector3(5.0f, 5.0f, 5.0f), 450.0f), 1);
    ASSERT_GE(tree.m_RangeNormals.size(), 4000u);  // every one faces the sun
    ASSERT_EQ(m_pLog->DrawCount(), 1u);
    // The surplus is dropped and the draw still goes ahead and reports 1; too many receivers do
    // not cancel the shadow.
    EXPECT_EQ(m_pLog->Draw(0).nPrimitives, 3000u);
}

// Takes away one condition at a time. The tree is set right after the first call, so the later
// calls return 0 for their own reason and not for the missing level.
TEST_F(LightShadowTest, NoTrianglesNoLevelOrNoArrayDrawNothing) {
    LightShadowLevel level(0.0f);
    MakeReceivers();
    g_vLightDirection = CVector3(0.0f, 1.0f, 0.0f);
    const CVector3 vHalf(5.0f, 5.0f, 5.0f);
    EXPECT_EQ(DrawBlobShadow(&m_renderer, CVector3(1000.0f, 0.0f, 1000.0f), vHalf, 100.0f), 0);  // no tree
    g_pSceneTree = &level.tree;
    EXPECT_EQ(DrawBlobShadow(&m_renderer, CVector3(1000.0f, 900.0f, 1000.0f), vHalf, 100.0f), 0);  // in the air
    EXPECT_EQ(DrawBlobShadow(&m_renderer, CVector3(-5000.0f, 0.0f, 1000.0f), vHalf, 100.0f), 0);  // off the map
    ReleaseBlobShadows();
    EXPECT_EQ(DrawBlobShadow(&m_renderer, CVector3(1000.0f, 0.0f, 1000.0f), vHalf, 100.0f), 0);  // released
    EXPECT_EQ(m_pLog->DrawCount(), 0u);
}

// --- Projected lights ---------------------------------------------------------------------------

class AttenuationLightTest : public LightShadowTest {
protected:
    // The base SetUp comes first because LoadTextures needs the ready renderer. It succeeds with a
    // null second argument and leaves the vertex buffer that AddLight writes to.
    void SetUp() override {
        LightShadowTest::SetUp();
        g_pSceneTree = &m_level.tree;
        ASSERT_EQ(m_lights.LoadTextures(&m_renderer, nullptr), 1);
        ASSERT_NE(m_lights.Buffer(), nullptr);
    }
    // Takes the position by value, so a test can pass a braced list where AddLight wants a
    // pointer.
    int Add(float fLife, CVector3 v, float fRadius) { return m_lights.AddLight(fLife, &v, fRadius); }

    LightShadowLevel m_level{0.0f};
    CAttenuationLights m_lights;
};

TEST_F(AttenuationLightTest, RefusedLightsLeaveNoTrace) {
    struct Case {
        const char* szWhat;
        int nDetail;
        CVector3 vPosition;
        float fRadius;
        float fLife;
        int nExpected;
    };
    // A NaN makes every ordered comparison false, so a test of the form "too far, refuse" would
    // let it through; it needs a refusal of its own.
    const float nan = std::nanf("");
    // The distance limit allows for the light's reach, which is 1.25 times its radius: 125 here.
    // At z = 2050 the light still reaches inside 2000 and is accepted; at z = 2160 its nearest
    // point is about 2035 away and it is refused. The rows for 3000 work the same way.
    const Case cases[] = {
        {"detail 0", 0, {2048, 0, 500}, 100, 0.1f, 0},
        {"detail 1 near the edge", 1, {2048, 0, 2050}, 100, 0.1f, 1},
        {"detail 1 beyond 2000", 1, {2048, 0, 2160}, 100, 0.1f, 0},
        {"detail 2 near the edge", 2, {2048, 0, 3050}, 100, 0.1f, 1},
        {"detail 2 beyond 3000", 2, {2048, 0, 3160}, 100, 0.1f, 0},
        {"outside the frustum", 2, {100, 0, 300}, 100, 0.1f, 0},
        {"no triangles", 2, {2048, 600, 1000}, 100, 0.1f, 0},
        {"life 0", 2, {2048, 0, 500}, 100, 0.0f, 0},
        {"negative life", 2, {2048, 0, 500}, 100, -1.0f, 0},
        {"radius 0", 2, {2048, 0, 500}, 0, 0.1f, 0},
        {"position not a number", 2, {nan, 0, 500}, 100, 0.1f, 0},
    };
    for (const Case& c : cases) {
        g_Option.m_nEffectDetail = static_cast<std::int16_t>(c.nDetail);
        // The accepted lights stay in the list, since no Update ages them here, so each row is
        // judged by the change in size.
        const size_t nBefore = m_lights.Lights().size();
        EXPECT_EQ(Add(c.fLife, c.vPosition, c.fRadius), c.nExpected) << c.szWhat;
        EXPECT_EQ(m_lights.Lights().size(), nBefore + static_cast<size_t>(c.nExpected)) << c.szWhat;
    }
    g_Option.m_nEffectDetail = 2;
    g_pSceneTree = nullptr;
    EXPECT_EQ(Add(0.1f, {2048, 0, 500}, 100), 0) << "no level";
    // The level is put back so that the missing buffer is the one reason left for the next
    // refusal.
    g_pSceneTree = &m_level.tree;
    (void)m_lights.InvalidateDeviceObjects(&m_renderer);
    EXPECT_EQ(Add(0.1f, {2048, 0, 500}, 100), 0) << "no buffer";
    // Invalidating dropped the two lights the table had accepted, and the refusals since then
    // added none.
    EXPECT_TRUE(m_lights.Lights().empty());
}

// Fills the vertex buffer light by light until one no longer fits behind the previous one. The
// lights live 10 s and Update is not called, so a light can leave the list only by being
// overwritten.
TEST_F(AttenuationLightTest, TheRingRestartsAtZeroAndDropsTheLightsItOverwrites) {
    g_Option.m_nEffectDetail = 2;
    // Mark the whole buffer, so what each light writes shows.
    BYTE* pAll = nullptr;
    ASSERT_EQ(m_lights.Buffer()->Lock(0, CAttenuationLights::kBufferBytes, &pAll, 0), D3D_OK);
    std::memset(pAll, 0xAB, CAttenuationLights::kBufferBytes);
    ASSERT_EQ(m_lights.Buffer()->Unlock(), D3D_OK);

    // Where the next light starts if it follows directly on the last one; any other start means
    // the ring has restarted.
    std::int32_t nNext = 0;
    int nAdded = 0;
    bool bWrapped = false;
    // The bound of 200 ends the loop if the ring does not restart; bWrapped is asserted
    // afterwards.
    while (!bWrapped && nAdded < 200) {
        const CVector3 v(1500.0f + 40.0f * static_cast<float>(nAdded % 25), 0.0f, 800.0f);
        ASSERT_EQ(Add(10.0f, v, 500.0f), 1) << nAdded;
        ++nAdded;
        const AttenuationLight& last = m_lights.Lights().back();
        // A light takes every triangle its query reports, with no test of facing, unlike the blob
        // shadow. The range checked below is 500 x 1.25 = 625.
        EXPECT_EQ(static_cast<size_t>(last.nVertexCount), m_level.tree.m_RangePoints.size());
        EXPECT_FLOAT_EQ(last.fRange, 625.0f);
        if (last.nFirstVertex != nNext) {
            bWrapped = true;
            EXPECT_EQ(last.nFirstVertex, 0);
            // A light's vertices stay in one piece: when they would run past the end, the whole
            // light goes to vertex 0 instead of being split.
            EXPECT_GT(nNext + last.nVertexCount, CAttenuationLights::kMaxVertices);
        }
        nNext = last.nFirstVertex + last.nVertexCount;
    }
    ASSERT_TRUE(bWrapped);
    // No live light shares a vertex with another.
    const std::vector<AttenuationLight>& lights = m_lights.Lights();
    for (size_t i = 0; i < lights.size(); ++i)
        for (size_t j = i + 1; j < lights.size(); ++j)
            EXPECT_TRUE(lights[i].nFirstVertex + lights[i].nVertexCount <= lights[j].nFirstVertex ||
                        lights[j].nFirstVertex + lights[j].nVertexCount <= lights[i].nFirstVertex)
                << i << " " << j;
    // Without dropped lights the list would be as long as the number added; the one at vertex 0
    // must have pushed out at least the first.
    EXPECT_LT(static_cast<int>(lights.size()), nAdded);
    // The newest light's bytes are its triangles in white, and the bytes past the ring's furthest
    // write are untouched.
    const AttenuationLight& last = lights.back();
    ASSERT_EQ(m_lights.Buffer()->Lock(0, CAttenuationLights::kBufferBytes, &pAll, 0), D3D_OK);
    for (std::int32_t i = 0; i < last.nVertexCount; ++i) {
        float xyz[3];
        std::uint32_t dwColour = 0;
        // A vertex is 16 bytes: three floats of position, then the colour at byte 12.
        std::memcpy(xyz, pAll + (last.nFirstVertex + i) * 16, sizeof xyz);
        std::memcpy(&dwColour, pAll + (last.nFirstVertex + i) * 16 + 12, 4);
        // The tree still holds the newest light's query, as no other has run since, so vertex i of
        // the light is point i of the tree.
        const CVector3& p = m_level.tree.m_RangePoints[static_cast<size_t>(i)];
        ASSERT_EQ(xyz[0], p.x) << i;
        ASSERT_EQ(xyz[2], p.z) << i;
        // The colour is constant because the fade comes from the texture factor at draw time; an
        // ageing light need not be written again.
        ASSERT_EQ(dwColour, 0xFFFFFFFFu) << i;
    }
    std::int32_t nFurthest = 0;
    for (const AttenuationLight& l : lights) nFurthest = std::max(nFurthest, l.nFirstVertex + l.nVertexCount);
    for (std::int32_t b = nFurthest * 16; b < static_cast<std::int32_t>(CAttenuationLights::kBufferBytes); ++b)
        if (pAll[b] != 0xAB) {
            // Stops at the first wrong byte, so that one overrun does not report thousands of
            // failures.
            ADD_FAILURE() << "byte " << b << " written past the ring";
            break;
        }
    ASSERT_EQ(m_lights.Buffer()->Unlock(), D3D_OK);
}

TEST_F(AttenuationLightTest, LightsFadeAgeOutAndGoWithTheDevice) {
    g_Option.m_nEffectDetail = 2;
    ASSERT_EQ(Add(0.2f, {2048, 0, 500}, 100), 1);
    ASSERT_EQ(m_lights.Update(0.1f), 1);
    ASSERT_EQ(m_lights.Lights().size(), 1u);
    EXPECT_GT(m_lights.Render(&m_renderer), 0);
    ASSERT_EQ(m_pLog->DrawCount(), 1u);
    // The fade is not linear: half the life leaves 74 of 255, not 127. The same byte fills all
    // four channels.
    EXPECT_EQ(m_pLog->StateAtDraw(0).state.rs[D3DRS_TEXTUREFACTOR], 0x4A4A4A4Au);  // 74 at half life
    EXPECT_EQ(CAttenuationLights::Brightness(0.2f, 0.2f), 255u);
    EXPECT_EQ(CAttenuationLights::Brightness(0.0f, 0.2f), 0u);

    // The first light has 0.1 s left by now, as much as this one gets, so the two run out in the
    // same update: 0.05 + 0.06 = 0.11.
    ASSERT_EQ(Add(0.1f, {2048, 0, 900}, 100), 1);
    (void)m_lights.Update(0.05f);
    EXPECT_EQ(m_lights.Lights().size(), 2u);
    (void)m_lights.Update(0.06f);  // the 0.1 s light has had 0.11 s; the first light is gone too
    EXPECT_TRUE(m_lights.Lights().empty());

    CTexture radial;
    ASSERT_EQ(m_renderer.CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &radial), D3D_OK);
    // Borrowed from the local above. A managed texture survives a device reset, so invalidating
    // must leave this pointer alone while it gives up the buffer, and with it the lights whose
    // vertex ranges refer to it.
    m_lights.m_pRadialTexture = &radial;
    ASSERT_EQ(Add(1.0f, {2048, 0, 500}, 100), 1);
    ASSERT_EQ(Add(1.0f, {2048, 0, 900}, 100), 1);
    EXPECT_EQ(m_lights.InvalidateDeviceObjects(&m_renderer), 1);
    EXPECT_TRUE(m_lights.Lights().empty());
    EXPECT_EQ(m_lights.Buffer(), nullptr);
    EXPECT_EQ(m_lights.m_pRadialTexture, &radial);
    EXPECT_EQ(m_lights.Render(&m_renderer), 0);
    EXPECT_EQ(m_lights.RestoreDeviceObjects(&m_renderer), 1);
    EXPECT_NE(m_lights.Buffer(), nullptr);
    EXPECT_EQ(Add(1.0f, {2048, 0, 500}, 100), 1);
    // m_lights outlives the local texture and must not keep its address.
    m_lights.m_pRadialTexture = nullptr;
}

TEST_F(AttenuationLightTest, TextureMatricesProjectFromTheLightAndTheStatesAfterwards) {
    g_Option.m_nEffectDetail = 2;
    const CVector3 vLight(2100.0f, 0.0f, 700.0f);
    ASSERT_EQ(Add(0.5f, vLight, 100.0f), 1);
    const int nTriangles = m_lights.Lights().back().nVertexCount / 3;
    // The caller's own stage arguments, which the draw replaces and hands back.
    struct CallerStage {
        DWORD dwStage;
        D3DTEXTURESTAGESTATETYPE type;
        DWORD dwCaller, dwAtDraw;
    };
    // Each caller value differs from the value at the draw, so a state that was not set, or not
    // handed back, shows up in one of the two checks below.
    const CallerStage stages[] = {
        {0, D3DTSS_COLORARG2, D3DTA_DIFFUSE, D3DTA_TEXTURE},
        {1, D3DTSS_COLOROP, D3DTOP_SELECTARG2, D3DTOP_MODULATE},
        {1, D3DTSS_COLORARG1, D3DTA_TFACTOR, D3DTA_CURRENT},
        {1, D3DTSS_COLORARG2, D3DTA_DIFFUSE, D3DTA_TEXTURE},
    };
    for (const CallerStage& c : stages)
        ASSERT_EQ(m_renderer.SetTextureStageState(c.dwStage, c.type, c.dwCaller), D3D_OK);
    EXPECT_EQ(m_lights.Render(&m_renderer), nTriangles);
    ASSERT_EQ(m_pLog->DrawCount(), 1u);
    EXPECT_EQ(m_pLog->Draw(0).nPrimitives, static_cast<UINT>(nTriangles));
    const platform::d3d::CDeviceState& s = m_pLog->StateAtDraw(0).state;
    // Camera space: x - 2048, y - 50, z.
    const float lx = 52.0f, ly = -50.0f, lz = 700.0f, R = 125.0f;
    // Stage 0 gives u = 0.5 - (x - lx) / R and v likewise from y. At the light, x = 52, u is 0.916
    // - 0.416 = 0.5, the picture's middle; 62.5 to either side it reaches 0 or 1.
    const float t0[4][4] = {{-1 / R, 0, 0, 0}, {0, -1 / R, 0, 0}, {0, 0, 0, 0}, {lx / R + 0.5f, ly / R + 0.5f, 0, 1}};
    // Stage 1 takes u from the depth, 0.5 - (z - lz) / R, and holds v at 0.5, so it reads one row
    // of its picture. Multiplied together, the two stages make the light fall off in all three
    // directions.
    const float t1[4][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {-1 / R, 0, 0, 0}, {lz / R + 0.5f, 0.5f, 0, 1}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            EXPECT_NEAR(s.texture[0].m[i][j], t0[i][j], 1e-5f) << i << j;
            EXPECT_NEAR(s.texture[1].m[i][j], t1[i][j], 1e-5f) << i << j;
        }
    for (DWORD stage = 0; stage < 2; ++stage) {
        // The vertices have only a position and a colour, so the coordinates are generated from
        // the camera-space position. Clamping repeats the picture's edge beyond 0 to 1, where
        // wrapping would tile the light over the ground.
        EXPECT_EQ(s.tss[stage][D3DTSS_TEXCOORDINDEX], D3DTSS_TCI_CAMERASPACEPOSITION);
        EXPECT_EQ(s.tss[stage][D3DTSS_TEXTURETRANSFORMFLAGS], static_cast<DWORD>(D3DTTFF_COUNT3));
        EXPECT_EQ(s.tss[stage][D3DTSS_ADDRESSU], static_cast<DWORD>(D3DTADDRESS_CLAMP));
    }
    EXPECT_EQ(s.rs[D3DRS_SRCBLEND], static_cast<DWORD>(D3DBLEND_SRCCOLOR));
    // Adds the source, scaled by itself, to the picture: black texels change nothing and
    // overlapping lights add up.
    EXPECT_EQ(s.rs[D3DRS_DESTBLEND], static_cast<DWORD>(D3DBLEND_ONE));
    EXPECT_EQ(s.rs[D3DRS_ZBIAS], 4u);
    EXPECT_EQ(s.rs[D3DRS_ZWRITEENABLE], static_cast<DWORD>(FALSE));
    EXPECT_EQ(s.fvf, static_cast<DWORD>(D3DFVF_XYZ | D3DFVF_DIFFUSE));
    // Stage 0 scales its falloff picture by the brightness, stage 1 by its depth picture.
    EXPECT_EQ(s.tss[0][D3DTSS_COLORARG1], static_cast<DWORD>(D3DTA_TFACTOR));
    EXPECT_EQ(s.tss[0][D3DTSS_COLOROP], static_cast<DWORD>(D3DTOP_MODULATE2X));
    for (const CallerStage& c : stages) {
        EXPECT_EQ(s.tss[c.dwStage][c.type], c.dwAtDraw) << c.dwStage << " " << c.type;
        DWORD v = 0;
        ASSERT_EQ(Dev()->GetTextureStageState(c.dwStage, c.type, &v), D3D_OK);
        EXPECT_EQ(v, c.dwCaller) << "after the draw: " << c.dwStage << " " << c.type;
    }

    EXPECT_EQ(DeviceRenderState(D3DRS_ZBIAS), 0u);
    EXPECT_EQ(DeviceRenderState(D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_SRCALPHA));
    EXPECT_EQ(DeviceRenderState(D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
    EXPECT_EQ(DeviceRenderState(D3DRS_ZWRITEENABLE), static_cast<DWORD>(TRUE));
    EXPECT_EQ(DeviceRenderState(D3DRS_FOGENABLE), static_cast<DWORD>(TRUE));
    EXPECT_EQ(DeviceRenderState(D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(TRUE));
    // Each stage must read its own coordinate set again, untransformed and wrapped; a later
    // textured draw would otherwise get the light's projected coordinates.
    for (DWORD stage = 0; stage < 2; ++stage) {
        DWORD v = 0;
        ASSERT_EQ(Dev()->GetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, &v), D3D_OK);
        EXPECT_EQ(v, stage);
        ASSERT_EQ(Dev()->GetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, &v), D3D_OK);
        EXPECT_EQ(v, static_cast<DWORD>(D3DTTFF_DISABLE));
        ASSERT_EQ(Dev()->GetTextureStageState(stage, D3DTSS_ADDRESSU, &v), D3D_OK);
        EXPECT_EQ(v, static_cast<DWORD>(D3DTADDRESS_WRAP));
    }
}

// Made on a loading thread and drawn on the main thread, as the engine-data load and the frame do.
TEST_F(LightShadowTest, BlobShadowsMadeOnASecondThreadDrawOnTheMainThread) {
    LightShadowLevel level(0.0f);
    std::thread loader([] { InitBlobShadows(); });
    // Joining before the globals are read makes the loader's writes visible here and means the two
    // threads do not touch them at once.
    loader.join();
    ASSERT_NE(g_pBlobReceivers, nullptr);
    ASSERT_NE(g_pShadowMap, nullptr);
    ASSERT_NE(g_pBlobShadow, nullptr);
    EXPECT_EQ(g_pShadowMap->m_nWidth, kShadowMapSize);
    g_pSceneTree = &level.tree;
    g_vLightDirection = CVector3(0.0f, 1.0f, 0.0f);
    // This overload takes no renderer; SetUp handed the effects the recording one.
    EXPECT_EQ(DrawBlobShadow(CVector3(1000.0f, 0.0f, 1000.0f), CVector3(5.0f, 5.0f, 5.0f), 100.0f), 1);
    EXPECT_EQ(InvalidateBlobShadows(), 1);
    // Invalidating gives up the render target but keeps the shadow map object, so the global can
    // still be used here and restoring fills the same object again.
    EXPECT_EQ(g_pShadowMap->GetMainTarget(), nullptr);
    EXPECT_EQ(RestoreBlobShadows(), 1);
    EXPECT_NE(g_pShadowMap->GetMainTarget(), nullptr);
}

}  // namespace
