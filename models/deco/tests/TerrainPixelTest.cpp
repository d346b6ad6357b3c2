// Real pixels (gl backend on llvmpipe, offscreen SDL): the test terrain drawn at all four levels
// of detail over a magenta clear shows no magenta through seams or level changes; the grass
// decoration appears only where its density bitmap is white. The frames are left in
// test-output/terrain/ for review.
#include <kv/crt/Rand.h>
#include <kv/d3d8/D3D8.h>
#include <kv/d3dx8/D3DX8.h>
#include <kv/fs/Path.h>
#include <kv/testing/BackBufferPng.h>

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/math/Frustum.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Resources.h"
#include "engine/texture/tests/GlRenderer.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "models/anim/tests/RecordStream.h"
#include "models/deco/Decoration.h"
#include "models/mesh/MeshNode.h"
#include "models/terrain/tests/TerrainTestSupport.h"

namespace {

using texture_test::CInvalidCalls;

// Width and height of the square frame in pixels; the pixel loops below index rows as y *
// kTerrainSize + x, so both tests rely on the back buffer having this size.
constexpr UINT kTerrainSize = 128;
// The clear colour with full alpha. Frame pixels are compared with their alpha bits forced to
// 0xFF, so the alpha that is read back plays no part.
constexpr std::uint32_t kMagenta = 0xFFFF00FFu;

// Opens a renderer in an offscreen window for each test and closes it again, saving the last frame
// in between. The helpers create one-colour textures and set fixed render states, so that a
// pixel's colour alone tells what was drawn there.
class GlTerrain : public terrain_test::TerrainFixture {
protected:
    void SetUp() override {
        TerrainFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(m_gl.Open(m_renderer, "KvTerrainPixelTest", kTerrainSize, D3DFMT_D24X8));
    }
    void TearDown() override {
        // Without a device, as after a failed Open, there is no back buffer to save, but the rest
        // of the teardown still has to run.
        if (m_renderer.m_pd3dDevice) SaveFrame();
        // The terrain and the textures let go of their device resources before the window and its
        // device are closed. The invalid calls are collected after that, so calls made while
        // releasing are reported too.
        m_terrain.Release();
        for (CTexture& t : m_textures) t.Attach(nullptr);
        for (const std::string& s : CInvalidCalls::Take())
            ADD_FAILURE() << "unexpected invalid device call: " << s;
        m_gl.Close(m_renderer);
        TerrainFixture::TearDown();
    }
    void SaveFrame() {
        // With the error code, a directory that cannot be created does not throw; it shows up as a
        // failed save below.
        std::error_code ec;
        const std::filesystem::path dir = std::filesystem::current_path() / "test-output" / "terrain";
        std::filesystem::create_directories(dir, ec);
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        IDirect3DSurface8* pBack = nullptr;
        ASSERT_EQ(m_renderer.m_pd3dDevice->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &pBack), D3D_OK);
        EXPECT_EQ(
            D3DXSaveSurfaceToFileA(platform::fs::NativeToWindows((dir / (name + ".bmp")).string()).c_str(),
                                   D3DXIFF_BMP, pBack, nullptr, nullptr),
            D3D_OK);
        // GetBackBuffer added a reference to the surface, which has to be given back.
        pBack->Release();
    }
    std::vector<std::uint32_t> Frame() {
        return m_gl.ReadFrame(m_renderer);
    }
    // A 1 x 1 managed texture of one colour.
    CTexture* Solid(std::uint32_t argb) {
        // The texture stays owned by the fixture; callers get a plain pointer that is good until
        // TearDown.
        m_textures.emplace_back();
        CTexture& t = m_textures.back();
        EXPECT_EQ(m_renderer.CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(t.LockRect(0, &locked, nullptr, 0), D3D_OK);
        *static_cast<std::uint32_t*>(locked.pBits) = argb;
        (void)t.UnlockRect(0);
        return &t;
    }
    // Lighting is off so that texture colours reach the frame unshaded, and culling is off so that
    // the winding of a triangle cannot make it vanish and look like a gap.
    void Camera(const CMatrix4& view, const CMatrix4& projection) {
        (void)m_renderer.SetTransform(D3DTS_VIEW, &view);
        (void)m_renderer.SetTransform(D3DTS_PROJECTION, &projection);
        (void)m_renderer.SetRenderState(D3DRS_LIGHTING, FALSE);
        (void)m_renderer.SetRenderState(D3DRS_ZENABLE, TRUE);
        (void)m_renderer.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    }
    // The terrain's stages as the terrain pass sets them: the detail texture times the patch texture.
    void TerrainStages() {
        (void)m_renderer.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        (void)m_renderer.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        (void)m_renderer.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
        (void)m_renderer.SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
        (void)m_renderer.SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TEXTURE);
        (void)m_renderer.SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    }

