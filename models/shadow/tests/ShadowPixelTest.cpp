// Real pixels (gl backend on llvmpipe, offscreen SDL): a cube's silhouette softened into each
// quality target, and the shadow map and the blob texture projected onto a ground quad. The
// frames are left as BMPs in test-output/shadow/ for review.
#include <kv/d3d8/D3D8.h>
#include <kv/d3dx8/D3DX8.h>
#include <kv/fs/Path.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/file/tests/DataFsTestSupport.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Resources.h"
#include "engine/texture/tests/GlRenderer.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "models/shadow/BlobShadow.h"
#include "models/shadow/ShadowMap.h"
#include "tools/kvcontent/ContentTextures.h"

namespace {

using texture_test::CInvalidCalls;

// Side of the square frame. Opening the window, ScreenOf and At all use it, so pixel positions
// stay consistent when it changes.
constexpr UINT kShadowSize = 128;
constexpr DWORD kGround = 0xFF808080u;
constexpr const char* kBlobTexture = "Sprite\\low_shadow.dds";
// Stands on the ground plane y = 0, so its shadow begins directly beneath it.
const CBoundBox kCube(CVector3(-0.5f, 0.0f, -0.5f), CVector3(0.5f, 1.0f, 0.5f));
const CVector3 kShadowLight(1.5f, 12.0f, 1.0f);

// Must match D3DFVF_XYZ | D3DFVF_DIFFUSE: three floats, then the packed colour, 16 bytes that
// DrawGround passes as the stride.
struct CColourVertex {
    float x, y, z;
    DWORD diffuse;
};

// Opens a real renderer over an installation fixture and offers the steps of a shadowed frame:
// ShadowPass fills the map, DrawFrame draws the camera's view, ReadFrame fetches the pixels.
// Passes and frames belong inside a scene the test opens itself.
class GlShadow : public datafs_test::InstallFixture {
protected:
    void SetUp() override {
        InstallFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(m_gl.Open(m_renderer, "KvShadowTest", kShadowSize, D3DFMT_D16));
        m_camera.SetLookAt(CVector3(0.0f, 9.0f, -6.0f), CVector3(0.0f, 0.0f, 0.0f),
                           CVector3(0.0f, 1.0f, 0.0f));
        m_projection.SetPerspectiveFov(0.9f, 1.0f, 1.0f, 100.0f);
    }
    void TearDown() override {
        // Taking the list also empties it, so invalid calls count against the test that made them
        // and do not leak into the next one.
        for (const std::string& s : CInvalidCalls::Take())
            ADD_FAILURE() << "unexpected invalid device call: " << s;
        // The renderer is closed before the installation fixture is torn down, the reverse of the
        // order in SetUp.
        m_gl.Close(m_renderer);
        InstallFixture::TearDown();
    }

    IDirect3DDevice8* Dev() { return m_renderer.m_pd3dDevice.get(); }

    static std::filesystem::path OutputDir() {
        // With an error code the call does not throw. If the folder cannot be made, the failure
        // surfaces in SaveSurface, whose check on the written file fails.
        std::error_code ec;
        const std::filesystem::path dir = std::filesystem::current_path() / "test-output" / "shadow";
        std::filesystem::create_directories(dir, ec);
        return dir;
    }
    void SaveSurface(IDirect3DSurface8* pSurface, const std::string& name) {
        const std::string path = platform::fs::NativeToWindows((OutputDir() / (name + ".bmp")).string());
        EXPECT_EQ(D3DXSaveSurfaceToFileA(path.c_str(), D3DXIFF_BMP, pSurface, nullptr, nullptr), D3D_OK);
    }
    // Fills w and h with the size of level 0. The pixels are one run of rows, so callers index
    // them as y * w + x.
    std::vector<uint32_t> ReadTexture(CTexture* pTexture, UINT& w, UINT& h, const std::string& name) {
        CSurface level;
        EXPECT_EQ(pTexture->GetSurfaceLevel(0, &level), D3D_OK);
        std::vector<uint32_t> px;
        EXPECT_TRUE(platform::d3d::ReadSurfacePixels(level.m_pSurface, px, w, h));
        SaveSurface(level.m_pSurface, name);
        return px;
    }
    std::vector<uint32_t> ReadFrame(const std::string& name) {
        IDirect3DSurface8* pBack = nullptr;
        EXPECT_EQ(Dev()->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &pBack), D3D_OK);
        std::vector<uint32_t> px;
        UINT w = 0, h = 0;
        EXPECT_TRUE(platform::d3d::ReadSurfacePixels(pBack, px, w, h));
        SaveSurface(pBack, name);
        // GetBackBuffer added a reference, which is given back after both the read and the save
        // are done.
        pBack->Release();
        return px;
    }

