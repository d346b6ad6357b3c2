// A six-face cube texture on the gl backend (llvmpipe, offscreen SDL): each face holds 2 x 2 texels
// of its own colour family, and one screen cell per texel samples the cube along the direction that
// points at that texel's centre. A face uploaded in the wrong place or turned or mirrored shows as
// a wrong colour in its cells. The frame is left as a BMP in test-output/d3d8/ for review.
#include "D3DTestSupport.h"

#include <kv/d3d8/Formats.h>
#include <kv/d3dx8/D3DX8.h>
#include <kv/fs/Path.h>
#include <kv/win32/Message.h>
#include <kv/win32/Window.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <thread>

using namespace d3dtest;
using namespace platform::d3d;

namespace {

constexpr UINT kCell = 4;            // pixels per side of one sampled cell
constexpr UINT kWidth = 6 * kCell;   // one column per face
constexpr UINT kHeight = 4 * kCell;  // one row per texel of a 2 x 2 face

struct CVertexCube {  // XYZRHW | DIFFUSE | TEX1 with a three-component set
    float x, y, z, rhw;
    DWORD diffuse;
    float u, v, w;
};
constexpr DWORD kFvfCube = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0);

// Saturated and distinct per face, darker for each further texel.
uint32_t TexelColor(UINT nFace, UINT nTexel) {
    static const uint32_t kFace[6] = {0xFF0000, 0x00FFFF, 0x00FF00, 0xFF00FF, 0x0000FF, 0xFFFF00};
    const uint32_t scale = 255 - 48 * nTexel;
    uint32_t c = 0xFF000000u;
    for (int s = 0; s < 24; s += 8) c |= (((kFace[nFace] >> s) & 0xFF) * scale / 255) << s;
    return c;
}

// The direction through the centre of texel (x, y) of a 2 x 2 face, from the face-selection table
// both APIs document: for major axis +X the face coordinates are (-z, -y), for -X (z, -y), +Y (x, z),
// -Y (x, -z), +Z (x, -y), -Z (-x, -y), each mapped from -1..1 onto 0..1 with row 0 on top.
std::array<float, 3> DirectionTo(UINT nFace, UINT x, UINT y) {
    const float s = x == 0 ? -0.5f : 0.5f, t = y == 0 ? -0.5f : 0.5f;
    switch (nFace) {
        case 0:
            return {1.0f, -t, -s};
        case 1:
            return {-1.0f, -t, s};
        case 2:
            return {s, 1.0f, t};
        case 3:
            return {s, -1.0f, -t};
        case 4:
            return {s, -t, 1.0f};
        default:
            return {-s, -t, -1.0f};
    }
}

class GlCubePixels : public CDeviceTest {
protected:
    void SetUp() override {
        CDeviceTest::SetUp();
        D3DPRESENT_PARAMETERS pp = WindowedParams(kWidth, kHeight);
        ASSERT_NO_FATAL_FAILURE(
            OpenDevice("gl", pp, D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED, "KvD3DCubeTest"));
        ASSERT_EQ(m_pDev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0),
                  D3D_OK);
    }
    void TearDown() override {
        if (m_pDev) SaveBackBufferForReview();
        CDeviceTest::TearDown();
    }

    std::vector<uint32_t> Frame() {
        IDirect3DSurface8* pBack = nullptr;
        EXPECT_EQ(m_pDev->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &pBack), D3D_OK);
        std::vector<uint32_t> px;
        UINT w = 0, h = 0;
        EXPECT_TRUE(ReadSurfacePixels(pBack, px, w, h));
        EXPECT_EQ(w, kWidth);
        EXPECT_EQ(h, kHeight);
        if (pBack) pBack->Release();
        return px;
    }

    // One cell per texel: column = face, row = texel; every corner carries the same direction, so
    // the whole cell samples one point of the cube.
    void DrawCells() {
        ASSERT_EQ(m_pDev->SetVertexShader(kFvfCube), D3D_OK);
        for (UINT f = 0; f < 6; ++f)
            for (UINT k = 0; k < 4; ++k) {
                const auto d = DirectionTo(f, k % 2, k / 2);
                const float x0 = static_cast<float>(f * kCell) - 0.5f,
                            y0 = static_cast<float>(k * kCell) - 0.5f;
                const float x1 = x0 + kCell, y1 = y0 + kCell;
                const CVertexCube v[4] = {{x0, y0, 0.5f, 1, 0xFFFFFFFFu, d[0], d[1], d[2]},
                                          {x1, y0, 0.5f, 1, 0xFFFFFFFFu, d[0], d[1], d[2]},
                                          {x0, y1, 0.5f, 1, 0xFFFFFFFFu, d[0], d[1], d[2]},
                                          {x1, y1, 0.5f, 1, 0xFFFFFFFFu, d[0], d[1], d[2]}};
                ASSERT_EQ(m_pDev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(CVertexCube)), D3D_OK);
            }
    }

    void ExpectCells(const std::vector<uint32_t>& px, const std::array<uint32_t, 24>& expected) {
        ASSERT_EQ(px.size(), static_cast<size_t>(kWidth) * kHeight);
        for (UINT f = 0; f < 6; ++f)
            for (UINT k = 0; k < 4; ++k)
                for (UINT y = 0; y < kCell; ++y)
                    for (UINT x = 0; x < kCell; ++x) {
                        const uint32_t got = px[(k * kCell + y) * kWidth + f * kCell + x];
                        ASSERT_EQ(got, expected[f * 4 + k])
                            << std::hex << "face " << f << " texel " << k << " pixel " << x << "," << y;
                    }
    }

};