    CRenderer m_renderer;
    texture_test::CGlRendererWindow m_gl;
    CTerrain m_terrain;
    // A deque because growing it at the end leaves existing elements where they are: patches and
    // materials keep the pointers handed out by Solid, which a growing vector would break.
    std::deque<CTexture> m_textures;
};

TEST_F(GlTerrain, AllLevelsDrawWithoutGapsOverTheClear) {
    ASSERT_TRUE(m_terrain.Create(&m_renderer, nullptr, 2, 2, 32, 32, 8.0f, 16));
    ASSERT_TRUE(m_tree.WriteFile(
        "Maps/height.raw", formats::WriteHeightFile(terrain_test::TestGrid(), &terrain_test::TestHills)));
    Install();
    ASSERT_TRUE(m_terrain.ReadHeightFile("Maps\\height.raw"));
    m_terrain.detailTexture = Solid(0xFFFFFFFFu);
    // White detail leaves the product of the two stages equal to the patch tint. Each tint has a
    // green part of at least 0x60 while magenta has none, so terrain cannot be mistaken for the
    // clear colour.
    const std::uint32_t tints[4] = {0xFF808060u, 0xFF608080u, 0xFF806080u, 0xFF707070u};
    for (int n = 0; n < 4; ++n) m_terrain.patches[static_cast<std::size_t>(n)]->texture = Solid(tints[n]);
    // Seen from above one edge, looking across: the near cells are fine, the far ones coarse.
    const CVector3 eye(256.0f, 120.0f, -20.0f), at(256.0f, 0.0f, 300.0f);
    CMatrix4 view, projection;
    view.SetLookAt(eye, at, CVector3(0, 1, 0));
    projection.SetPerspectiveFov(0.6f, 1.0f, 1.0f, 3000.0f);
    const CVector3 forward = at.Subtract(eye).Normalize();
    // The plane passes through the eye and faces along the view, so a point's plane distance is
    // its depth. The eye gives 0 and the target, offset by (0, -120, 320), gives about 341.8.
    const CPlane cameraPlane(forward.x, forward.y, forward.z, -forward.Dot(eye));
    for (auto& patch : m_terrain.patches)
        for (int i = 0; i < 4; ++i) patch->cells[i].visible = 1;
    m_terrain.Update(&cameraPlane, 400.0f);
    std::set<int> levels;
    for (auto& patch : m_terrain.patches)
        for (int i = 0; i < 4; ++i) levels.insert(patch->cells[i].lodLevel);
    // The gap check below only covers changes between levels if all four occur in this one view.
    EXPECT_EQ(levels, (std::set<int>{0, 1, 2, 3}));

    ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    ASSERT_EQ(m_renderer.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kMagenta, 1.0f, 0), D3D_OK);
    Camera(view, projection);
    TerrainStages();
    EXPECT_GT(m_terrain.Render(&m_renderer, -1, -1), 0);
    ASSERT_EQ(m_renderer.EndScene(), D3D_OK);
    const std::vector<std::uint32_t> px = Frame();
    ASSERT_EQ(px.size(), static_cast<std::size_t>(kTerrainSize * kTerrainSize));
    // The silhouette: in each column, from the first terrain pixel at the bottom up to the last
    // one, every pixel is terrain; a magenta pixel between them is a gap.
    int nGaps = 0, nTerrain = 0;
    for (UINT x = 0; x < kTerrainSize; ++x) {
        int nTop = -1, nBottom = -1;
        for (UINT y = 0; y < kTerrainSize; ++y)
            if ((px[y * kTerrainSize + x] | 0xFF000000u) != kMagenta) {
                if (nTop < 0) nTop = static_cast<int>(y);
                nBottom = static_cast<int>(y);
            }
        // A column without terrain keeps nTop at -1 and is skipped. With terrain first at row 40,
        // last at row 127 and magenta at row 90, the column adds 88 to nTerrain and 1 to nGaps;
        // the sky above row 40 is not counted.
        for (int y = nTop; y >= 0 && y <= nBottom; ++y) {
            if ((px[static_cast<UINT>(y) * kTerrainSize + x] | 0xFF000000u) == kMagenta) ++nGaps;
            ++nTerrain;
        }
    }
    // An empty frame would have no gaps either, so at least a third of the picture, more than 5461
    // of 16384 pixels, must lie within the silhouette.
    EXPECT_GT(nTerrain, static_cast<int>(kTerrainSize * kTerrainSize / 3));
    EXPECT_EQ(nGaps, 0);
}