    // The twelve triangles of the box, white through the texture factor the pass set.
    void DrawCaster(const CBoundBox& box) {
        // The alpha stage is set here too, because the silhouette must have alpha 1 as well as
        // white colour for the softening to have anything to blend.
        const CMatrix4 identity;
        (void)m_renderer.SetTransform(D3DTS_WORLD, &identity);
        (void)m_renderer.SetTexture(0, nullptr);
        (void)m_renderer.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
        (void)m_renderer.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        (void)m_renderer.SetRenderState(D3DRS_LIGHTING, FALSE);
        (void)m_renderer.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        CVector3 c[8];
        for (int i = 0; i < 8; ++i)
            c[i] = CVector3((i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y,
                            (i & 4) ? box.max.z : box.min.z);
        // Corners are listed around each face, so splitting one into (0, 1, 2) and (0, 2, 3)
        // covers it: {0, 1, 3, 2} becomes 0-1-3 and 0-3-2. Opposite faces list them in the same
        // sense, which gives them opposite windings, so culling has to be off.
        const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                 {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
        std::vector<float> tris;
        for (const auto& f : faces)
            for (int k : {f[0], f[1], f[2], f[0], f[2], f[3]})
                tris.insert(tris.end(), {c[k].x, c[k].y, c[k].z});
        (void)m_renderer.SetVertexShader(D3DFVF_XYZ);
        ASSERT_EQ(m_renderer.DrawPrimitiveUP(D3DPT_TRIANGLELIST, 12, tris.data(), 3 * sizeof(float)), D3D_OK);
    }

    void DrawGround(DWORD colour) {
        // Strip order, zigzagging from side to side. Listing the corners around the edge would
        // fold the second triangle over the first.
        const CColourVertex quad[4] = {
            {-4, 0, -4, colour}, {-4, 0, 4, colour}, {4, 0, -4, colour}, {4, 0, 4, colour}};
        (void)m_renderer.SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        ASSERT_EQ(m_renderer.DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(CColourVertex)), D3D_OK);
    }

    // The camera's frame: a plain ground, then, when bShadow, the ground again through the stage
    // set by setReceiver, darkened by the shadow texture's alpha.
    template <class SetReceiver>
    void DrawFrame(SetReceiver setReceiver) {
        // Every state the ground needs is set again below, because a shadow pass before this call
        // leaves its own blending and texture stages behind.
        ASSERT_EQ(m_renderer.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF203040u, 1.0f, 0),
                  D3D_OK);
        (void)m_renderer.SetTransform(D3DTS_VIEW, &m_camera);
        (void)m_renderer.SetTransform(D3DTS_PROJECTION, &m_projection);
        const CMatrix4 identity;
        (void)m_renderer.SetTransform(D3DTS_WORLD, &identity);
        (void)m_renderer.SetRenderState(D3DRS_LIGHTING, FALSE);
        (void)m_renderer.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        (void)m_renderer.SetRenderState(D3DRS_ZENABLE, TRUE);
        (void)m_renderer.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        (void)m_renderer.SetTexture(0, nullptr);
        (void)m_renderer.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        (void)m_renderer.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        (void)m_renderer.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
        (void)m_renderer.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        DrawGround(kGround);
        // Called after the camera's view is set, since the stage derives its texture matrix from
        // that view. A callback that returns false leaves the plain ground as the whole frame.
        if (setReceiver()) {
            (void)m_renderer.SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF000000u);
            (void)m_renderer.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
            (void)m_renderer.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
            (void)m_renderer.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
            (void)m_renderer.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
            (void)m_renderer.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
            (void)m_renderer.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            (void)m_renderer.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
            // The same quad at the same depth, which passes because the stage sets less-or-equal.
            // Black is blended by the texture's alpha, so ground 128 under alpha 235 becomes 128 *
            // 20 / 255, about 10, and alpha 0 leaves the pixel as it was.
            DrawGround(kGround);
            // A map that never had Create called is enough here, because the call is made for the
            // renderer's stage and not for any target. It lets one DrawFrame serve the map and the
            // blob alike.
            CShadowMap reset;
            (void)reset.ResetShadowStage(&m_renderer);
        }
    }

    // Where the camera sees a world point, in whole pixels.
    void ScreenOf(const CVector3& p, int& x, int& y) const {
        const CVector4 clip = m_camera.Multiply(m_projection).Transform(p);
        // Clip -1 to 1 becomes 0 to kShadowSize, so the centre falls at 64. Rounding down picks
        // the pixel that contains the point, and y is flipped because rows count from the top.
        x = static_cast<int>(std::floor((0.5f * clip.x / clip.w + 0.5f) * kShadowSize));
        y = static_cast<int>(std::floor((0.5f - 0.5f * clip.y / clip.w) * kShadowSize));
    }
    static uint32_t At(const std::vector<uint32_t>& px, int x, int y) {
        // at() throws when the index lies beyond the frame, so a point far off screen fails the
        // test and does not read stray memory.
        return px.at(static_cast<size_t>(y) * kShadowSize + static_cast<size_t>(x));
    }

    void ShadowPass(CShadowMap& map) {
        ASSERT_EQ(map.BeginFromPoint(&m_renderer, kShadowLight, CMatrix4(), kCube), 1);
        DrawCaster(kCube);
        ASSERT_EQ(map.EndFromPoint(&m_renderer), 1);
    }

    CRenderer m_renderer;
    texture_test::CGlRendererWindow m_gl;
    CMatrix4 m_camera;
    CMatrix4 m_projection;
};

