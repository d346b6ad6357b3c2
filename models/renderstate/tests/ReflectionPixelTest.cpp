// Real pixels (gl backend on llvmpipe, offscreen SDL): the reflection stage over a six-colour cube
// map adds the colour of the face each pixel's reflection vector points at to the base colour,
// scaled by the base alpha (MODULATEALPHA_ADDCOLOR). The frame is left in
// test-output/renderstate/ for review.
#include <kv/d3d8/D3D8.h>
#include <kv/d3d8/Formats.h>
#include <kv/d3dx8/D3DX8.h>
#include <kv/fs/Path.h>
#include <kv/testing/BackBufferPng.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/renderer/Renderer.h"
#include "engine/renderer/Resources.h"
#include "engine/texture/tests/GlRenderer.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "models/mesh/MeshMaterial.h"
#include "models/renderstate/MeshTextureStages.h"
#include "models/renderstate/SharedRenderStates.h"

namespace {

using texture_test::CInvalidCalls;

constexpr UINT kReflectionSize = 64;
// +X -X +Y -Y +Z -Z.
constexpr std::uint32_t kFaces[6] = {0xFFFF0000u, 0xFF00FFFFu, 0xFF00FF00u,
                                     0xFFFF00FFu, 0xFF0000FFu, 0xFF808000u};
constexpr std::uint32_t kBase = 0x80204060u;  // half alpha

struct CVertex {  // XYZ | NORMAL | DIFFUSE
    float x, y, z, nx, ny, nz;
    DWORD diffuse;
};
constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE;

class GlReflection : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(m_gl.Open(m_renderer, "KvReflectionPixelTest", kReflectionSize, D3DFMT_UNKNOWN));
    }
    void TearDown() override {
        SetEnvironmentMap(nullptr);
        D3DCAPS8 none{};
        StoreDeviceCaps(&none);
        if (m_renderer.m_pd3dDevice) SaveFrame();
        m_cube.Attach(nullptr);
        for (const std::string& s : CInvalidCalls::Take())
            ADD_FAILURE() << "unexpected invalid device call: " << s;
        m_gl.Close(m_renderer);
    }
    void SaveFrame() {
        std::error_code ec;
        const std::filesystem::path dir = std::filesystem::current_path() / "test-output" / "renderstate";
        std::filesystem::create_directories(dir, ec);
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        IDirect3DSurface8* pBack = nullptr;
        ASSERT_EQ(m_renderer.m_pd3dDevice->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &pBack), D3D_OK);
        EXPECT_EQ(
            D3DXSaveSurfaceToFileA(platform::fs::NativeToWindows((dir / (name + ".bmp")).string()).c_str(),
                                   D3DXIFF_BMP, pBack, nullptr, nullptr),
            D3D_OK);
        pBack->Release();
    }
    std::vector<std::uint32_t> Frame() {
        return m_gl.ReadFrame(m_renderer);
    }

    CRenderer m_renderer;
    texture_test::CGlRendererWindow m_gl;
    CCubeTexture m_cube;
};

// base + base alpha x face, per channel, clamped.
std::uint32_t Expected(std::uint32_t dwFace) {
    const double a = static_cast<double>(kBase >> 24) / 255.0;
    std::uint32_t out = 0;
    for (int s = 0; s < 24; s += 8) {
        const double c =
            static_cast<double>((kBase >> s) & 0xFF) + a * static_cast<double>((dwFace >> s) & 0xFF);
        out |= static_cast<std::uint32_t>(std::lround(std::fmin(c, 255.0))) << s;
    }
    return out;
}

void ExpectNear(std::uint32_t got, std::uint32_t want, const char* szWhere) {
    for (int s = 0; s < 24; s += 8) {
        const int g = static_cast<int>((got >> s) & 0xFF), w = static_cast<int>((want >> s) & 0xFF);
        EXPECT_LE(std::abs(g - w), 3) << szWhere << std::hex << ": got " << got << " want " << want;
    }
}

