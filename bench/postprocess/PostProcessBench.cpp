// The cost of the post-processing chain in a frame: glare, star, after-image and blur on a
// 256 x 192 target over the project's shaders, on llvmpipe under the offscreen video driver. The
// raw work is the same number of full-screen quads into a target of that size with one trivial
// shader pair (the position through, one texture read), so the "ratio" counter is what the chain's
// wider shaders, five-sample reads, target switches and composites cost over plain quads; "quads"
// is how many quads a chain frame draws.
#include <kv/d3d8/D3D8.h>
#include <kv/d3dx8/D3DX8.h>
#include <kv/testing/TempInstallTree.h>
#include <kv/win32/Message.h>
#include <kv/win32/Window.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "bench/support/GlBenchWindow.h"
#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "engine/renderer/DisplaySettings.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Resources.h"
#include "game/leveldata/FrameFlags.h"
#include "game/options/GameOption.h"
#include "game/services/GameRenderer.h"
#include "models/renderstate/SharedRenderStates.h"
#include "render/postprocess/PostProcess.h"
#include "render/postprocess/PostProcessTargets.h"
#include "tools/kvcontent/ContentWriter.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr UINT kChainWidth = 256;
constexpr UINT kChainHeight = 192;
CRenderer* s_pPostBenchRenderer = nullptr;

struct CClipVertex {
    float x, y, z, u, v;
};

struct PostBenchChain {
    platform::testing::TempInstallTree tree;
    bench_support::CGlBenchWindow window{"KvPostProcessBench"};
    CRenderer renderer;
    CTexture source;
    CTexture target;
    DWORD dwTrivialVertex = 0xFFFFFFFFu;
    DWORD dwTrivialPixel = 0xFFFFFFFFu;
    bool bReady = false;

