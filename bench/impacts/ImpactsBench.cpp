// One busy frame of a fire fight: 50 bullet impacts (dust and metal by turns), 40 blood bursts and
// 40 helicopters' dust winds, every instance active (an impact or burst that dies is started again
// at once), updated and rendered into a sprite pack, against a plain loop that calls
// CParticle::Update and CParticle::BuildBillboard on a copy of the same particles. The counter
// "ratio" is the effects' time over the loop's: the classes' own cost around the particle work. No
// level is loaded, so the blood's drops trace nothing and the dust is white.
#include <kv/crt/Rand.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "engine/renderer/Renderer.h"
#include "game/leveldata/LevelDrawables.h"
#include "game/leveldata/SpriteVertex.h"
#include "render/effects/BloodEffect.h"
#include "render/effects/BulletImpactEffect.h"
#include "render/effects/CommandEffects.h"
#include "render/effects/DustWindEffect.h"
#include "render/effects/SpritePack.h"
#include "render/effects/tests/EffectTestSupport.h"

CVector3 g_vAmbient;
CVector3 g_vDiffuse;
CVector3 g_vGlobalAmbient;
CVector3 g_vLightDirection;
void Effects::AddDecal(const CVector3&, const CVector3&, int, float) {}

namespace {

constexpr int kBenchImpacts = 50;
constexpr int kBenchBloods = 40;
constexpr int kBenchDusts = 40;
constexpr float kBenchStep = 1.0f / 60.0f;

CVector3 BenchSpot(int n) {
    return CVector3(static_cast<float>(n % 10) * 40.0f - 180.0f, static_cast<float>(n / 10) * 30.0f - 60.0f, 600.0f);
}

void StartBenchImpact(CBulletImpactEffect& impact, int n) {
    const CVector3 p = BenchSpot(n);
    impact.Start(p.x, p.y, p.z, 0.0f, 0.0f, -1.0f, n % 2 == 0 ? 100 : CBulletImpactEffect::kMaterialMetal);
}

void StartBenchBlood(CBloodEffect& blood, int n) {
    const CVector3 p = BenchSpot(n);
    blood.Start(p.x, p.y, p.z - 50.0f, 0.0f, 0.3f, 1.0f, n % 2);
}

template <int N>
void CopyBenchParticles(const CParticle (&particles)[N], std::vector<CParticle>& out) {
    out.insert(out.end(), particles, particles + N);
}

void BM_ImpactsBloodDust(benchmark::State& state) {
    kv_srand(11);
    CRenderer renderer;
    effects_test::LookDownZ(renderer);
    CSpritePack pack(80000, 120000);
    g_pSpritePack = &pack;
    std::vector<std::unique_ptr<CBulletImpactEffect>> impacts;
    std::vector<std::unique_ptr<CBloodEffect>> bloods;
    std::vector<std::unique_ptr<CDustWindEffect>> dusts;
    for (int n = 0; n < kBenchImpacts; ++n) {
        impacts.push_back(std::make_unique<CBulletImpactEffect>());
        StartBenchImpact(*impacts.back(), n);
    }
    for (int n = 0; n < kBenchBloods; ++n) {
        bloods.push_back(std::make_unique<CBloodEffect>());
        StartBenchBlood(*bloods.back(), n);
    }
    for (int n = 0; n < kBenchDusts; ++n) {
        dusts.push_back(std::make_unique<CDustWindEffect>());
        CDustWindEffect& dust = *dusts.back();
        dust.m_nOverWater = n % 2;
        dust.Start();
        const CVector3 p = BenchSpot(n);
        dust.SetPosition(p.x, p.y - 100.0f, p.z + 200.0f);
    }
    const auto step = [&](bool bRender) {
        for (int n = 0; n < kBenchImpacts; ++n) {
            CBulletImpactEffect& impact = *impacts[static_cast<std::size_t>(n)];
            impact.Update(kBenchStep);
            if (impact.m_bActive == 0) StartBenchImpact(impact, n);
            if (bRender) impact.Render(&renderer);
        }
        for (int n = 0; n < kBenchBloods; ++n) {
            CBloodEffect& blood = *bloods[static_cast<std::size_t>(n)];
            blood.Update(kBenchStep);
            if (blood.m_bActive == 0) StartBenchBlood(blood, n);
            if (bRender) blood.Render(&renderer);
        }
        for (const auto& pDust : dusts) {
            pDust->Update(kBenchStep);
            if (bRender) pDust->Render(&renderer);
        }
    };
    for (int nFrame = 0; nFrame < 60; ++nFrame) step(false);  // 1 s: the dust winds full

    std::vector<CParticle> plain;
    for (const auto& p : impacts) {
        CopyBenchParticles(p->m_Debris, plain);
        CopyBenchParticles(p->m_Puffs, plain);
        CopyBenchParticles(p->m_Sparks, plain);
        plain.push_back(p->m_Flash);
    }
    for (const auto& p : bloods) {
        plain.push_back(p->m_Core);
        CopyBenchParticles(p->m_Drops, plain);
        CopyBenchParticles(p->m_Streaks, plain);
        CopyBenchParticles(p->m_HeavyDrops, plain);
    }
    for (const auto& p : dusts) CopyBenchParticles(p->m_Particles, plain);
    std::vector<SpriteVertex> plainVertices(4 * plain.size());

    double fEffects = 0.0, fPlain = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        step(true);
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(pack.GetUsedVertices());
        pack.Reset();
        fPlain += effects_test::TimePlainParticles(renderer, plain, plainVertices, kBenchStep);
        benchmark::DoNotOptimize(plainVertices.data());
        fEffects += std::chrono::duration<double>(t1 - t0).count();
    }
    if (fPlain > 0) state.counters["ratio"] = fEffects / fPlain;
    state.counters["particles"] = static_cast<double>(plain.size());
    g_pSpritePack = nullptr;
    effects_test::ClearView();
}
BENCHMARK(BM_ImpactsBloodDust)->Unit(benchmark::kMicrosecond);

}  // namespace
