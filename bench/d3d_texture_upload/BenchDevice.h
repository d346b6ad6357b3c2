#pragma once
// The window and gl device the d3d benchmarks draw with: a 64 × 64 X8R8G8B8 windowed device on a
// pop-up window of its own class, under the offscreen video driver unless the caller chose another
// driver. Dev() is nullptr when any step failed; the destructor releases what was made, so an owner
// releases its own resources first and declares this member before them.
#include <benchmark/benchmark.h>

#include <kv/d3d8/D3D8.h>
#include <kv/win32/Message.h>
#include <kv/win32/Window.h>

#include <chrono>
#include <cstdlib>

namespace d3dbench {

inline LRESULT PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return DefWindowProcA(h, m, w, l);
}

class CBenchWindowDevice {
public:
    explicit CBenchWindowDevice(const char* szWindowClass) : m_szWindowClass(szWindowClass) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);  // no display needed; a caller's choice wins
        WNDCLASSA wc{};
        wc.lpfnWndProc = &PlainProc;
        wc.lpszClassName = szWindowClass;
        (void)RegisterClassA(&wc);
        m_hWnd = CreateWindowExA(0, szWindowClass, "bench", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr,
                                 nullptr);
        m_pD3D = Direct3DCreate8(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = pp.BackBufferHeight = 64;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.BackBufferCount = 1;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.Windowed = TRUE;
        if (m_hWnd && m_pD3D)
            (void)m_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, m_hWnd, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp,
                                       &m_pDev);
    }
    ~CBenchWindowDevice() {
        if (m_pDev) m_pDev->Release();
        if (m_pD3D) m_pD3D->Release();
        if (m_hWnd) DestroyWindow(m_hWnd);
        UnregisterClassA(m_szWindowClass, nullptr);
    }
    CBenchWindowDevice(const CBenchWindowDevice&) = delete;
    CBenchWindowDevice& operator=(const CBenchWindowDevice&) = delete;

    [[nodiscard]] IDirect3DDevice8* Dev() const { return m_pDev; }

private:
    const char* m_szWindowClass;
    HWND m_hWnd = nullptr;
    IDirect3D8* m_pD3D = nullptr;
    IDirect3DDevice8* m_pDev = nullptr;
};

// Runs measured() and baseline() back to back in each iteration, so the ratio compares like with
// like, and reports measured's time over baseline's as the "ratio" counter, with each side's
// microseconds per iteration as "ours_us" and "raw_us".
template <class FMeasured, class FBaseline>
void RunRatio(benchmark::State& state, FMeasured&& measured, FBaseline&& baseline) {
    using Clock = std::chrono::steady_clock;
    Clock::duration tMeasured{}, tBaseline{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        measured();
        const auto t1 = Clock::now();
        baseline();
        const auto t2 = Clock::now();
        tMeasured += t1 - t0;
        tBaseline += t2 - t1;
    }
    state.counters["ratio"] = tBaseline.count() > 0
                                  ? static_cast<double>(tMeasured.count()) / static_cast<double>(tBaseline.count())
                                  : 0.0;
    const double fIterations = state.iterations() > 0 ? static_cast<double>(state.iterations()) : 1.0;
    state.counters["ours_us"] = std::chrono::duration<double, std::micro>(tMeasured).count() / fIterations;
    state.counters["raw_us"] = std::chrono::duration<double, std::micro>(tBaseline).count() / fIterations;
}

}  // namespace d3dbench
