#pragma once
// A drawing device for benchmarks: a popup window of the bench's frame size and a Direct3D device
// on it through the GL layer (llvmpipe under SDL's offscreen video driver unless the environment
// names another), with a 32-bit back buffer and a 24-bit depth buffer. The window goes with this
// object; the device belongs to the renderer it was made for, which releases it before the window
// goes (declare this object before the renderer).
#include <kv/d3d8/D3D8.h>
#include <kv/win32/Message.h>
#include <kv/win32/Window.h>

#include <cstdlib>

#include "engine/renderer/Renderer.h"

namespace bench_support {

class CGlBenchWindow {
public:
    // proc answers the window's messages (DefWindowProcA when null).
    explicit CGlBenchWindow(const char* szClass, WNDPROC proc = nullptr)
        : m_szClass(szClass), m_proc(proc != nullptr ? proc : &Proc) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    }
    CGlBenchWindow(const CGlBenchWindow&) = delete;
    CGlBenchWindow& operator=(const CGlBenchWindow&) = delete;
    ~CGlBenchWindow() {
        if (m_hWnd != nullptr) DestroyWindow(m_hWnd);
        if (m_bRegistered) UnregisterClassA(m_szClass, nullptr);
    }

    // The window and the renderer's device, nWidth x nHeight; false when either cannot be made.
    bool CreateDevice(CRenderer& renderer, UINT nWidth, UINT nHeight) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = m_proc;
        wc.lpszClassName = m_szClass;
        m_bRegistered = RegisterClassA(&wc) != 0;
        m_hWnd = CreateWindowExA(0, m_szClass, "bench", WS_POPUP, 0, 0, static_cast<int>(nWidth),
                                 static_cast<int>(nHeight), nullptr, nullptr, nullptr, nullptr);
        renderer.m_pD3D.reset(Direct3DCreate8(D3D_SDK_VERSION));
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = nWidth;
        pp.BackBufferHeight = nHeight;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.BackBufferCount = 1;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.Windowed = TRUE;
        pp.EnableAutoDepthStencil = TRUE;
        pp.AutoDepthStencilFormat = D3DFMT_D24X8;
        IDirect3DDevice8* pDevice = nullptr;
        if (m_hWnd == nullptr || renderer.m_pD3D == nullptr ||
            renderer.m_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, m_hWnd, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp,
                                          &pDevice) != D3D_OK)
            return false;
        renderer.m_pd3dDevice.reset(pDevice);
        renderer.m_d3dsdBackBuffer.Width = nWidth;
        renderer.m_d3dsdBackBuffer.Height = nHeight;
        return true;
    }
    [[nodiscard]] HWND Handle() const { return m_hWnd; }

private:
    static LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

    const char* m_szClass;
    WNDPROC m_proc;
    HWND m_hWnd = nullptr;
    bool m_bRegistered = false;
};

}  // namespace bench_support
