#pragma once
// What the gl pixel checks of the projected lights and the blob shadows share: a frame that draws
// the level triangles a scene tree gathered in one flat colour, untextured and unlit, with the
// renderer's own view and projection, and the end of a frame that reads the back buffer and
// writes it as test-output/effects/<name>.png.
#include <gtest/gtest.h>
#include <kv/d3d8/D3D8.h>
#include <kv/fs/Path.h>
#include <kv/testing/FileBytes.h>
#include <kv/testing/ImageWriter.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/math/Matrix4.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "engine/renderer/Renderer.h"

namespace light_frame_test {

struct FlatVertex {
    float x, y, z;
    std::uint32_t dwColour;
};

// Stage 0 passes the vertex colour and its alpha, with no texture.
inline void SelectDiffuse(CRenderer& r) {
    (void)r.SetTexture(0, nullptr);
    (void)r.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    (void)r.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    (void)r.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    (void)r.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
}

// Stage 0 multiplies the texture by the vertex colour, and its alpha by the vertex alpha: what the
// effect pass draws its pictures with.
inline void ModulateTexture(CRenderer& r) {
    (void)r.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    (void)r.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    (void)r.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    (void)r.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    (void)r.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    (void)r.SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
}

// Clears to dwClear (black unless given; the depth buffer too with bDepth), begins the scene and
// draws the triangles of points (three a triangle) in dwColour, depth-tested and written with
// bDepth. Under ASSERT_NO_FATAL_FAILURE.
inline void BeginFlatFrame(CRenderer& r, const std::vector<CVector3>& points, std::uint32_t dwColour,
                           bool bDepth, std::uint32_t dwClear = 0xFF000000u) {
    ASSERT_EQ(r.Clear(0, nullptr, D3DCLEAR_TARGET | (bDepth ? D3DCLEAR_ZBUFFER : 0u), dwClear, 1.0f, 0),
              D3D_OK);
    ASSERT_EQ(r.BeginScene(), D3D_OK);
    const CMatrix4 identity;
    (void)r.SetTransform(D3DTS_WORLD, &identity);
    (void)r.SetTransform(D3DTS_VIEW, &r.m_matView);
    (void)r.SetTransform(D3DTS_PROJECTION, &r.m_matProj);
    (void)r.SetRenderState(D3DRS_ZENABLE, bDepth ? D3DZB_TRUE : D3DZB_FALSE);
    (void)r.SetRenderState(D3DRS_ZWRITEENABLE, bDepth ? TRUE : FALSE);
    (void)r.SetRenderState(D3DRS_LIGHTING, FALSE);
    (void)r.SetRenderState(D3DRS_FOGENABLE, FALSE);
    (void)r.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    (void)r.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    SelectDiffuse(r);
    std::vector<FlatVertex> flat;
    flat.reserve(points.size());
    for (const CVector3& p : points) flat.push_back({p.x, p.y, p.z, dwColour});
    ASSERT_GE(flat.size(), 3u);
    (void)r.SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    ASSERT_EQ(r.DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(flat.size() / 3), flat.data(),
                                sizeof(FlatVertex)),
              D3D_OK);
}

// Ends the scene, writes the back buffer as test-output/effects/<strName>.png and returns its pixels.
inline std::vector<std::uint32_t> EndFrame(CRenderer& r, const std::string& strName) {
    EXPECT_EQ(r.EndScene(), D3D_OK);
    IDirect3DSurface8* pBack = nullptr;
    EXPECT_EQ(r.m_pd3dDevice->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &pBack), D3D_OK);
    std::vector<std::uint32_t> px;
    UINT w = 0, h = 0;
    EXPECT_TRUE(platform::d3d::ReadSurfacePixels(pBack, px, w, h));
    if (pBack != nullptr) pBack->Release();
    std::error_code ec;
    const std::filesystem::path dir = std::filesystem::current_path() / "test-output" / "effects";
    std::filesystem::create_directories(dir, ec);
    EXPECT_TRUE(
        platform::testing::WriteBytes(platform::fs::NativeToWindows((dir / (strName + ".png")).string()),
                                      kvcontent::WritePng(w, h, px, false)));
    return px;
}

// The running test's name followed by strSuffix.
inline std::string TestFrameName(const std::string& strSuffix = {}) {
    return ::testing::UnitTest::GetInstance()->current_test_info()->name() + strSuffix;
}

// The pixel (0xAARRGGBB) of a square frame of nSize pixels that the world point v lands on under
// the renderer's view and projection; 0, with a failure, outside the frame.
inline std::uint32_t PixelAt(const CRenderer& r, const std::vector<std::uint32_t>& px, UINT nSize, const CVector3& v) {
    CMatrix4 viewProj;
    CMatrix4::Multiply(viewProj, r.m_matView, r.m_matProj);
    const CVector4 c = viewProj.Transform(v);
    EXPECT_GT(c.w, 0.0f);
    const float fSize = static_cast<float>(nSize);
    const float fHalf = fSize * 0.5f;
    const float fCol = fHalf + c.x / c.w * fHalf, fRow = fHalf - c.y / c.w * fHalf;
    if (!(fCol >= 0.0f && fCol < fSize && fRow >= 0.0f && fRow < fSize)) {
        ADD_FAILURE() << "outside the frame: " << v.x << " " << v.y << " " << v.z;
        return 0;
    }
    const auto col = static_cast<std::size_t>(fCol), row = static_cast<std::size_t>(fRow);
    return px[row * nSize + col];
}

// The grey level (green channel) of the pixel PixelAt finds (0, with its failure, outside the frame).
inline int GreyAt(const CRenderer& r, const std::vector<std::uint32_t>& px, UINT nSize, const CVector3& v) {
    return static_cast<int>((PixelAt(r, px, nSize, v) >> 8) & 0xFF);
}

}  // namespace light_frame_test