TEST_F(GlTerrain, GrassGrowsOnlyOverTheWhiteDisc) {
    ASSERT_TRUE(m_terrain.Create(&m_renderer, nullptr, 2, 2, 32, 32, 8.0f, 16));
    ASSERT_TRUE(m_tree.WriteFile("Maps/kv_grass.bmp", formats::WriteDiscBmp(64)));
    Install();
    for (auto& patch : m_terrain.patches)
        for (int i = 0; i < 4; ++i) patch->cells[i].visible = 1;
    std::vector<std::uint8_t> bytes;
    formats::AppendMeshNode(bytes, formats::MakeCrossedQuadsNode("kv_grass.dds", 4.0f, 6.0f));
    anim_test::CRecordStream stream(bytes);
    CMeshNode node;
    ASSERT_TRUE(node.Read(stream.File()));
    // A fixed seed, set before the decoration is built, makes random draws from this generator
    // repeat from run to run.
    kv_srand(28);
    CDecoration grass(&m_renderer, &m_terrain, 2);
    ASSERT_EQ(grass.SetMesh(&m_renderer, &node), 1);
    ASSERT_EQ(grass.LoadDensityMap(&m_terrain, "Maps\\kv_grass.bmp"), 1);
    // The green part 0xE0 is 224, far above the threshold of 64 used below, while the black clear
    // has 0.
    grass.mesh->m_pMaterial->m_pTexture = Solid(0xFF20E020u);
    grass.colour[0] = grass.colour[1] = grass.colour[2] = 1.0f;
    // Tilted by the sway so the upright blades show from straight above.
    grass.SetEnableAnimation(1);
    grass.swayAngle = 60.0f;
    // Straight down over the whole map.
    CMatrix4 view, projection;
    // The view runs along the Y axis, so Y cannot serve as the up vector; Z is used instead.
    view.SetLookAt(CVector3(256, 600, 256), CVector3(256, 0, 256), CVector3(0, 0, 1));
    // From 600 units up, a half angle of atan(256 / 600) covers 256 units to each side at height
    // 0. The 128 pixels then span 512 units, 4 units a pixel.
    projection.SetPerspectiveFov(2.0f * std::atan(256.0f / 600.0f), 1.0f, 1.0f, 2000.0f);
    CFrustum frustum;
    frustum.Build(view, projection);
    EXPECT_GT(grass.Cull(0.0f, &frustum), 0);
    ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    ASSERT_EQ(m_renderer.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0), D3D_OK);
    Camera(view, projection);
    EXPECT_GT(grass.Render(&m_renderer), 0);
    ASSERT_EQ(m_renderer.EndScene(), D3D_OK);
    const std::vector<std::uint32_t> px = Frame();
    ASSERT_EQ(px.size(), static_cast<std::size_t>(kTerrainSize * kTerrainSize));
    // Pixel (x, y) sees world point (512 - 4 (x + 0.5), 512 - 4 (y + 0.5)) or its mirror; the disc
    // is centred on the map, so the distance from the centre does not depend on the mirroring.
    int nGreen = 0, nOutside = 0, nCentreGreen = 0;
    for (UINT y = 0; y < kTerrainSize; ++y)
        for (UINT x = 0; x < kTerrainSize; ++x) {
            const std::uint32_t c = px[y * kTerrainSize + x];
            const int g = static_cast<int>((c >> 8) & 0xFF);
            if (g < 64) continue;
            ++nGreen;
            // World offset of the pixel's centre from the map's centre: column 0 gives -254,
            // column 64 gives 2 and column 127 gives 254.
            const float dx = 4.0f * (static_cast<float>(x) + 0.5f) - 256.0f;
            const float dz = 4.0f * (static_cast<float>(y) + 0.5f) - 256.0f;
            const float d = std::sqrt(dx * dx + dz * dz);
            // The limit is 128 units plus a margin of 24 for blades that reach past their roots.
            // In row 64, column 101 lies about 150 units out and passes, while column 102 lies
            // about 154 out and counts as outside.
            if (d > 128.0f + 24.0f) ++nOutside;
            if (d < 64.0f) ++nCentreGreen;
        }
    // These two lower bounds give the zero below its meaning: a frame without grass would also
    // have nothing outside the disc.
    EXPECT_GT(nGreen, 200);
    EXPECT_GT(nCentreGreen, 50);
    EXPECT_EQ(nOutside, 0);
}

}  // namespace
