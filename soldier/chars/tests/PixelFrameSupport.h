#pragma once
// The soldier code's pixel tests: the frame read back from the back buffer and left as a PNG in
// test-output/ for review.
#include <kv/d3d8/D3D8.h>
#include <kv/fs/Path.h>
#include <kv/testing/FileBytes.h>
#include <kv/testing/ImageWriter.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/renderer/Renderer.h"
#include "models/renderstate/SharedRenderStates.h"

namespace soldier_test {

// The application's states on a fresh device: its capabilities stored where the models read them,
// a white material, and normals kept unit length under the models' scale.
inline void SetApplicationStates(CRenderer& renderer) {
    D3DCAPS8 caps{};
    ASSERT_EQ(renderer.m_pd3dDevice->GetDeviceCaps(&caps), D3D_OK);
    (void)StoreDeviceCaps(&caps);
    D3DMATERIAL8 material{};
    material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    material.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    (void)renderer.SetMaterial(&material);
    (void)renderer.SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
}

// Clears the frame to the colour and begins a scene under the renderer's view and projection,
// depth tested and without fog.
inline void BeginPixelScene(CRenderer& renderer, D3DCOLOR background) {
    EXPECT_EQ(renderer.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, background, 1.0f, 0), D3D_OK);
    EXPECT_EQ(renderer.BeginScene(), D3D_OK);
    (void)renderer.SetTransform(D3DTS_VIEW, &renderer.m_matView);
    (void)renderer.SetTransform(D3DTS_PROJECTION, &renderer.m_matProj);
    (void)renderer.SetRenderState(D3DRS_ZENABLE, TRUE);
    (void)renderer.SetRenderState(D3DRS_FOGENABLE, FALSE);
}

// The back buffer's pixels (0xAARRGGBB, row by row), also written as test-output/szFolder/szName.png.
inline std::vector<std::uint32_t> ReadAndSaveFrame(CRenderer& renderer, const char* szFolder, const char* szName) {
    std::vector<std::uint32_t> px;
    IDirect3DSurface8* pBack = nullptr;
    EXPECT_EQ(renderer.m_pd3dDevice->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &pBack), D3D_OK);
    UINT w = 0, h = 0;
    EXPECT_TRUE(platform::d3d::ReadSurfacePixels(pBack, px, w, h));
    if (pBack) pBack->Release();
    std::error_code ec;
    const std::filesystem::path dir = std::filesystem::current_path() / "test-output" / szFolder;
    std::filesystem::create_directories(dir, ec);
    const std::filesystem::path file = dir / (std::string(szName) + ".png");
    EXPECT_TRUE(platform::testing::WriteBytesWhole(platform::fs::NativeToWindows(file.string()),
                                                   kvcontent::WritePng(w, h, px, false)));
    return px;
}

}  // namespace soldier_test
