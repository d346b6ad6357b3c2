// The client's frame on the demo map at 1024 x 768 on the GL device (Mesa's llvmpipe under SDL's
// offscreen driver unless the environment names another). The map is loaded as the client loads
// it ("/map Montana" on the console), then each frame is the client's own: CGameApp::OnRenderFrame
// (the scene, the HUD and interface, the status lines, and after them the physics frame, the
// update pass, the water targets and the terrain update) and the device's Present, as the main
// loop runs it before the round's own soldier is in (the camera on
// the map's camera point). "frames_per_second" is the frame rate, checked against the rate a player
// needs; "frame_us" is one frame's microseconds. A run is 10 frames and the read-back of the last
// one, so that the time holds the drawing the device may still have queued.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "bench/demo_frame/DemoMapClient.h"
#include "engine/camera/Camera.h"
#include "engine/renderer/DisplaySettings.h"
#include "engine/services/GameGlobals.h"
#include "physics/glue/Tables.h"

#include <kv/testing/BackBufferPng.h>
#include <kv/win32/Window.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr UINT kWidth = 1024;
constexpr UINT kHeight = 768;
constexpr int kWarmFrames = 5;
constexpr int kFramesPerRun = 10;

LRESULT PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return DefWindowProcA(h, m, w, l);
}

// The demo map on a GL device in a window of the frame's size.
class GlDemoMapClient final : public bench_demo::DemoMapClient {
public:
    GlDemoMapClient() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = &PlainProc;
        wc.lpszClassName = "KvClientFrameBench";
        (void)RegisterClassA(&wc);
        m_hWnd = CreateWindowExA(0, "KvClientFrameBench", "frame", WS_POPUP, 0, 0, kWidth, kHeight, nullptr,
                                 nullptr, nullptr, nullptr);
        // The client's camera as its start-up makes it; the map's loader puts it on the camera point.
        g_pCamera = new CCamera();
        m_bCamera = SUCCEEDED(g_pCamera->Create(nullptr, m_hWnd));
        g_pCamera->m_fNear = 5.0f;
        g_pCamera->m_fFar = 5000.0f;
    }
    ~GlDemoMapClient() override {
        Close();
        delete g_pCamera;
        g_pCamera = nullptr;
        if (m_hWnd != nullptr) DestroyWindow(m_hWnd);
        UnregisterClassA("KvClientFrameBench", nullptr);
    }
    [[nodiscard]] bool HasWindow() const { return m_hWnd != nullptr && m_bCamera; }

private:
    const char* Backend() const override { return "gl"; }
    void AdjustPresentation(D3DPRESENT_PARAMETERS& pp) override {
        pp.BackBufferWidth = kWidth;
        pp.BackBufferHeight = kHeight;
        pp.hDeviceWindow = m_hWnd;
        pp.EnableAutoDepthStencil = TRUE;
        pp.AutoDepthStencilFormat = D3DFMT_D24X8;
        m_app.m_hWnd = m_hWnd;
        m_app.m_bWindowed = true;
        m_app.m_d3dpp = pp;
        m_app.m_d3dsdBackBuffer.Width = kWidth;
        m_app.m_d3dsdBackBuffer.Height = kHeight;
        CAdapterInfo& adapter = m_app.m_Adapters[m_app.m_dwAdapter];
        adapter.m_Devices[adapter.m_dwCurrentDevice].m_Modes[0].m_DepthStencilFormat = D3DFMT_D24X8;
        g_DisplaySettings.m_nWidth = static_cast<int>(kWidth);
        g_DisplaySettings.m_nHeight = static_cast<int>(kHeight);
    }

    HWND m_hWnd = nullptr;
    bool m_bCamera = false;
};

// One frame as the main loop runs it; false when the frame fails.
bool ClientFrame(CGameApp& app) {
    app.m_fElapsedTime = 1.0f / 30.0f;
    g_fFrameTime = app.m_fElapsedTime;
    if (FAILED(app.OnRenderFrame())) return false;
    return app.m_pd3dDevice->Present(nullptr, nullptr, nullptr, nullptr) == D3D_OK;
}

void BM_ClientFrameRate(benchmark::State& state) {
    GlDemoMapClient client;
    if (!client.HasWindow() || !client.Open()) {
        state.SkipWithError("the demo map could not be loaded on the GL device");
        return;
    }
    CGameApp& app = client.App();
    // The loader's copies uploaded and the first frames' work (shaders, targets) done.
    for (int i = 0; i < kWarmFrames; ++i)
        if (!ClientFrame(app)) {
            state.SkipWithError("the client's frame failed");
            return;
        }
    Clock::duration total{};
    std::vector<std::uint32_t> px;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        for (int i = 0; i < kFramesPerRun; ++i)
            if (!ClientFrame(app)) {
                state.SkipWithError("the client's frame failed");
                return;
            }
        // The frames are done when their pixels are: the last one read back, as a screenshot is.
        UINT w = 0, h = 0;
        (void)platform::testing::ReadBackBuffer(app.m_pd3dDevice.get(), px, w, h);
        total += Clock::now() - t0;
    }
    const double fFrameUs = std::chrono::duration<double, std::micro>(total).count() /
                            (static_cast<double>(state.iterations()) * kFramesPerRun);
    state.counters["frame_us"] = fFrameUs;
    state.counters["frames_per_second"] = 1.0e6 / fFrameUs;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kFramesPerRun);
}
BENCHMARK(BM_ClientFrameRate)->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace
