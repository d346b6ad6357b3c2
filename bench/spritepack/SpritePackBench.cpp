// One frame of particles: 9000 live particles turned into camera-facing squares by DrawParticles
// (36000 vertices and 54000 indices in the sprite pack), sorted, drawn and reset, against a plain
// loop that writes the same 36000 vertices (four corners from the view axes) and 54000 indices into
// plain arrays. The counter "ratio" is the pack's time over the loop's: what the particle selection,
// the batch and group bookkeeping and the draw add; "ratio_fill" leaves the sort and draw out. Runs on the recording device, whose draws only
// record.
#include <kv/d3d8/D3D8.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "engine/math/Plane.h"
#include "engine/renderer/Renderer.h"
#include "engine/texture/tests/RecordDevice.h"
#include "game/leveldata/SpriteVertex.h"
#include "render/effects/EffectFrame.h"
#include "render/effects/Particle.h"
#include "render/effects/SpritePack.h"

namespace {

constexpr int kBenchParticles = 9000;

void BM_SpritePackParticles(benchmark::State& state) {
    CRenderer renderer;
    if (!texture_test::CreateRecordDevice(renderer)) {
        state.SkipWithError("no recording device");
        return;
    }
    {
        CSpritePack pack(40000, 60000);
        g_pSpritePack = &pack;
        std::vector<CParticle> particles(kBenchParticles);
        for (int n = 0; n < kBenchParticles; ++n) {
            CParticle& p = particles[static_cast<std::size_t>(n)];
            p.m_vPos = CVector3(static_cast<float>(n % 100), static_cast<float>(n / 100), 50.0f);
            p.m_fLife = 1.0f;
            p.m_fAlpha = 0.5f;
        }
        CBoundBox box(CVector3(0.0f, 0.0f, 49.0f), CVector3(100.0f, 90.0f, 51.0f));
        const CPlane nearPlane(0.0f, 0.0f, 1.0f, -1.0f);
        std::vector<SpriteVertex> plainVertices(4 * kBenchParticles);
        std::vector<std::uint16_t> plainIndices(6 * kBenchParticles);
        double fPack = 0.0, fFill = 0.0, fPlain = 0.0;
        for (auto _ : state) {
            const auto t0 = std::chrono::steady_clock::now();
            pack.BeginGroup(box);
            const int nDrawn = DrawParticles(&renderer, kBenchParticles, particles.data(), 0, nullptr,
                                             D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, false);
            pack.EndGroup();
            const auto tFilled = std::chrono::steady_clock::now();
            pack.SortGroups(nearPlane);
            (void)renderer.BeginScene();
            benchmark::DoNotOptimize(pack.Render(&renderer));
            (void)renderer.EndScene();
            pack.Reset();
            const auto t1 = std::chrono::steady_clock::now();
            const float(*m)[4] = renderer.m_matView.m;
            const CVector3 vRight(m[0][0], m[1][0], m[2][0]);
            const CVector3 vUp(m[0][1], m[1][1], m[2][1]);
            for (int n = 0; n < kBenchParticles; ++n) {
                const CParticle& p = particles[static_cast<std::size_t>(n)];
                const float h = p.m_fSize;
                SpriteVertex* pOut = &plainVertices[static_cast<std::size_t>(4 * n)];
                pOut[0].Set(p.m_vPos.Add(vUp.Scale(h)).Subtract(vRight.Scale(h)), 0x7FFFFFFFu, 0.0f, 1.0f);
                pOut[1].Set(p.m_vPos.Subtract(vUp.Scale(h)).Subtract(vRight.Scale(h)), 0x7FFFFFFFu, 0.0f, 0.0f);
                pOut[2].Set(p.m_vPos.Add(vUp.Scale(h)).Add(vRight.Scale(h)), 0x7FFFFFFFu, 1.0f, 1.0f);
                pOut[3].Set(p.m_vPos.Subtract(vUp.Scale(h)).Add(vRight.Scale(h)), 0x7FFFFFFFu, 1.0f, 0.0f);
                std::uint16_t* pIndex = &plainIndices[static_cast<std::size_t>(6 * n)];
                const auto nBase = static_cast<std::uint16_t>(4 * n);
                pIndex[0] = nBase;
                pIndex[1] = static_cast<std::uint16_t>(nBase + 1);
                pIndex[2] = static_cast<std::uint16_t>(nBase + 2);
                pIndex[3] = static_cast<std::uint16_t>(nBase + 1);
                pIndex[4] = static_cast<std::uint16_t>(nBase + 2);
                pIndex[5] = static_cast<std::uint16_t>(nBase + 3);
            }
            benchmark::DoNotOptimize(plainVertices.data());
            benchmark::DoNotOptimize(plainIndices.data());
            const auto t2 = std::chrono::steady_clock::now();
            if (nDrawn != kBenchParticles) {
                state.SkipWithError("the pack refused the particles");
                break;
            }
            fPack += std::chrono::duration<double>(t1 - t0).count();
            fFill += std::chrono::duration<double>(tFilled - t0).count();
            fPlain += std::chrono::duration<double>(t2 - t1).count();
        }
        if (fPlain > 0) {
            state.counters["ratio"] = fPack / fPlain;
            // The filling alone, without the sort and the recording device's draw.
            state.counters["ratio_fill"] = fFill / fPlain;
        }
        g_pSpritePack = nullptr;
    }
    texture_test::ReleaseRecordDevice(renderer);
}
BENCHMARK(BM_SpritePackParticles)->Unit(benchmark::kMicrosecond);

}  // namespace
