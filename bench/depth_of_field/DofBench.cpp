// Speed of the depth-of-field blur. "ratio" is our time over the baseline's, timed back to back in
// the same iteration on the GL device (llvmpipe under the offscreen video driver) at 256 x 192,
// each side ending with a Present so that its drawing is done inside its own time:
// - BM_DofBlurOverPlainQuadsRatio: the down-sample, the four Gaussian calls of the blur sequence
//   (three passes each) and the composite (14 full-screen quads with their targets, constants and
//   stages), against 14 full-screen quads drawn into the same targets with one shader pair and no
//   constants. The depth target (a second drawing of the scene) is left out: it costs what the
//   scene's passes cost.
#include <kv/d3d8/D3D8.h>
#include <kv/testing/TempInstallTree.h>
#include <kv/win32/Message.h>
#include <kv/win32/Window.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/support/GlBenchWindow.h"
#include "engine/file/DataFolders.h"
#include "engine/renderer/DisplaySettings.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Resources.h"
#include "game/leveldata/FrameFlags.h"
#include "game/leveldata/LevelFlags.h"
#include "models/renderstate/SharedRenderStates.h"
#include "render/effects/tests/EffectTestSupport.h"
#include "render/postprocess/DepthOfField.h"
#include "render/postprocess/PostProcess.h"
#include "render/postprocess/PostProcessShaders.h"
#include "render/postprocess/PostProcessTargets.h"
#include "render/postprocess/ShaderSupport.h"
#include "tools/kvcontent/ContentShaders.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr UINT kDofBenchWidth = 256;
constexpr UINT kDofBenchHeight = 192;
constexpr int kDofBenchQuads = 14;

struct DofBenchDevice {
    platform::testing::TempInstallTree tree;
    bench_support::CGlBenchWindow window{"KvDofBench"};
    CRenderer renderer;
    CSurface backBuffer;
    bool bReady = false;

    DofBenchDevice() {
        for (const kvcontent::CShaderFile& f : kvcontent::ShaderFiles()) {
            std::string path = std::string("Data/") + f.szName;
            for (char& c : path) c = c == '\\' ? '/' : c;
            if (!tree.WriteFile(path, f.Text())) return;
        }
        if (SetupDataFolders() != 1 || !window.CreateDevice(renderer, kDofBenchWidth, kDofBenchHeight))
            return;
        effects_test::SetGameRenderer(&renderer);
        // The chain's shaders and targets as a device reset makes them, for the device's shader
        // versions and the bench's frame size.
        D3DCAPS8 caps{};
        if (renderer.m_pd3dDevice->GetDeviceCaps(&caps) != D3D_OK) return;
        (void)StoreDeviceCaps(&caps);
        g_DisplaySettings.m_nWidth = static_cast<int>(kDofBenchWidth);
        g_DisplaySettings.m_nHeight = static_cast<int>(kDofBenchHeight);
        bReady = (PostProcess::LoadShaders() & 0xFFFF) == 1 && PostProcess::CreateTargets() == 1 &&
                 renderer.GetRenderTarget(&backBuffer) == D3D_OK;
        g_bPostProcessAvailable = 1;
    }
    ~DofBenchDevice() {
        backBuffer.Attach(nullptr);
        g_bPostProcessAvailable = 0;
        PostProcess::ReleaseShaders();
        (void)PostProcess::ReleaseTargets();
        effects_test::SetGameRenderer(nullptr);
        (void)renderer.ReleaseDevice();
    }
};

// The blur of RenderDepthOfField without its depth target, then the composite into the back buffer.
void RunDofBlur(CRenderer& r, CSurface& backBuffer) {
    const PostProcess::CTargets& t = PostProcess::g_Targets;
    const float k = g_fDofBlurScale;
    (void)PostProcess::DownsampleScene();
    (void)PostProcess::GaussianBlurPass(t.pDofBlur[1], t.pHalf[0], 0.5f, k, 0.0f);
    (void)PostProcess::GaussianBlurPass(t.pDofBlur[0], t.pDofBlur[1], 0.5f, 0.0f, k);
    (void)PostProcess::GaussianBlurPass(t.pHalf[0], t.pDofBlur[0], 1.5f, k, 0.0f);
    (void)PostProcess::GaussianBlurPass(t.pDofBlur[1], t.pHalf[0], 1.5f, 0.0f, k);
    (void)r.SetRenderTarget(&backBuffer, nullptr);
    (void)PostProcess::ComposeDepthOfField();
}

// The same number of quads into the same targets with the sampler pair and the scene on stage 0.
void RunPlainQuads(CRenderer& r) {
    const PostProcess::CTargets& t = PostProcess::g_Targets;
    CTexture* targets[] = {t.pHalf[0], t.pHalf[1], t.pHalf[2], t.pDofBlur[0], t.pDofBlur[1]};
    (void)r.SetTexture(0, t.pScene);
    (void)r.SetVertexShader(g_dwSamplerVertexShader);
    (void)r.SetPixelShader(g_dwSamplerPixelShader);
    for (int n = 0; n < kDofBenchQuads; ++n) {
        (void)post_shader::SetTextureTarget(r, targets[n % 5]);
        post_shader::DrawClipQuad(r, kDofBenchWidth >> 1, kDofBenchHeight >> 1);
    }
    (void)r.SetPixelShader(0);
    (void)r.SetTexture(0, nullptr);
}

void BM_DofBlurOverPlainQuadsRatio(benchmark::State& state) {
    // Made once for every run of the benchmark: the data folders are set up once a process.
    static std::unique_ptr<DofBenchDevice> s_pDevice = std::make_unique<DofBenchDevice>();
    DofBenchDevice& device = *s_pDevice;
    if (!device.bReady) {
        state.SkipWithError("the gl device, the shaders or the targets could not be made");
        return;
    }
    // The first frame of each side outside the timing: it links the programs the draws use.
    (void)device.renderer.BeginScene();
    RunDofBlur(device.renderer, device.backBuffer);
    RunPlainQuads(device.renderer);
    (void)device.renderer.EndScene();
    (void)device.renderer.m_pd3dDevice->Present(nullptr, nullptr, nullptr, nullptr);
    double fOurs = 0.0;
    double fBase = 0.0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        (void)device.renderer.BeginScene();
        RunDofBlur(device.renderer, device.backBuffer);
        (void)device.renderer.EndScene();
        (void)device.renderer.m_pd3dDevice->Present(nullptr, nullptr, nullptr, nullptr);
        const auto t1 = Clock::now();
        (void)device.renderer.BeginScene();
        RunPlainQuads(device.renderer);
        (void)device.renderer.SetRenderTarget(&device.backBuffer, nullptr);
        (void)device.renderer.EndScene();
        (void)device.renderer.m_pd3dDevice->Present(nullptr, nullptr, nullptr, nullptr);
        const auto t2 = Clock::now();
        fOurs += std::chrono::duration<double>(t1 - t0).count();
        fBase += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["ratio"] = fBase > 0.0 ? fOurs / fBase : 0.0;
    state.counters["blur_us"] = fOurs * 1e6 / static_cast<double>(state.iterations());
    state.counters["quads_us"] = fBase * 1e6 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DofBlurOverPlainQuadsRatio);

}  // namespace