TEST_F(GlShadow, SilhouetteIsSoftenedIntoEachQualityTargetWithAnEmptyBorder) {
    CShadowMap map;
    (void)map.Create(&m_renderer, 256, 256);
    // One map serves every quality, so each round must also clear what the last one left in the
    // shared main target.
    for (int q = 0; q < CShadowMap::kQualityCount; ++q) {
        SCOPED_TRACE(q);
        ASSERT_EQ(map.SetQuality(q), 1);
        ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
        ShadowPass(map);
        ASSERT_EQ(m_renderer.EndScene(), D3D_OK);

        UINT w = 0, h = 0;
        const std::vector<uint32_t> main = ReadTexture(map.GetMainTarget(), w, h, "silhouette");
        ASSERT_EQ(w, 256u);
        // The light looks at the box centre, so the middle texel is covered whatever the angle.
        EXPECT_EQ(main[128 * 256 + 128], 0xFFFFFFFFu) << "the caster comes out white";
        EXPECT_EQ(main[0], 0u);

        const std::vector<uint32_t> px =
            ReadTexture(map.GetQualityTarget(q), w, h, "softened" + std::to_string(q));
        const UINT n = static_cast<UINT>(CShadowMap::kQualitySize[q]);
        ASSERT_EQ(w, n);
        ASSERT_EQ(h, n);
        // Walks all four edges at once. They must be empty because the receiver's clamped
        // coordinates repeat them over everything outside the light's view.
        for (UINT i = 0; i < n; ++i) {
            ASSERT_EQ(px[i], 0u) << "top " << i;
            ASSERT_EQ(px[(n - 1) * n + i], 0u) << "bottom " << i;
            ASSERT_EQ(px[i * n], 0u) << "left " << i;
            ASSERT_EQ(px[i * n + n - 1], 0u) << "right " << i;
        }
        // Nine copies, each a quarter opaque, blended over each other.
        const uint32_t nFull = px[(n / 2) * n + n / 2];
        EXPECT_EQ(nFull & 0xFFFFFFu, 0xFFFFFFu);
        // Each copy lets three quarters through, so nine leave 0.75^9, about 0.075, and the alpha
        // is 255 * 0.925, about 236. The tolerance takes up the rounding of nine blends.
        EXPECT_NEAR(static_cast<int>(nFull >> 24), 235, 3);
        // Along the middle row, from the outside in: zero, a short run of partial values, full.
        const uint32_t* row = &px[(n / 2) * n];
        // Starts at 1 because column 0 is the empty border. Both searches stop at the middle, so a
        // missing silhouette ends in the assertion below and not in an endless loop.
        UINT nFirst = 1;
        while (nFirst < n / 2 && row[nFirst] == 0) ++nFirst;
        UINT nLast = nFirst;
        while (nLast < n / 2 && row[nLast] != nFull) ++nLast;
        ASSERT_LT(nLast, n / 2) << "the middle is covered";
        const UINT nSoft = nLast - nFirst;
        EXPECT_GE(nSoft, 1u);
        EXPECT_LE(nSoft, 5u);
        for (UINT x = nFirst; x < nLast; ++x) {
            EXPECT_GT(row[x] >> 24, 0u);
            EXPECT_LT(row[x] >> 24, nFull >> 24);
            // Reading x + 1 stays inside the row because nLast is below n / 2; the last comparison
            // is against the full value itself.
            EXPECT_LE(row[x] >> 24, row[x + 1] >> 24) << "rising towards the middle";
        }
    }
}