HRESULT FillFace(IDirect3DCubeTexture8* pCube, UINT nFace, const std::array<uint32_t, 24>& colors) {
    D3DLOCKED_RECT lr{};
    const HRESULT hr = pCube->LockRect(static_cast<D3DCUBEMAP_FACES>(nFace), 0, &lr, nullptr, 0);
    if (FAILED(hr)) return hr;
    for (UINT y = 0; y < 2; ++y)
        for (UINT x = 0; x < 2; ++x)
            reinterpret_cast<uint32_t*>(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch)[x] =
                colors[nFace * 4 + y * 2 + x];
    return pCube->UnlockRect(static_cast<D3DCUBEMAP_FACES>(nFace), 0);
}

struct CVertexNormal {  // XYZ | NORMAL
    float x, y, z, nx, ny, nz;
};
constexpr DWORD kFvfNormal = D3DFVF_XYZ | D3DFVF_NORMAL;

std::array<uint32_t, 24> CubeColors() {
    std::array<uint32_t, 24> colors{};
    for (UINT f = 0; f < 6; ++f)
        for (UINT k = 0; k < 4; ++k) colors[f * 4 + k] = TexelColor(f, k);
    return colors;
}

}  // namespace

TEST_F(GlCubePixels, SixFacesAreSampledWhereTheirDirectionsPoint) {
    std::array<uint32_t, 24> colors = CubeColors();

    // Made and filled on another thread, as the loading thread does: the GL object comes at first bind.
    IDirect3DCubeTexture8* pCube = nullptr;
    std::thread loader([&] {
        if (FAILED(m_pDev->CreateCubeTexture(2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &pCube))) return;
        for (UINT f = 0; f < 6; ++f) EXPECT_EQ(FillFace(pCube, f, colors), D3D_OK);
    });
    loader.join();
    ASSERT_NE(pCube, nullptr);

    ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
    ASSERT_EQ(m_pDev->SetRenderState(D3DRS_ZENABLE, FALSE), D3D_OK);
    ASSERT_EQ(m_pDev->SetTexture(0, pCube), D3D_OK);
    DrawCells();
    ASSERT_EQ(m_pDev->EndScene(), D3D_OK);
    ExpectCells(Frame(), colors);

    // A face written again is uploaded again at the next bind.
    colors[2 * 4 + 3] = 0xFF808080u;
    ASSERT_EQ(FillFace(pCube, 2, colors), D3D_OK);
    ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
    DrawCells();
    ASSERT_EQ(m_pDev->EndScene(), D3D_OK);
    ExpectCells(Frame(), colors);

    ASSERT_EQ(m_pDev->SetTexture(0, nullptr), D3D_OK);
    EXPECT_EQ(pCube->Release(), 0u);
}

TEST_F(GlCubePixels, ReflectionVectorsPickTheFaceTheyPointAt) {
    // Without a local viewer the eye looks along +z; a surface whose normal is the half vector of
    // +z and a direction d reflects the view onto d, so each cell's normal aims it at one texel.
    const std::array<uint32_t, 24> colors = CubeColors();
    IDirect3DCubeTexture8* pCube = nullptr;
    ASSERT_EQ(m_pDev->CreateCubeTexture(2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &pCube), D3D_OK);
    for (UINT f = 0; f < 6; ++f) ASSERT_EQ(FillFace(pCube, f, colors), D3D_OK);

    // Screen pixels straight through: x 0..W to -1..1, y 0..H to 1..-1.
    D3DMATRIX projection{};
    projection.m[0][0] = 2.0f / kWidth;
    projection.m[1][1] = -2.0f / kHeight;
    projection.m[2][2] = 1.0f;
    projection.m[3][0] = -1.0f;
    projection.m[3][1] = 1.0f;
    projection.m[3][3] = 1.0f;
    ASSERT_EQ(m_pDev->SetTransform(D3DTS_PROJECTION, &projection), D3D_OK);
    ASSERT_EQ(m_pDev->SetRenderState(D3DRS_ZENABLE, FALSE), D3D_OK);
    ASSERT_EQ(m_pDev->SetRenderState(D3DRS_LIGHTING, FALSE), D3D_OK);
    ASSERT_EQ(m_pDev->SetRenderState(D3DRS_LOCALVIEWER, FALSE), D3D_OK);
    ASSERT_EQ(m_pDev->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR),
              D3D_OK);
    ASSERT_EQ(m_pDev->SetTexture(0, pCube), D3D_OK);
    ASSERT_EQ(m_pDev->SetVertexShader(kFvfNormal), D3D_OK);
    ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
    for (UINT f = 0; f < 6; ++f)
        for (UINT k = 0; k < 4; ++k) {
            auto d = DirectionTo(f, k % 2, k / 2);
            const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            float n[3] = {-d[0] / len, -d[1] / len, 1.0f - d[2] / len};
            const float nlen = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            for (float& c : n) c /= nlen;
            const float x0 = static_cast<float>(f * kCell) - 0.5f, y0 = static_cast<float>(k * kCell) - 0.5f;
            const float x1 = x0 + kCell, y1 = y0 + kCell;
            const CVertexNormal v[4] = {{x0, y0, 0.5f, n[0], n[1], n[2]},
                                        {x1, y0, 0.5f, n[0], n[1], n[2]},
                                        {x0, y1, 0.5f, n[0], n[1], n[2]},
                                        {x1, y1, 0.5f, n[0], n[1], n[2]}};
            ASSERT_EQ(m_pDev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
            ASSERT_EQ(m_pDev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(CVertexNormal)), D3D_OK);
        }
    ASSERT_EQ(m_pDev->EndScene(), D3D_OK);
    ExpectCells(Frame(), colors);

    ASSERT_EQ(m_pDev->SetTexture(0, nullptr), D3D_OK);
    EXPECT_EQ(pCube->Release(), 0u);
}
