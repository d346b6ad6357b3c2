// One message and one frame of the interface: 45 top-level windows with 10 children each (495
// windows). GUI::MsgProc offers a mouse move that lies in no window to every window (each tests its
// rectangle after its children); the plain loop tests the same 495 rectangles in an array. The
// drawing side is GUI::RenderAll (495 quads, each with its texture, format and DrawPrimitiveUP)
// against 495 bare DrawPrimitiveUP calls of one prepared quad. The counter "ratio" is the window
// manager's time over the plain loop's. Runs on the recording device; its log is emptied between
// iterations, outside the timing.
#include <kv/d3d8/CallLog.h>
#include <kv/d3d8/D3D8.h>
#include <kv/win32/Message.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/renderer/Renderer.h"
#include "engine/texture/tests/RecordDevice.h"
#include "ui/toolkit/GUIWindow.h"
#include "ui/toolkit/WindowManager.h"

namespace {

constexpr int kBenchTopWindows = 45;
constexpr int kBenchChildren = 10;

struct BenchQuadVertex {
    float x, y, z, rhw;
    std::uint32_t color;
    float u, v;
};

// The recording device and the 495 windows, removed again at the end of a benchmark.
class CWindowBench {
public:
    bool Open() {
        if (!texture_test::CreateRecordDevice(m_renderer)) return false;
        m_pLog = platform::d3d::GetMutableCallLog(m_renderer.m_pd3dDevice.get());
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
                m_rects.emplace_back(x + rcChild.left, y + rcChild.top, x + rcChild.right, y + rcChild.bottom);
                m_windows.push_back(std::move(pChild));
            }
            m_windows.push_back(std::move(pTop));
        }
        return true;
    }
    ~CWindowBench() {
        m_windows.clear();
        GUI::g_GUIWindowList.clear();
        texture_test::ReleaseRecordDevice(m_renderer);
    }
    void ClearLog() {
        if (m_pLog != nullptr) m_pLog->Clear();
    }

    CRenderer m_renderer;
    std::vector<CRectangle> m_rects;

private:
    platform::d3d::CCallLog* m_pLog = nullptr;
    std::vector<std::unique_ptr<CGUIWindow>> m_windows;
};

void BM_WindowManagerMsgProc(benchmark::State& state) {
    CWindowBench bench;
    if (!bench.Open()) {
        state.SkipWithError("no recording device");
        return;
    }
    const LPARAM lParam = static_cast<LPARAM>((1000u << 16) | 1000u);  // in no window
    double fManager = 0.0, fPlain = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(GUI::MsgProc(nullptr, WM_MOUSEMOVE, 0, lParam));
        const auto t1 = std::chrono::steady_clock::now();
        int nInside = 0;
        for (const CRectangle& rc : bench.m_rects) {
            benchmark::DoNotOptimize(rc);
            nInside += (rc.left <= 1000 && 1000 <= rc.right && rc.top <= 1000 && 1000 <= rc.bottom) ? 1 : 0;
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
        state.SkipWithError("no recording device");
        return;
    }
    const BenchQuadVertex quad[4] = {{-0.5f, 89.5f, 0.5f, 1.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
                                     {-0.5f, -0.5f, 0.5f, 1.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
                                     {89.5f, 89.5f, 0.5f, 1.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
                                     {89.5f, -0.5f, 0.5f, 1.0f, 0xFFFFFFFFu, 1.0f, 0.0f}};
    const int nDraws = static_cast<int>(bench.m_rects.size());
    CRenderer& r = bench.m_renderer;
    double fManager = 0.0, fPlain = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        bench.ClearLog();
        state.ResumeTiming();
        (void)r.BeginScene();
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(GUI::RenderAll(&r));
        const auto t1 = std::chrono::steady_clock::now();
        (void)r.EndScene();
        state.PauseTiming();
        bench.ClearLog();
        state.ResumeTiming();
        (void)r.BeginScene();
        const auto t2 = std::chrono::steady_clock::now();
        (void)r.SetVertexShader(0x144);
        for (int i = 0; i < nDraws; ++i) benchmark::DoNotOptimize(r.DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, 28));
        const auto t3 = std::chrono::steady_clock::now();
        (void)r.EndScene();
        fManager += std::chrono::duration<double>(t1 - t0).count();
        fPlain += std::chrono::duration<double>(t3 - t2).count();
    }
    state.counters["ratio"] = fPlain > 0.0 ? fManager / fPlain : 0.0;
    state.counters["ours_us"] = fManager * 1e6 / static_cast<double>(state.iterations());
    state.counters["raw_us"] = fPlain * 1e6 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WindowManagerRenderAll);

}  // namespace
