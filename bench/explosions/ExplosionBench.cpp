// One frame of a battle at its loudest: every instance of the six explosion and fire pools active
// (32 ground explosions, 32 small ones, 20 grenade flashes, 20 fire balls, 10 big explosions and 40
// vehicle fires), each updated (releases, follow-smoke, streaks, rings, bounds, visibility) and
// rendered (fades and batches) into a sprite pack, an instance started again as soon as it ends;
// against a plain loop that calls CParticle::Update and CParticle::BuildBillboard on as many
// particles. The counter "ratio" is the effects' time over the loop's: the classes' own cost around
// the particle work. The pack's sort and draw are left out (the sprite-pack benchmark measures them).
#include <kv/crt/Rand.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/renderer/Renderer.h"
#include "game/leveldata/SpriteVertex.h"
#include "render/effects/BigExplosionEffect.h"
#include "render/effects/ExplosionEffect.h"
#include "render/effects/FireBallEffect.h"
#include "render/effects/FlameLickEffect.h"
#include "render/effects/FlashExplosionEffect.h"
#include "render/effects/SmallExplosionEffect.h"
#include "render/effects/SpritePack.h"
#include "render/effects/tests/EffectTestSupport.h"

namespace {

constexpr float kBenchBlastFrame = 1.0f / 60.0f;

// Instance n of a pool somewhere in front of the camera.
CVector3 BenchBlastPoint(int n) {
    const float a = static_cast<float>(n) * 0.7f;
    return CVector3(std::cos(a) * 300.0f, -100.0f + static_cast<float>(n % 7) * 20.0f,
                    900.0f + static_cast<float>(n % 11) * 40.0f);
}

// The pools' instances, each class in its own list, started again whenever one ends.
struct BenchBlasts {
    std::vector<std::unique_ptr<CExplosionEffect>> explosions;
    std::vector<std::unique_ptr<CSmallExplosionEffect>> small;
    std::vector<std::unique_ptr<CFlashExplosionEffect>> flashes;
    std::vector<std::unique_ptr<CFireBallEffect>> fireBalls;
    std::vector<std::unique_ptr<CBigExplosionEffect>> big;
    std::vector<std::unique_ptr<CFlameLickEffect>> fires;

    BenchBlasts() {
        for (int n = 0; n < 32; ++n) explosions.push_back(std::make_unique<CExplosionEffect>());
        for (int n = 0; n < 32; ++n) small.push_back(std::make_unique<CSmallExplosionEffect>());
        for (int n = 0; n < 20; ++n) flashes.push_back(std::make_unique<CFlashExplosionEffect>());
        for (int n = 0; n < 20; ++n) fireBalls.push_back(std::make_unique<CFireBallEffect>());
        for (int n = 0; n < 10; ++n) big.push_back(std::make_unique<CBigExplosionEffect>());
        for (int n = 0; n < 40; ++n) fires.push_back(std::make_unique<CFlameLickEffect>());
    }
    void Restart() {
        const CVector3 up(0.0f, 1.0f, 0.0f);
        for (std::size_t n = 0; n < explosions.size(); ++n)
            if (explosions[n]->m_bActive == 0) explosions[n]->Start(BenchBlastPoint(static_cast<int>(n)), up);
        for (std::size_t n = 0; n < small.size(); ++n)
            if (small[n]->m_bActive == 0) small[n]->Start(BenchBlastPoint(static_cast<int>(n) + 40), up);
        for (std::size_t n = 0; n < flashes.size(); ++n) {
            const CVector3 p = BenchBlastPoint(static_cast<int>(n) + 80);
            if (flashes[n]->m_bActive == 0) flashes[n]->Start(p.x, p.y, p.z);
        }
        for (std::size_t n = 0; n < fireBalls.size(); ++n) {
            const CVector3 p = BenchBlastPoint(static_cast<int>(n) + 110);
            if (fireBalls[n]->m_bActive == 0) fireBalls[n]->Start(p.x, p.y, p.z, 0.0f, 1.0f, 0.0f, 1.0f);
        }
        for (std::size_t n = 0; n < big.size(); ++n) {
            const CVector3 p = BenchBlastPoint(static_cast<int>(n) + 140);
            if (big[n]->m_bActive == 0) big[n]->Start(p.x, p.y, p.z);
        }
        for (std::size_t n = 0; n < fires.size(); ++n) {
            const CVector3 p = BenchBlastPoint(static_cast<int>(n) + 160);
            if (fires[n]->m_bActive == 0) fires[n]->Start(p.x, p.y, p.z);
        }
    }
    void Frame(CRenderer* pRenderer) {
        const auto run = [pRenderer](auto& list) {
            for (auto& pEffect : list) {
                pEffect->Update(kBenchBlastFrame);
                pEffect->Render(pRenderer);
            }
        };
        run(explosions);
        run(small);
        run(flashes);
        run(fireBalls);
        run(big);
        run(fires);
    }
    [[nodiscard]] int ParticleCount() const {
        return static_cast<int>(explosions.size()) * (18 + 18 + 25 + 30 + 8) +
               static_cast<int>(small.size()) * (6 + 6 + 15 + 15) +
               static_cast<int>(flashes.size()) * (10 + 40 + 1 + 5) +
               static_cast<int>(fireBalls.size()) * (1 + 15 + 15 + 5 + 25) +
               static_cast<int>(big.size()) * (1 + 15 + 15 + 5 + 45) +
               static_cast<int>(fires.size()) * (30 + 15);
    }
};

void BM_Explosions(benchmark::State& state) {
    kv_srand(11);
    CRenderer renderer;
    effects_test::LookDownZ(renderer);
    renderer.m_matProj = effects_test::SquarePerspective(3000.0f);
    g_Frustum.Build(renderer.m_matView, renderer.m_matProj);
    CSpritePack pack(80000, 120000);
    g_pSpritePack = &pack;
    auto pBlasts = std::make_unique<BenchBlasts>();
    pBlasts->Restart();
    for (int nFrame = 0; nFrame < 30; ++nFrame) {  // half a second: fires lit, puffs out, smoke shed
        pBlasts->Frame(&renderer);
        pack.Reset();
        pBlasts->Restart();
    }
    std::vector<CParticle> plain(static_cast<std::size_t>(pBlasts->ParticleCount()),
                                 effects_test::LiveParticle(CVector3(0.0f, 0.0f, 900.0f), 10.0f, 1.0f));
    std::vector<SpriteVertex> plainVertices(4 * plain.size());

    double fBlasts = 0.0, fPlain = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        pBlasts->Frame(&renderer);
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(pack.GetUsedVertices());
        pack.Reset();
        pBlasts->Restart();
        const auto t2 = std::chrono::steady_clock::now();
        for (std::size_t k = 0; k < plain.size(); ++k) {
            CParticle& particle = plain[k];
            if (particle.Update(kBenchBlastFrame) == 0)
                particle.m_fLife = particle.m_fLifeSpan;  // kept alive
            (void)particle.BuildBillboard(&renderer, &plainVertices[4 * k]);
        }
        benchmark::DoNotOptimize(plainVertices.data());
        const auto t3 = std::chrono::steady_clock::now();
        fBlasts += std::chrono::duration<double>(t1 - t0).count();
        fPlain += std::chrono::duration<double>(t3 - t2).count();
    }
    if (fPlain > 0) state.counters["ratio"] = fBlasts / fPlain;
    state.counters["particles"] = static_cast<double>(plain.size());
    g_pSpritePack = nullptr;
    effects_test::ClearView();
}
BENCHMARK(BM_Explosions)->Unit(benchmark::kMicrosecond);

}  // namespace