TEST_F(GlReflection, QuadShowsTheFaceItsReflectionPointsAtAddedToItsBase) {
    IDirect3DCubeTexture8* pCube = nullptr;
    ASSERT_EQ(m_renderer.m_pd3dDevice->CreateCubeTexture(2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &pCube),
              D3D_OK);
    for (UINT f = 0; f < 6; ++f) {
        D3DLOCKED_RECT lr{};
        ASSERT_EQ(pCube->LockRect(static_cast<D3DCUBEMAP_FACES>(f), 0, &lr, nullptr, 0), D3D_OK);
        for (UINT y = 0; y < 2; ++y)
            for (UINT x = 0; x < 2; ++x)
                reinterpret_cast<std::uint32_t*>(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch)[x] = kFaces[f];
        ASSERT_EQ(pCube->UnlockRect(static_cast<D3DCUBEMAP_FACES>(f), 0), D3D_OK);
    }
    m_cube.Attach(pCube);
    D3DCAPS8 caps{};
    ASSERT_EQ(m_renderer.m_pd3dDevice->GetDeviceCaps(&caps), D3D_OK);
    ASSERT_GE(caps.MaxSimultaneousTextures, 2u);
    StoreDeviceCaps(&caps);
    SetEnvironmentMap(&m_cube);

    // Camera space is world space; x and y -1..1 fill the screen, z 0..1 is depth.
    const CMatrix4 identity = CMatrix4::Identity();
    ASSERT_EQ(m_renderer.SetTransform(D3DTS_WORLD, &identity), D3D_OK);
    ASSERT_EQ(m_renderer.SetTransform(D3DTS_VIEW, &identity), D3D_OK);
    ASSERT_EQ(m_renderer.SetTransform(D3DTS_PROJECTION, &identity), D3D_OK);
    ASSERT_EQ(m_renderer.SetRenderState(D3DRS_LIGHTING, FALSE), D3D_OK);
    ASSERT_EQ(m_renderer.SetRenderState(D3DRS_ZENABLE, FALSE), D3D_OK);
    ASSERT_EQ(m_renderer.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
    ASSERT_EQ(m_renderer.SetRenderState(D3DRS_LOCALVIEWER, FALSE), D3D_OK);
    // The base stage: the vertex colour and alpha.
    ASSERT_EQ(m_renderer.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1), D3D_OK);
    ASSERT_EQ(m_renderer.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE), D3D_OK);
    ASSERT_EQ(m_renderer.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1), D3D_OK);
    ASSERT_EQ(m_renderer.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE), D3D_OK);
    // The stage's texture transform stays the identity: the reflection vector picks the face.
    ASSERT_EQ(m_renderer.SetTransform(D3DTS_TEXTURE1, &identity), D3D_OK);
    CMeshMaterial opaque;
    ASSERT_EQ(SetEnvironmentMapStage(&m_renderer, &opaque, 1), 1);

    // Left half faces the camera: the view reflects back along -z. Right half is turned so the
    // view reflects onto +x (its normal halves the eye direction +z and -x).
    const float s = 1.0f / std::sqrt(2.0f);
    const CVertex left[4] = {{-1, -1, 0.5f, 0, 0, -1, kBase},
                             {-1, 1, 0.5f, 0, 0, -1, kBase},
                             {0, -1, 0.5f, 0, 0, -1, kBase},
                             {0, 1, 0.5f, 0, 0, -1, kBase}};
    const CVertex right[4] = {{0, -1, 0.5f, -s, 0, s, kBase},
                              {0, 1, 0.5f, -s, 0, s, kBase},
                              {1, -1, 0.5f, -s, 0, s, kBase},
                              {1, 1, 0.5f, -s, 0, s, kBase}};
    ASSERT_EQ(m_renderer.SetVertexShader(kFvf), D3D_OK);
    ASSERT_EQ(m_renderer.Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
    ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    ASSERT_EQ(m_renderer.DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, left, sizeof(CVertex)), D3D_OK);
    ASSERT_EQ(m_renderer.DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, right, sizeof(CVertex)), D3D_OK);
    ASSERT_EQ(m_renderer.EndScene(), D3D_OK);

    const std::vector<std::uint32_t> px = Frame();
    ASSERT_EQ(px.size(), static_cast<std::size_t>(kReflectionSize * kReflectionSize));
    ExpectNear(px[32 * kReflectionSize + 16], Expected(kFaces[5]), "left: -Z face");
    ExpectNear(px[32 * kReflectionSize + 48], Expected(kFaces[0]), "right: +X face");

    // The reset takes the map off and modulates by the stage's own texture again: under a white
    // texture only the base colour remains.
    ASSERT_EQ(ResetEnvironmentMapStage(&m_renderer, 1), 1);
    CTexture white;
    ASSERT_EQ(m_renderer.CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &white), D3D_OK);
    D3DLOCKED_RECT lr{};
    ASSERT_EQ(white.LockRect(0, &lr, nullptr, 0), D3D_OK);
    *static_cast<std::uint32_t*>(lr.pBits) = 0xFFFFFFFFu;
    ASSERT_EQ(white.UnlockRect(0), D3D_OK);
    ASSERT_EQ(m_renderer.SetTexture(1, &white), D3D_OK);
    ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    ASSERT_EQ(m_renderer.DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, right, sizeof(CVertex)), D3D_OK);
    ASSERT_EQ(m_renderer.EndScene(), D3D_OK);
    ExpectNear(Frame()[32 * kReflectionSize + 48], kBase, "right after the reset");
    ASSERT_EQ(m_renderer.SetTexture(1, nullptr), D3D_OK);
    // Leave the reflected frame for the reviewer.
    ASSERT_EQ(SetEnvironmentMapStage(&m_renderer, &opaque, 1), 1);
    ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    ASSERT_EQ(m_renderer.DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, right, sizeof(CVertex)), D3D_OK);
    ASSERT_EQ(m_renderer.EndScene(), D3D_OK);
}

}  // namespace
