// What switching fixed-function state costs per draw: a frame of 1,000 small textured triangles
// that alternate between two states (stage 0 MODULATE with blending off, ADD with blending on:
// two state keys, two cached programs, two render-state sets) against the same frame drawn in one
// state. The "ratio" counter is the alternating frame's time over the single-state frame's. Runs
// on llvmpipe under the offscreen video driver.
#define GL_GLEXT_PROTOTYPES 1
#include <benchmark/benchmark.h>

#include "bench/d3d_texture_upload/BenchDevice.h"

#include <GL/gl.h>

namespace {

constexpr int kDraws = 1000;

struct CVertex {
    float x, y, z, rhw;
    DWORD diffuse;
    float u, v;
};
constexpr DWORD kFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

class CBenchDevice {
public:
    CBenchDevice() {
        if (m_pDev && SUCCEEDED(m_pDev->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &m_pTex))) {
            D3DLOCKED_RECT lr{};
            if (SUCCEEDED(m_pTex->LockRect(0, &lr, nullptr, 0))) {
                for (int y = 0; y < 4; ++y)
                    for (int x = 0; x < 4; ++x)
                        static_cast<DWORD*>(lr.pBits)[y * lr.Pitch / 4 + x] = 0xFF204080u + static_cast<DWORD>(x * 16);
                m_pTex->UnlockRect(0);
            }
            m_pDev->SetTexture(0, m_pTex);
            m_pDev->SetVertexShader(kFvf);
            m_pDev->SetRenderState(D3DRS_ZENABLE, FALSE);
            m_pDev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            m_pDev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
            Frame(true);  // compiles both programs before anything is timed
        }
    }
    ~CBenchDevice() {
        if (m_pDev) m_pDev->SetTexture(0, nullptr);
        if (m_pTex) m_pTex->Release();
    }
    [[nodiscard]] bool Ok() const { return m_pTex != nullptr; }

    // One frame of kDraws small triangles; bAlternate switches state before every draw.
    void Frame(bool bAlternate) {
        m_pDev->BeginScene();
        for (int i = 0; i < kDraws; ++i) {
            const bool bSecond = bAlternate && (i & 1);
            m_pDev->SetTextureStageState(0, D3DTSS_COLOROP, bSecond ? D3DTOP_ADD : D3DTOP_MODULATE);
            m_pDev->SetRenderState(D3DRS_ALPHABLENDENABLE, bSecond ? TRUE : FALSE);
            const float x = static_cast<float>(i % 60), y = static_cast<float>((i / 60) % 60);
            const CVertex v[3] = {{x, y, 0.5f, 1, 0x80FFFFFFu, 0, 0},
                                  {x + 4, y, 0.5f, 1, 0x80FFFFFFu, 1, 0},
                                  {x, y + 4, 0.5f, 1, 0x80FFFFFFu, 0, 1}};
            m_pDev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(CVertex));
        }
        m_pDev->EndScene();
        glFinish();
    }

private:
    d3dbench::CBenchWindowDevice m_window{"KvStateCacheBench"};  // first, so that it is released last
    IDirect3DDevice8* m_pDev = m_window.Dev();
    IDirect3DTexture8* m_pTex = nullptr;
};

void BM_AlternatingStates(benchmark::State& state) {
    CBenchDevice dev;
    if (!dev.Ok()) {
        state.SkipWithError("no gl device");
        return;
    }
    for (auto _ : state) dev.Frame(true);
}
BENCHMARK(BM_AlternatingStates)->Unit(benchmark::kMillisecond);

void BM_OneState(benchmark::State& state) {
    CBenchDevice dev;
    if (!dev.Ok()) {
        state.SkipWithError("no gl device");
        return;
    }
    for (auto _ : state) dev.Frame(false);
}
BENCHMARK(BM_OneState)->Unit(benchmark::kMillisecond);

// Both frames back to back in each iteration, so the ratio compares like with like.
void BM_AlternatingOverOneStateRatio(benchmark::State& state) {
    CBenchDevice dev;
    if (!dev.Ok()) {
        state.SkipWithError("no gl device");
        return;
    }
    d3dbench::RunRatio(state, [&] { dev.Frame(true); }, [&] { dev.Frame(false); });
}
BENCHMARK(BM_AlternatingOverOneStateRatio)->Unit(benchmark::kMillisecond);

}  // namespace
