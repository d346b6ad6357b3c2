// The cost of the shadow map's point pass at each quality: BeginFromPoint, a 1,000-triangle caster
// and EndFromPoint (the nine-pass softening and the border), against one textured quad over the
// whole quality target drawn into that same target from the main target: the least a resolve
// could cost. Both sides end by reading the quality target back, so the GPU work is inside the
// time. The "ratio" counter is the pass over the single quad. Runs on llvmpipe under the offscreen
// video driver.
#include <benchmark/benchmark.h>

#include "bench/d3d_texture_upload/BenchDevice.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Resources.h"
#include "models/shadow/ShadowMap.h"

#include <cmath>
#include <vector>

namespace {

constexpr int kCasterTriangles = 1000;

struct CQuadVertex {  // XYZRHW | DIFFUSE | TEX1
    float x, y, z, rhw;
    DWORD diffuse;
    float u, v;
};

// A ring of thin triangles around the origin, one unit wide: a caster with many small faces.
std::vector<float> Caster() {
    std::vector<float> v;
    for (int i = 0; i < kCasterTriangles; ++i) {
        const float a0 = 6.2831853f * static_cast<float>(i) / kCasterTriangles;
        const float a1 = 6.2831853f * static_cast<float>(i + 1) / kCasterTriangles;
        const float y = 0.5f + 0.4f * std::sin(7.0f * a0);
        v.insert(v.end(), {0.0f, y, 0.0f, 0.5f * std::cos(a0), 0.0f, 0.5f * std::sin(a0), 0.5f * std::cos(a1),
                           0.0f, 0.5f * std::sin(a1)});
    }
    return v;
}

// A renderer over the bench device; the device stays the bench window's to release.
struct CBenchRenderer {
    explicit CBenchRenderer(IDirect3DDevice8* pDevice) { renderer.m_pd3dDevice.reset(pDevice); }
    ~CBenchRenderer() { (void)renderer.m_pd3dDevice.release(); }
    CBenchRenderer(const CBenchRenderer&) = delete;
    CBenchRenderer& operator=(const CBenchRenderer&) = delete;
    CRenderer renderer;
};

void ReadBack(CTexture* pTexture) {
    CSurface level;
    if (FAILED(pTexture->GetSurfaceLevel(0, &level))) return;
    std::vector<uint32_t> px;
    UINT w = 0, h = 0;
    benchmark::DoNotOptimize(platform::d3d::ReadSurfacePixels(level.m_pSurface, px, w, h));
}

void BM_PointShadowPassOverOneQuad(benchmark::State& state) {
    d3dbench::CBenchWindowDevice device("KvShadowBench");
    if (!device.Dev()) {
        state.SkipWithError("no gl device");
        return;
    }
    CBenchRenderer bench(device.Dev());
    CRenderer& r = bench.renderer;
    {
        CShadowMap map;
        (void)map.Create(&r, 256, 256);
        const int nQuality = static_cast<int>(state.range(0));
        if (map.SetQuality(nQuality) != 1 || !map.GetMainTarget() || !map.GetMainTarget()->m_pTexture) {
            state.SkipWithError("shadow targets missing");
            return;
        }
        CTexture* pQuality = map.GetQualityTarget(nQuality);
        const float n = static_cast<float>(CShadowMap::kQualitySize[nQuality]);
        const std::vector<float> caster = Caster();
        const CBoundBox box(CVector3(-0.5f, 0.0f, -0.5f), CVector3(0.5f, 1.0f, 0.5f));
        const CMatrix4 identity;
        const CQuadVertex quad[4] = {{-0.5f, n - 0.5f, 0, 1, 0xFFFFFFFFu, 0, 1},
                                     {-0.5f, -0.5f, 0, 1, 0xFFFFFFFFu, 0, 0},
                                     {n - 0.5f, n - 0.5f, 0, 1, 0xFFFFFFFFu, 1, 1},
                                     {n - 0.5f, -0.5f, 0, 1, 0xFFFFFFFFu, 1, 0}};
        (void)r.SetRenderState(D3DRS_LIGHTING, FALSE);

        d3dbench::RunRatio(
            state,
            [&] {
                (void)r.BeginScene();
                (void)map.BeginFromPoint(&r, CVector3(2.0f, 10.0f, 1.0f), identity, box);
                (void)r.SetTransform(D3DTS_WORLD, &identity);
                (void)r.SetVertexShader(D3DFVF_XYZ);
                (void)r.DrawPrimitiveUP(D3DPT_TRIANGLELIST, kCasterTriangles, caster.data(),
                                        3 * sizeof(float));
                (void)map.EndFromPoint(&r);
                (void)r.EndScene();
                ReadBack(pQuality);
            },
            [&] {
                (void)r.BeginScene();
                CSurface back, target;
                (void)r.GetRenderTarget(&back);
                (void)pQuality->GetSurfaceLevel(0, &target);
                (void)r.SetRenderTarget(&target, nullptr);
                (void)r.SetTexture(0, map.GetMainTarget());
                (void)r.SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
                (void)r.DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(CQuadVertex));
                (void)r.SetTexture(0, nullptr);
                (void)r.SetRenderTarget(&back, nullptr);
                (void)r.EndScene();
                ReadBack(pQuality);
            });
    }
}
BENCHMARK(BM_PointShadowPassOverOneQuad)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