TEST_F(GlShadow, ShadowsFallOnTheGroundUnderTheCaster) {
    std::string bytes;
    for (const kvcontent::CTextureRow& row : kvcontent::TextureRows()) {
        if (std::strcmp(row.szName, kBlobTexture) == 0) {
            ASSERT_TRUE(kvcontent::MakeTextureFile(row, bytes));
        }
    }
    // The pack must be in place before Install, and the data folder is selected after it, ahead of
    // the blob's load.
    WritePack("Texture/texture.fpk", {{kBlobTexture, bytes}});
    Install();
    SetCurrentDataFolder(2);

    CShadowMap map;
    (void)map.Create(&m_renderer, 256, 256);
    ASSERT_EQ(map.SetQuality(1), 1);
    CBlobShadow blob;
    ASSERT_EQ(blob.LoadTexture(&m_renderer, kBlobTexture), 1);
    ASSERT_NE(blob.GetTexture(), nullptr);

    ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    // The reference frame without any shadow, against which the later frames are compared pixel by
    // pixel.
    DrawFrame([] { return false; });
    ASSERT_EQ(m_renderer.EndScene(), D3D_OK);
    const std::vector<uint32_t> plain = ReadFrame("ground");

    // Does a shadow pass and the camera's frame in one scene. It returns a value, so it uses
    // EXPECT: the ASSERT macros need a function returning void.
    auto shadowFrame = [&](const std::string& name) {
        EXPECT_EQ(m_renderer.BeginScene(), D3D_OK);
        ShadowPass(map);
        DrawFrame([&] { return map.SetReceiverStage(&m_renderer) == 1; });
        EXPECT_EQ(m_renderer.EndScene(), D3D_OK);
        EXPECT_EQ(Dev()->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        return ReadFrame(name);
    };
    const std::vector<uint32_t> shadowed = shadowFrame("shadow_map");

    int x = 0, y = 0;
    ScreenOf(CVector3(0, 0, 0), x, y);  // under the middle of the cube
    EXPECT_EQ(At(plain, x, y), kGround | 0xFF000000u);
    // The ground is grey, so the lowest byte alone serves as its brightness: 0x80 unshadowed,
    // below 0x20 in the shadow.
    EXPECT_LT(At(shadowed, x, y) & 0xFF, 0x20u) << std::hex << At(shadowed, x, y);
    // Exact equality far from the cube: a faint veil from the clamped border would already fail
    // here.
    for (const CVector3& far :
         {CVector3(-3, 0, -3), CVector3(3, 0, 3), CVector3(-3, 0, 3), CVector3(3, 0, -3)}) {
        ScreenOf(far, x, y);
        EXPECT_EQ(At(shadowed, x, y), At(plain, x, y)) << far.x << ", " << far.z;
    }

    // Device loss in between: the same picture after the targets come back.
    ASSERT_EQ(map.ReleaseTargets(), 1);
    ASSERT_EQ(map.RestoreTargets(&m_renderer), 1);
    // Compares whole frames, so the restored targets must give the same value at every pixel.
    EXPECT_EQ(shadowFrame("shadow_map_restored"), shadowed);

    // The blob: darkest where the light's axis through the box centre meets the ground.
    ASSERT_EQ(blob.Begin(&m_renderer, kShadowLight, CMatrix4(), kCube), 1);
    ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    DrawFrame([&] { return blob.SetReceiverStage(&m_renderer) == 1; });
    ASSERT_EQ(m_renderer.EndScene(), D3D_OK);
    const std::vector<uint32_t> blobbed = ReadFrame("blob_shadow");
    const CVector3 centre(0, 0.5f, 0);
    const CVector3 axis = centre.Subtract(kShadowLight);
    // Stretches the axis until y reaches zero: it drops 11.5 from light to centre and the light is
    // 12 up, so the factor is 12 / 11.5, about 1.043, and the hit is near (-0.07, 0, -0.04).
    const CVector3 hit = kShadowLight.Add(axis.Scale(kShadowLight.y / (kShadowLight.y - centre.y) * 1.0f));
    ScreenOf(hit, x, y);
    // The strict comparison keeps the first of equally dark pixels in row order. The frame's clear
    // colour has blue 0x40, above the 0x30 limit checked below, so bare background cannot pass for
    // the shadow.
    uint32_t nDarkest = 0xFF;
    int nDarkX = 0, nDarkY = 0;
    for (int yy = 0; yy < static_cast<int>(kShadowSize); ++yy)
        for (int xx = 0; xx < static_cast<int>(kShadowSize); ++xx)
            if ((At(blobbed, xx, yy) & 0xFF) < nDarkest) {
                nDarkest = At(blobbed, xx, yy) & 0xFF;
                nDarkX = xx;
                nDarkY = yy;
            }
    EXPECT_LT(nDarkest, 0x30u);
    // Three pixels of slack allow for a dark middle several pixels wide, where the scan settles on
    // its first pixel and not on its centre.
    EXPECT_LE(std::abs(nDarkX - x), 3);
    EXPECT_LE(std::abs(nDarkY - y), 3);
    ScreenOf(CVector3(3, 0, 3), x, y);
    EXPECT_EQ(At(blobbed, x, y), At(plain, x, y));
}

}  // namespace