    PostBenchChain() {
        std::string strError;
        // The content writer leaves the data manager set up for its own tree: it starts again here.
        const bool bWritten = kvcontent::WriteContentTree(tree.WindowsRoot(), strError);
        (void)g_DataManager.finalize();
        if (!bWritten || SetupDataFolders() != 1) return;
        if (!tree.WriteFile("Data/Bench/Trivial.vsh", "vs.1.1\nmov oPos, v0\nmov oT0, v2\n") ||
            !tree.WriteFile("Data/Bench/Trivial.psh", "ps.1.4\ntexld r0, t0\n"))
            return;
        if (!window.CreateDevice(renderer, kChainWidth, kChainHeight)) return;
        IDirect3DDevice8* pDevice = renderer.m_pd3dDevice.get();
        D3DCAPS8 caps{};
        if (pDevice->GetDeviceCaps(&caps) != D3D_OK) return;
        (void)StoreDeviceCaps(&caps);
        s_pPostBenchRenderer = &renderer;
        g_DisplaySettings.m_nWidth = static_cast<int>(kChainWidth);
        g_DisplaySettings.m_nHeight = static_cast<int>(kChainHeight);
        if ((PostProcess::LoadShaders() & 0xFFFF) != 1 || PostProcess::CreateTargets() != 1) return;
        // The trivial pair, from the data folder LoadShaders left current.
        const DWORD declaration[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3),
                                     D3DVSD_REG(2, D3DVSDT_FLOAT2), D3DVSD_END()};
        ID3DXBuffer* pCode = nullptr;
        if (FAILED(D3DXAssembleShaderFromFileA("Bench/Trivial.vsh", 0, nullptr, &pCode, nullptr))) return;
        const HRESULT hrVertex = renderer.CreateVertexShader(
            declaration, static_cast<const DWORD*>(pCode->GetBufferPointer()), &dwTrivialVertex, 0);
        pCode->Release();
        if (FAILED(hrVertex) ||
            FAILED(D3DXAssembleShaderFromFileA("Bench/Trivial.psh", 0, nullptr, &pCode, nullptr)))
            return;
        const HRESULT hrPixel =
            renderer.CreatePixelShader(static_cast<const DWORD*>(pCode->GetBufferPointer()), &dwTrivialPixel);
        pCode->Release();
        if (FAILED(hrPixel) ||
            FAILED(renderer.CreateTexture(kChainWidth, kChainHeight, 1, D3DUSAGE_RENDERTARGET,
                                          D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &source)) ||
            FAILED(renderer.CreateTexture(kChainWidth, kChainHeight, 1, D3DUSAGE_RENDERTARGET,
                                          D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target)))
            return;
        g_bPostProcessAvailable = 1;
        g_Option.m_nGlare = g_Option.m_nStar = g_Option.m_nAfterImage = g_Option.m_nBlur = 1;
        bReady = true;
    }
    ~PostBenchChain() {
        g_bPostProcessAvailable = 0;
        source.Attach(nullptr);
        target.Attach(nullptr);
        if (dwTrivialVertex != 0xFFFFFFFFu) (void)renderer.DeleteVertexShader(dwTrivialVertex);
        if (dwTrivialPixel != 0xFFFFFFFFu) (void)renderer.DeletePixelShader(dwTrivialPixel);
        PostProcess::ReleaseShaders();
        (void)PostProcess::ReleaseTargets();
        (void)renderer.ReleaseDevice();
        (void)g_DataManager.finalize();
        s_pPostBenchRenderer = nullptr;
    }
    // One chain frame; the quads it drew.
    int ChainFrame() {
        renderer.ClearDrawStats();
        (void)renderer.BeginScene();
        (void)PostProcess::RenderChain();
        (void)renderer.EndScene();
        int nPrimitives = 0;
        for (int n : renderer.m_nDrawStats[DRAWSTATS_PRIMITIVE_UP]) nPrimitives += n;
        return nPrimitives / 2;
    }
    // nQuads full-screen quads of the trivial pair into the plain target, then one into the back
    // buffer, as the chain ends.
    void PlainFrame(int nQuads) {
        (void)renderer.BeginScene();
        CSurface kept, surface;
        (void)renderer.GetRenderTarget(&kept);
        (void)target.GetSurfaceLevel(0, &surface);
        (void)renderer.SetRenderTarget(&surface, nullptr);
        (void)renderer.SetVertexShader(dwTrivialVertex);
        (void)renderer.SetPixelShader(dwTrivialPixel);
        (void)renderer.SetTexture(0, &source);
        const CClipVertex quad[4] = {{-1, 1, 1, 0, 0}, {1, 1, 1, 1, 0}, {-1, -1, 1, 0, 1}, {1, -1, 1, 1, 1}};
        for (int i = 0; i < nQuads - 1; ++i)
            (void)renderer.DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(CClipVertex));
        (void)renderer.SetRenderTarget(&kept, nullptr);
        (void)renderer.DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(CClipVertex));
        (void)renderer.SetTexture(0, nullptr);
        (void)renderer.SetPixelShader(0);
        (void)renderer.EndScene();
    }
};

void BM_PostProcessChainOverPlainQuadsRatio(benchmark::State& state) {
    PostBenchChain chain;
    if (!chain.bReady) {
        state.SkipWithError("the gl device, the chain's shaders or its targets could not be made");
        return;
    }
    const int nQuads = chain.ChainFrame();  // also the first draws' program links
    chain.PlainFrame(nQuads);
    Clock::duration tChain{}, tPlain{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        (void)chain.ChainFrame();
        (void)chain.renderer.m_pd3dDevice->Present(nullptr, nullptr, nullptr, nullptr);
        const auto t1 = Clock::now();
        chain.PlainFrame(nQuads);
        (void)chain.renderer.m_pd3dDevice->Present(nullptr, nullptr, nullptr, nullptr);
        const auto t2 = Clock::now();
        tChain += t1 - t0;
        tPlain += t2 - t1;
    }
    using Micro = std::chrono::duration<double, std::micro>;
    const double nIterations = static_cast<double>(state.iterations());
    state.counters["ratio"] = tPlain.count() > 0 ? Micro(tChain).count() / Micro(tPlain).count() : 0.0;
    state.counters["quads"] = nQuads;
    state.counters["chain_us"] = Micro(tChain).count() / nIterations;
    state.counters["plain_us"] = Micro(tPlain).count() / nIterations;
}
BENCHMARK(BM_PostProcessChainOverPlainQuadsRatio)->Unit(benchmark::kMillisecond);

}  // namespace

CRenderer* GetGameRenderer() {
    return s_pPostBenchRenderer;
}
