// One frame of a sky full of rocket smoke: 60 CFractalSmokeEffect trails, each with its 300 puffs
// alive and its emitter moving, updated (release, ageing, re-emission of dead puffs, bounds,
// visibility) and rendered (fades and three batches each) into a sprite pack, against a plain loop
// that calls CParticle::Update and CParticle::BuildBillboard on a copy of the same 18,000 puffs.
// The counter "ratio" is the trails' time over the loop's: the classes' own cost around the
// particle work. The pack's sort and draw are left out (the sprite-pack benchmark measures them).
#include <kv/crt/Rand.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/renderer/Renderer.h"
#include "game/leveldata/SpriteVertex.h"
#include "render/effects/FractalSmokeEffect.h"
#include "render/effects/SpritePack.h"
#include "render/effects/tests/EffectTestSupport.h"

namespace {

constexpr int kBenchTrails = 60;
constexpr float kBenchFrame = 1.0f / 60.0f;

// Trail n's emitter at time t: circling in front of the camera, each trail on its own circle.
CVector3 BenchEmitter(int n, float t) {
    const float a = t * 2.0f + static_cast<float>(n);
    return CVector3(std::cos(a) * 150.0f, std::sin(a) * 100.0f, 500.0f + static_cast<float>(n) * 5.0f);
}

void BM_SmokeTrails(benchmark::State& state) {
    kv_srand(7);
    CRenderer renderer;
    effects_test::LookDownZ(renderer);
    CSpritePack pack(80000, 120000);  // 72,000 vertices a frame: more than the game's pack holds
    g_pSpritePack = &pack;
    std::vector<std::unique_ptr<CFractalSmokeEffect>> trails;
    float fTime = 0.0f;
    for (int n = 0; n < kBenchTrails; ++n) {
        trails.push_back(std::make_unique<CFractalSmokeEffect>());
        const CVector3 p = BenchEmitter(n, 0.0f);
        trails.back()->Start(p.x, p.y, p.z);
    }
    for (int nFrame = 0; nFrame < 150; ++nFrame) {  // 2.5 s: every ring full and turning over
        fTime += kBenchFrame;
        for (int n = 0; n < kBenchTrails; ++n) {
            const CVector3 p = BenchEmitter(n, fTime);
            trails[static_cast<std::size_t>(n)]->SetPosition(p.x, p.y, p.z);
            trails[static_cast<std::size_t>(n)]->Update(kBenchFrame);
        }
    }
    std::vector<CParticle> plain;
    for (const auto& pTrail : trails)
        plain.insert(plain.end(), pTrail->m_Particles, pTrail->m_Particles + CFractalSmokeEffect::kParticleCount);
    std::vector<SpriteVertex> plainVertices(4 * plain.size());
    for (const auto& pTrail : trails) {
        if (pTrail->m_nUsedCount != CFractalSmokeEffect::kParticleCount || pTrail->m_bVisible != 1) {
            state.SkipWithError("a trail is not full or not in view");
            g_pSpritePack = nullptr;
            return;
        }
    }

    double fTrails = 0.0, fPlain = 0.0;
    for (auto _ : state) {
        fTime += kBenchFrame;
        const auto t0 = std::chrono::steady_clock::now();
        for (int n = 0; n < kBenchTrails; ++n) {
            CFractalSmokeEffect& trail = *trails[static_cast<std::size_t>(n)];
            const CVector3 p = BenchEmitter(n, fTime);
            trail.SetPosition(p.x, p.y, p.z);
            trail.Update(kBenchFrame);
            trail.Render(&renderer);
        }
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(pack.GetUsedVertices());
        pack.Reset();
        fPlain += effects_test::TimePlainParticles(renderer, plain, plainVertices, kBenchFrame);
        benchmark::DoNotOptimize(plainVertices.data());
        fTrails += std::chrono::duration<double>(t1 - t0).count();
    }
    if (fPlain > 0) state.counters["ratio"] = fTrails / fPlain;
    g_pSpritePack = nullptr;
    effects_test::ClearView();
}
BENCHMARK(BM_SmokeTrails)->Unit(benchmark::kMicrosecond);

}  // namespace
