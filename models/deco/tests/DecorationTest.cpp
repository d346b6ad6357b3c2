// Decorations over a test terrain: instance counts from densities, bitmap sampling and the reader's
// checks, sway, culling, seeded placement and drawing on the recording device.
#include <kv/crt/Rand.h>
#include <kv/d3d8/CallLog.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/math/Frustum.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "models/anim/tests/RecordStream.h"
#include "models/deco/BitmapFile.h"
#include "models/deco/Decoration.h"
#include "models/mesh/MeshNode.h"
#include "models/terrain/tests/TerrainTestSupport.h"

namespace {

// GoogleTest builds a new fixture object for each test, so the cell heights that FillInstances
// raises in one test do not carry over to the next.
class DecorationFixture : public terrain_test::TerrainFixture {
protected:
    void SetUp() override {
        TerrainFixture::SetUp();
        Build(m_terrain, terrain_test::TestGrid(), &terrain_test::TestHills);
    }
    // Changes the densities alone; the instances follow at the next FillInstances.
    static void SetAllDensities(CDecoration& deco, float fDensity) {
        for (int g = 0; g < deco.cellRows * deco.cellColumns; ++g)
            for (int k = 0; k < kDecorationSamplesPerCell; ++k)
                deco.cellGroups[g].samples[k].density = fDensity;
    }
    CTerrain m_terrain;
};

using Decoration = DecorationFixture;

TEST_F(Decoration, GroupsCoverEveryTerrainCellOfTheMap) {
    // A null renderer will do because the constructor does not use it.
    CDecoration deco(nullptr, &m_terrain, 10);
    ASSERT_EQ(deco.cellRows, 4);
    ASSERT_EQ(deco.cellColumns, 4);
    // Group (row 1, column 2) is cell (cz 1, cx 0) of patch (pz 0, px 1).
    EXPECT_EQ(deco.GroupAt(1, 2)->terrainCell, m_terrain.PatchAt(0, 1)->CellAt(1, 0));
    // Row 3 is patch 1, cell 1 along z, and column 1 is patch 0, cell 1 along x, at two cells per
    // patch each way.
    EXPECT_EQ(deco.GroupAt(3, 1)->terrainCell, m_terrain.PatchAt(1, 0)->CellAt(1, 1));
    const DecorationSample& sample = deco.GroupAt(1, 2)->samples[17];  // k / 16 = 1, k mod 16 = 1
    EXPECT_EQ(sample.row, 17);
    EXPECT_EQ(sample.column, 33);
    // Quads are 8 units wide, so the centre of quad (17, 33) lies at x = 268 and z = 140.
    EXPECT_FLOAT_EQ(sample.position.x, 33.5f * 8.0f);
    EXPECT_FLOAT_EQ(sample.position.z, 17.5f * 8.0f);
    EXPECT_FLOAT_EQ(sample.brightness, 0.5f);
    // Densities start at 0, so the fill done by the constructor places nothing.
    EXPECT_EQ(sample.instanceCount, 0);
    EXPECT_FLOAT_EQ(deco.farClip, 2000.0f);
}

TEST_F(Decoration, DensityTruncatesToInstancesAndLowerDensityDropsTheLastOnes) {
    CDecoration deco(nullptr, &m_terrain, 10);
    // 10 x 0.55 = 5.5, which must truncate to 5 rather than round to 6.
    SetAllDensities(deco, 0.55f);
    deco.FillInstances(&m_terrain);
    const DecorationSample& sample = deco.GroupAt(2, 3)->samples[100];
    ASSERT_EQ(sample.instanceCount, 5);
    ASSERT_EQ(sample.instances.size(), 5u);
    // A copy is needed because sample refers to the live data, whose vector the second fill
    // shortens.
    const std::vector<CMatrix4> before = sample.instances;
    SetAllDensities(deco, 0.3f);
    deco.FillInstances(&m_terrain);
    ASSERT_EQ(sample.instanceCount, 3);
    // Comparing the bytes shows that the first three were left in place, not placed again at
    // random.
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(std::memcmp(sample.instances[i].m, before[i].m, sizeof before[i].m), 0) << "kept " << i;
}

TEST_F(Decoration, SeededPlacementLiesInItsQuadOnTheGroundAndRepeats) {
    auto place = [this]() {
        // Seeding happens inside the lambda because each thread has its own sequence; a seed set
        // outside would not reach the loader thread.
        kv_srand(2824);
        auto deco = std::make_unique<CDecoration>(nullptr, &m_terrain, 4);
        SetAllDensities(*deco, 1.0f);
        deco->FillInstances(&m_terrain);
        return deco;
    };
    std::unique_ptr<CDecoration> first = place();
    // The 4 x 4 cells make 16 groups. A step of 7 checks samples spread over different rows and
    // columns without testing all 256.
    for (int g = 0; g < 16; ++g)
        for (int k = 0; k < kDecorationSamplesPerCell; k += 7) {
            const DecorationSample& sample = first->cellGroups[g].samples[k];
            ASSERT_EQ(sample.instanceCount, 4);
            for (const CMatrix4& m : sample.instances) {
                const float x = m.m[3][0], y = m.m[3][1], z = m.m[3][2];
                EXPECT_GE(x, sample.column * 8.0f);
                // The far edge is included, since the largest draw lands exactly on it.
                EXPECT_LE(x, sample.column * 8.0f + 8.0f);
                EXPECT_GE(z, sample.row * 8.0f);
                EXPECT_LE(z, sample.row * 8.0f + 8.0f);
                float h = 0.0f;
                ASSERT_TRUE(m_terrain.GetHeight(&h, x, z));
                EXPECT_FLOAT_EQ(y, h);
                // A turn about y leaves the middle diagonal element at 1; a tilt about another
                // axis would lower it.
                EXPECT_NEAR(m.m[1][1], 1.0f, 1e-6f) << "turned about y only";
            }
            // The sample's own height is taken at the quad centre, apart from the heights of its
            // instances.
            float fGround = 0.0f;
            ASSERT_TRUE(m_terrain.GetHeight(&fGround, sample.position.x, sample.position.z));
            EXPECT_FLOAT_EQ(sample.position.y, fGround);
            EXPECT_GE(first->cellGroups[g].terrainCell->maxY, sample.position.y + first->bounds.radius);
        }
    // The same seed on another thread (its own sequence) gives the same placements, whatever this
    // thread draws meanwhile.
    std::unique_ptr<CDecoration> second;
    std::thread loader([&]() { second = place(); });
    // Draws on this thread while the loader is placing, which would upset the loader's layout if
    // the two shared one sequence.
    for (int i = 0; i < 100; ++i) (void)kv_rand();
    // The join comes before second is read, so the comparison cannot race with the loader's
    // assignment.
    loader.join();
    for (int g = 0; g < 16; ++g)
        for (int k = 0; k < kDecorationSamplesPerCell; ++k)
            for (int i = 0; i < 4; ++i)
                ASSERT_EQ(std::memcmp(first->cellGroups[g].samples[k].instances[i].m,
                                      second->cellGroups[g].samples[k].instances[i].m, sizeof(CMatrix4::m)),
                          0);
}

TEST(DecorationSampling, PixelsAverageTheirBytes) {
    // One pixel of three bytes; the fourth pads the row to a multiple of 4.
    const std::uint8_t white[4] = {255, 255, 255, 0};
    EXPECT_FLOAT_EQ(SampleBitmap(1, 1, 0.0f, 0.0f, white, 3), 1.0f);
    const std::uint8_t red[4] = {0, 0, 255, 0};  // stored blue, green, red
    // The three channels count equally: 255 / 3 = 85, and 85 / 255 is one third.
    EXPECT_FLOAT_EQ(SampleBitmap(1, 1, 0.0f, 0.0f, red, 3), 1.0f / 3.0f);
    // Three pixels of three bytes: rows of 12 bytes; row 1, column 0 is bytes 12 to 14.
    std::vector<std::uint8_t> pixels(24, 255);
    pixels[12] = 30;
    pixels[13] = 60;
    pixels[14] = 90;
    pixels[9] = pixels[10] = pixels[11] = 0;  // the padding of row 0 is never read
    // Half of 2 rows selects row 1, and (30 + 60 + 90) / 3 = 60.
    EXPECT_FLOAT_EQ(SampleBitmap(3, 2, 0.0f, 0.5f, pixels.data(), 3), 60.0f / 255.0f);
    // 0.99 x 3 truncates to column 2 and 0.49 x 2 to row 0, the last pixel before the zeroed
    // padding.
    EXPECT_FLOAT_EQ(SampleBitmap(3, 2, 0.99f, 0.49f, pixels.data(), 3), 1.0f);
    // An 8-bit pixel is its palette index.
    const std::uint8_t index[4] = {51, 0, 0, 0};
    // 51 / 255 = 0.2; the index itself is the density and no palette colour is looked up.
    EXPECT_FLOAT_EQ(SampleBitmap(1, 1, 0.0f, 0.0f, index, 1), 0.2f);
    // Out of range and null input stay inside the image or give 0.
    EXPECT_FLOAT_EQ(SampleBitmap(3, 2, 1.5f, 7.0f, pixels.data(), 3), 1.0f);
    EXPECT_FLOAT_EQ(SampleBitmap(3, 2, 0.0f, 0.0f, nullptr, 3), 0.0f);
    EXPECT_FLOAT_EQ(SampleBitmap(0, 2, 0.0f, 0.0f, pixels.data(), 3), 0.0f);
}

TEST_F(Decoration, DensityMapFollowsTheBitmapAndDamagedOnesAreRefused) {
    const std::string good = formats::WriteDiscBmp(64);
    WriteMapFile("good.bmp", good);
    CBitmapFile bitmap;
    ASSERT_TRUE(bitmap.Load("Maps\\good.bmp")) << bitmap.FailureReason();
    EXPECT_EQ(bitmap.width, 64);
    EXPECT_EQ(bitmap.height, 64);
    EXPECT_EQ(bitmap.bitsPerPixel, 24);
    // A row of 64 pixels takes 192 bytes, already a multiple of 4, so there is no padding.
    EXPECT_EQ(bitmap.imageSize, 64 * 192);
    {
        CDecoration deco(nullptr, &m_terrain, 2);
        ASSERT_EQ(deco.LoadDensityMap(&m_terrain, "Maps\\good.bmp"), 1);
        // The map is 64 x 64 samples, one per bitmap pixel: the disc's middle is dense, a corner bare.
        EXPECT_FLOAT_EQ(deco.GroupAt(2, 2)->samples[0].density, 1.0f);  // sample (32, 32)
        // 2 instances per sample at density 1 give 2, which shows that loading also refills.
        EXPECT_EQ(deco.GroupAt(2, 2)->samples[0].instanceCount, 2);
        EXPECT_FLOAT_EQ(deco.GroupAt(0, 0)->samples[0].density, 0.0f);
        EXPECT_EQ(deco.GroupAt(0, 0)->samples[0].instanceCount, 0);
    }
    struct Case {
        std::string what;
        std::string bytes;
    };
    std::vector<Case> cases;
    for (auto& [name, bytes] : formats::DamagedBmpVariants(good)) cases.push_back({name, bytes});
    // Stops the test if the helper returns fewer variants, since an empty list would let the loop
    // below pass without checking anything.
    ASSERT_EQ(cases.size(), 13u);
    for (const Case& c : cases) {
        WriteMapFile("bad.bmp", c.bytes);
        CBitmapFile refused;
        EXPECT_FALSE(refused.Load("Maps\\bad.bmp")) << c.what;
        // A refused bitmap must hold no pixels and must give a reason.
        EXPECT_EQ(refused.pixels, nullptr) << c.what;
        EXPECT_STRNE(refused.FailureReason(), "") << c.what;
        // A new decoration for each case starts with densities of 0, so a value written from a
        // damaged file would show in the loop below.
        CDecoration deco(nullptr, &m_terrain, 2);
        EXPECT_EQ(deco.LoadDensityMap(&m_terrain, "Maps\\bad.bmp"), -1) << c.what;
        for (int g = 0; g < 16; ++g)
            for (int k = 0; k < kDecorationSamplesPerCell; ++k)
                ASSERT_EQ(deco.cellGroups[g].samples[k].density, 0.0f) << c.what;
    }
    CDecoration deco(nullptr, &m_terrain, 2);
    // A file that does not exist reports the same -1 as a damaged one.
    EXPECT_EQ(deco.LoadDensityMap(&m_terrain, "Maps\\missing.bmp"), -1);
}

TEST(DecorationSway, SwingsBetweenTheLimits) {
    // Without a terrain there are no cells, so the calls to Cull exercise the sway alone.
    CDecoration deco(nullptr, nullptr, 1);
    deco.SetEnableAnimation(1);
    deco.swaySpeed = 10.0f;
    deco.swayLimit = 5.0f;
    // Each frame moves 10 x 0.05 = 0.5 degrees, so ten frames arrive exactly at the limit of 5
    // without passing it. The way has not turned yet.
    for (int i = 0; i < 10; ++i) (void)deco.Cull(0.05f, nullptr);  // 0.5 s
    EXPECT_FLOAT_EQ(deco.swayAngle, 5.0f);
    int nFrames = 0;
    // The frame cap ends the loop if the sway should stick, and the count check then fails instead
    // of the test hanging.
    while (deco.swayAngle > -5.0f && nFrames < 100) {
        (void)deco.Cull(0.05f, nullptr);
        ++nFrames;
    }
    EXPECT_FLOAT_EQ(deco.swayAngle, -5.0f);
    // One second of travel, plus the frame that turns at the top.
    EXPECT_EQ(nFrames, 21);
    (void)deco.Cull(0.05f, nullptr);  // below the limit: held there, and the way turns
    EXPECT_FLOAT_EQ(deco.swayAngle, -5.0f);
    EXPECT_EQ(deco.swayDirection, 0) << "turned to rising at the bottom";
    // The two halves of the map's value.
    deco.SetEnableAnimation(0x00010001);
    EXPECT_EQ(deco.swayEnabled, 1);
    EXPECT_EQ(deco.swayDirection, 1);
    // Off stops the angle where it is; the full second passed below must not move it.
    deco.SetEnableAnimation(0);
    const float fAngle = deco.swayAngle;
    (void)deco.Cull(1.0f, nullptr);
    EXPECT_EQ(deco.swayAngle, fAngle);
}

TEST(DecorationColour, TextureFactorChannelsAreClamped) {
    CDecoration deco(nullptr, nullptr, 1);
    DecorationSample sample;
    struct Case {
        float brightness, r, g, b;
        std::uint32_t factor;
    };
    // Expected values are truncated: 0.5 x 255 = 127.5 gives 7F, 0.25 x 255 = 63.75 gives 3F, and
    // 0.999 x 255 = 254.7 gives FE. In the last row 2.0 is held at FF and -1.0 at 00.
    const Case cases[] = {
        {0.5f, 1.0f, 0.5f, 0.0f, 0xFF7F3F00u},
        {1.15f, 1.0f, 1.0f, 1.0f, 0xFFFFFFFFu},  // above 1: white, not wrapped to a dark colour
        {1.0f, 0.999f, 2.0f, -1.0f, 0xFFFEFF00u},
    };
    for (const Case& c : cases) {
        sample.brightness = c.brightness;
        deco.colour[0] = c.r;
        deco.colour[1] = c.g;
        deco.colour[2] = c.b;
        EXPECT_EQ(deco.TextureFactor(sample), c.factor) << c.brightness;
    }
}

// Puts the recording renderer on top of the terrain fixture, so a test has both m_terrain and
// m_renderer.
class DecorationDraw : public texture_test::RecordRendererFixture<DecorationFixture> {};

TEST_F(DecorationDraw, VisibleSamplesDrawEachInstanceWithItsMatrixAndFactor) {
    std::vector<std::uint8_t> bytes;
    // The node is written to bytes and read back, so the mesh arrives through CMeshNode's own
    // reader.
    formats::AppendMeshNode(bytes, formats::MakeCrossedQuadsNode("grass.dds", 4.0f, 6.0f));
    anim_test::CRecordStream stream(bytes);
    CMeshNode node;
    ASSERT_TRUE(node.Read(stream.File()));
    CDecoration deco(&m_renderer, &m_terrain, 3);
    ASSERT_EQ(deco.SetMesh(&m_renderer, &node), 1);
    // Half the diagonal of a quad of 8 plus the distance of the mesh's minimum corner, about 11.31
    // in all.
    EXPECT_NEAR(deco.bounds.radius, std::sqrt(128.0f) / 2.0f + std::sqrt(32.0f), 1e-4f);
    // The colour starts at 0, which would make every factor black. With 1 and the default
    // brightness of 0.5, each channel becomes 127, the 7F checked below.
    deco.colour[0] = deco.colour[1] = deco.colour[2] = 1.0f;
    deco.meshScale = 2.0f;
    // Two samples with instances in a visible cell, one of them outside the frustum; a sample
    // without instances that was visible before.
    DecorationCellGroup& group = *deco.GroupAt(0, 0);
    // Set by hand because no terrain culling runs in this test, and Cull and Render skip cells
    // that are not visible.
    group.terrainCell->visible = 1;
    group.samples[0].density = 1.0f;
    group.samples[15].density = 1.0f;
    group.samples[2].visible = 1;
    // Density 1 gives samples 0 and 15 three instances each; the other densities are still 0.
    deco.FillInstances(&m_terrain);
    CFrustum frustum;
    CMatrix4 view, projection;
    // Aims at the ground at (4, 0, 4), the centre of sample 0. Sample 15 has its centre at x =
    // 124, far outside this narrow view even with its radius.
    view.SetLookAt(CVector3(4, 50, -30), CVector3(4, 0, 4), CVector3(0, 1, 0));
    projection.SetPerspectiveFov(0.3f, 1.0f, 1.0f, 2000.0f);
    frustum.Build(view, projection);
    EXPECT_EQ(deco.Cull(0.0f, &frustum), 1);
    EXPECT_EQ(group.samples[0].visible, 1);
    EXPECT_EQ(group.samples[15].visible, 0);
    EXPECT_EQ(group.samples[2].visible, 1) << "no instances: keeps its value";
    // Drops the calls recorded during set-up, so the draw count below belongs to this Render
    // alone.
    m_pLog->Clear();
    ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    // Three instances of sample 0, each with two crossed quads of two triangles, make 12
    // primitives.
    EXPECT_EQ(deco.Render(&m_renderer), 3 * 4);
    ASSERT_EQ(m_renderer.EndScene(), D3D_OK);
    ASSERT_EQ(m_pLog->DrawCount(), 3u);  // one draw a instance; sample 2 draws nothing
    for (std::size_t k = 0; k < 3; ++k) {
        const platform::d3d::CDeviceState& state = m_pLog->StateAtDraw(k).state;
        EXPECT_EQ(state.rs[D3DRS_ALPHATESTENABLE], 1u);
        EXPECT_EQ(state.rs[D3DRS_ALPHAREF], 0x3F3F3F3Fu);
        EXPECT_EQ(state.rs[D3DRS_CULLMODE], static_cast<DWORD>(D3DCULL_NONE));
        EXPECT_EQ(state.rs[D3DRS_TEXTUREFACTOR], 0xFF7F7F7Fu);
        EXPECT_EQ(state.tss[0][D3DTSS_COLOROP], static_cast<DWORD>(D3DTOP_MODULATE2X));
        EXPECT_EQ(state.tss[0][D3DTSS_COLORARG1], static_cast<DWORD>(D3DTA_TFACTOR));
        EXPECT_EQ(state.fvf, kDecorationVertexFvf);
        // Scaled, then placed: world = scale x instance.
        const CMatrix4& instance = group.samples[0].instances[k];
        // The scale of 2 doubles the rotation part but not the translation; the opposite order
        // would also move the plant away from its place.
        EXPECT_FLOAT_EQ(state.world.m[3][0], instance.m[3][0]);
        EXPECT_FLOAT_EQ(state.world.m[0][0], 2.0f * instance.m[0][0]);
        // Two quads of four corners make the 8 vertices in the buffer.
        EXPECT_EQ(m_pLog->Draw(k).nVertices, 8u);
    }
    // Read from the device after Render, to see that the last instance's matrix is gone.
    CMatrix4 world;
    ASSERT_EQ(Dev()->GetTransform(D3DTS_WORLD, reinterpret_cast<D3DMATRIX*>(world.m)), D3D_OK);
    EXPECT_EQ(world.m[3][0], 0.0f) << "identity again";
    DWORD op = 0;
    ASSERT_EQ(Dev()->GetTextureStageState(0, D3DTSS_COLOROP, &op), D3D_OK);
    EXPECT_EQ(op, static_cast<DWORD>(D3DTOP_MODULATE));
    // Without a mesh nothing is drawn.
    CDecoration bare(&m_renderer, &m_terrain, 3);
    // This one has groups but no buffers, so Render leaves before it touches the device.
    EXPECT_EQ(bare.Render(&m_renderer), 0);
}

}  // namespace
