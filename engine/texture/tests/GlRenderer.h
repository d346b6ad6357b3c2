#pragma once
// A CRenderer on a real device of the gl backend (llvmpipe under offscreen SDL) for the pixel
// tests: a pop-up window of the test's own class and a square X8R8G8B8 back buffer on it; invalid
// device calls are collected in CInvalidCalls for the test to check.
#include <kv/d3d8/D3D8.h>
#include <kv/win32/Message.h>
#include <kv/testing/BackBufferPng.h>
#include <kv/win32/Window.h>

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/renderer/Renderer.h"
#include "engine/texture/tests/RecordRenderer.h"

namespace texture_test {

// Stage 0 samples its texture point-wise without mip levels and multiplies it by the vertex
// colour: what the pixel-exact checks of pictures and glyphs draw with.
inline void PointSampledModulate(CRenderer& renderer) {
    (void)renderer.SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    (void)renderer.SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    (void)renderer.SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_NONE);
    (void)renderer.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    (void)renderer.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    (void)renderer.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
}

class CGlRendererWindow {
public:
    // Installs the invalid-call recorder, makes the window (nSize a side), selects the gl backend
    // and makes renderer's Direct3D and device: an nSize × nSize back buffer with a depth buffer of
    // the format given (D3DFMT_UNKNOWN for none), made with the behaviour flags given. Under
    // ASSERT_NO_FATAL_FAILURE when SetUp goes on using the device.
    void Open(CRenderer& renderer, const char* szClass, UINT nSize, D3DFORMAT depth,
              DWORD behaviour = D3DCREATE_HARDWARE_VERTEXPROCESSING) {
        m_szClass = szClass;
        m_nSize = nSize;
        CInvalidCalls::Take();
        platform::d3d::SetValidationHandler(&CInvalidCalls::Handler);
        WNDCLASSA wc{};
        wc.lpfnWndProc = &PlainProc;
        wc.lpszClassName = szClass;
        (void)RegisterClassA(&wc);
        m_hWnd = CreateWindowExA(0, szClass, szClass, WS_POPUP, 0, 0, static_cast<int>(nSize),
                                 static_cast<int>(nSize), nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_hWnd, nullptr);
        platform::d3d::SetBackendForTests("gl");
        renderer.m_pD3D.reset(Direct3DCreate8(D3D_SDK_VERSION));
        ASSERT_NE(renderer.m_pD3D, nullptr);
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = nSize;
        pp.BackBufferHeight = nSize;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.BackBufferCount = 1;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.hDeviceWindow = m_hWnd;
        pp.Windowed = TRUE;
        if (depth != D3DFMT_UNKNOWN) {
            pp.EnableAutoDepthStencil = TRUE;
            pp.AutoDepthStencilFormat = depth;
        }
        IDirect3DDevice8* pCreated = nullptr;
        ASSERT_EQ(renderer.m_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, m_hWnd, behaviour, &pp, &pCreated),
                  D3D_OK);
        renderer.m_pd3dDevice.reset(pCreated);
    }

    // Releases renderer's device, the window and its class, and the backend and recorder
    // choices; after whatever held objects of the device has let them go.
    void Close(CRenderer& renderer) {
        (void)renderer.ReleaseDevice();
        if (m_hWnd) DestroyWindow(m_hWnd);
        m_hWnd = nullptr;
        if (m_szClass) UnregisterClassA(m_szClass, nullptr);
        m_szClass = nullptr;
        platform::d3d::SetBackendForTests(nullptr);
        platform::d3d::SetValidationHandler(nullptr);
    }

    [[nodiscard]] HWND Handle() const { return m_hWnd; }

    // The back buffer's pixels (A8R8G8B8, rows top down), read after the scene ended; the test
    // fails unless the read succeeds with the size opened.
    [[nodiscard]] std::vector<std::uint32_t> ReadFrame(CRenderer& renderer) const {
        std::vector<std::uint32_t> px;
        UINT w = 0, h = 0;
        EXPECT_TRUE(platform::testing::ReadBackBuffer(renderer.m_pd3dDevice.get(), px, w, h));
        EXPECT_EQ(w, m_nSize);
        EXPECT_EQ(h, m_nSize);
        return px;
    }

private:
    static LRESULT PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

    HWND m_hWnd = nullptr;
    const char* m_szClass = nullptr;
    UINT m_nSize = 0;
};

}  // namespace texture_test
