// One message and one frame of the interface: 45 top-level windows with 10 children each (495
// windows) in a 1024 x 768 window on the GL device (llvmpipe under SDL's offscreen video driver).
// The dispatch: an SDL mouse motion that lies in no interface window is pushed and taken through
// PeekMessageA and DispatchMessageA to the window procedure, whose GUI::MsgProc offers it to every
// window (each tests its rectangle after its children). As a desktop does, the window is asked to
// set the cursor (WM_SETCURSOR) before it reads the motion, and the window procedure offers that
// message to every window as well: two walks of the 495 windows for each motion. The plain side
// pushes the same motion, takes it back with SDL_PollEvent and tests the same 495 rectangles in an
// array, once for the cursor and once for the motion. The drawing side is
// GUI::RenderAll (495 quads, each with its texture, format and DrawPrimitiveUP) against 495 bare
// DrawPrimitiveUP calls of the windows' rectangles as prepared quads, each frame from BeginScene to Present.
// The counter "ratio" is the window manager's time over the plain side's.
#include <kv/d3d8/D3D8.h>
#include <kv/sdl/SdlBridge.h>
#include <kv/win32/Message.h>

#include <SDL.h>

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/support/GlBenchWindow.h"
#include "engine/renderer/Renderer.h"
#include "ui/toolkit/GUIWindow.h"
#include "ui/toolkit/WindowManager.h"

namespace {

constexpr int kBenchTopWindows = 45;
constexpr int kBenchChildren = 10;
constexpr UINT kBenchWidth = 1024, kBenchHeight = 768;
constexpr int kMissX = 1000, kMissY = 700;  // a point in no interface window

LRESULT BenchWindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (GUI::MsgProc(hWnd, msg, wParam, lParam) != 0) return 0;
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}

// A mouse motion to (x, y) of the window, as SDL reports one.
void PushMotion(std::uint32_t nWindowId, int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = nWindowId;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.timestamp = SDL_GetTicks();
    SDL_PushEvent(&e);
}

struct BenchQuadVertex {
    float x, y, z, rhw;
    std::uint32_t color;
    float u, v;
};

// The GL device and the 495 windows, removed again at the end of a benchmark.
class CWindowBench {
public:
    bool Open() {
        if (!m_window.CreateDevice(m_renderer, kBenchWidth, kBenchHeight)) return false;
        for (int i = 0; i < kBenchTopWindows; ++i) {
            auto pTop = std::make_unique<CGUIWindow>();
            const int x = (i % 9) * 100, y = (i / 9) * 100;
            CRectangle rc(x, y, x + 90, y + 90);
            if (!pTop->Create("top", 0, &rc, nullptr, i)) return false;
            m_rects.push_back(rc);
            for (int k = 0; k < kBenchChildren; ++k) {
                auto pChild = std::make_unique<CGUIWindow>();
                CRectangle rcChild(k * 8, k * 8, k * 8 + 8, k * 8 + 8);
                if (!pChild->Create("child", 0, &rcChild, pTop.get(), k)) return false;
                m_rects.emplace_back(x + rcChild.left, y + rcChild.top, x + rcChild.right,
                                     y + rcChild.bottom);
                m_windows.push_back(std::move(pChild));
            }
            m_windows.push_back(std::move(pTop));
        }
        return true;
    }
    ~CWindowBench() {
        m_windows.clear();
        GUI::g_GUIWindowList.clear();
        (void)m_renderer.ReleaseDevice();
    }
    void Present() { (void)m_renderer.m_pd3dDevice->Present(nullptr, nullptr, nullptr, nullptr); }
    [[nodiscard]] HWND Handle() const { return m_window.Handle(); }

    bench_support::CGlBenchWindow m_window{"KvWindowBench", &BenchWindowProc};
    CRenderer m_renderer;
    std::vector<CRectangle> m_rects;

private:
    std::vector<std::unique_ptr<CGUIWindow>> m_windows;
};

void BM_WindowManagerMsgProc(benchmark::State& state) {
    CWindowBench bench;
    if (!bench.Open()) {
        state.SkipWithError("no GL device");
        return;
    }
    const std::uint32_t nWindowId = platform::sdl::GetWindowId(bench.Handle());
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);  // the window's own
    // The same spot each time would be no motion; the two points alternate, both in no window.
    int nStep = 0;
    double fManager = 0.0, fPlain = 0.0;
    for (auto _ : state) {
        const int x = kMissX + (nStep++ & 1);
        const auto t0 = std::chrono::steady_clock::now();
        PushMotion(nWindowId, x, kMissY);
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        const auto t1 = std::chrono::steady_clock::now();
        PushMotion(nWindowId, x, kMissY);
        SDL_Event e;
        int nInside = 0;
        while (SDL_PollEvent(&e) != 0) {
            if (e.type != SDL_MOUSEMOTION) continue;
            for (int nPass = 0; nPass < 2; ++nPass) {  // the cursor, then the motion
                for (const CRectangle& rc : bench.m_rects) {
                    benchmark::DoNotOptimize(rc);
                    nInside += (rc.left <= e.motion.x && e.motion.x <= rc.right && rc.top <= e.motion.y &&
                                e.motion.y <= rc.bottom)
                                   ? 1
                                   : 0;
                }
            }
        }
        benchmark::DoNotOptimize(nInside);
        const auto t2 = std::chrono::steady_clock::now();
        fManager += std::chrono::duration<double>(t1 - t0).count();
        fPlain += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["ratio"] = fPlain > 0.0 ? fManager / fPlain : 0.0;
    state.counters["ours_us"] = fManager * 1e6 / static_cast<double>(state.iterations());
    state.counters["raw_us"] = fPlain * 1e6 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WindowManagerMsgProc);

void BM_WindowManagerRenderAll(benchmark::State& state) {
    CWindowBench bench;
    if (!bench.Open()) {
        state.SkipWithError("no GL device");
        return;
    }
    // Each window's own rectangle as a prepared quad, as the window draws its body.
    std::vector<std::array<BenchQuadVertex, 4>> quads;
    for (const CRectangle& rc : bench.m_rects) {
        const float x0 = static_cast<float>(rc.left) - 0.5f, y0 = static_cast<float>(rc.top) - 0.5f;
        const float x1 = static_cast<float>(rc.right) - 0.5f, y1 = static_cast<float>(rc.bottom) - 0.5f;
        quads.push_back({{{x0, y1, 0.5f, 1.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
                          {x0, y0, 0.5f, 1.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
                          {x1, y1, 0.5f, 1.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
                          {x1, y0, 0.5f, 1.0f, 0xFFFFFFFFu, 1.0f, 0.0f}}});
    }
    CRenderer& r = bench.m_renderer;
    double fManager = 0.0, fPlain = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        (void)r.BeginScene();
        benchmark::DoNotOptimize(GUI::RenderAll(&r));
        (void)r.EndScene();
        bench.Present();
        const auto t1 = std::chrono::steady_clock::now();
        (void)r.BeginScene();
        (void)r.SetVertexShader(0x144);
        for (const auto& quad : quads)
            benchmark::DoNotOptimize(r.DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad.data(), 28));
        (void)r.EndScene();
        bench.Present();
        const auto t2 = std::chrono::steady_clock::now();
        fManager += std::chrono::duration<double>(t1 - t0).count();
        fPlain += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["ratio"] = fPlain > 0.0 ? fManager / fPlain : 0.0;
    state.counters["ours_us"] = fManager * 1e6 / static_cast<double>(state.iterations());
    state.counters["raw_us"] = fPlain * 1e6 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WindowManagerRenderAll);

}  // namespace
