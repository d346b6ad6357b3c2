// The crosshair's ray test (CharData::RayTrace) on the regression scene with 31 soldiers of the
// list standing along the ray and 10 demo cars beside it, against the scene tree's ray test alone
// (CSceneHirerachyTree::RayTrace, triangles) over the same segment. The counter "ratio" is the
// list's time over the scene tree's: what testing the soldiers and the units adds to the frame's
// crosshair ray. The scene tree's test is a scale, not the same work (no raw library tests a ray
// against posed soldiers' hit volumes and units' parts), so the ratio holds no goal. The soldiers' models run
// on the recording device; the session is the soldier seams' recording fake.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Collision/scene/SceneHirerachyTree.h"
#include "bench/support/SoldierBenchScene.h"
#include "engine/services/CharData.h"
#include "game/leveldata/LevelFlags.h"
#include "models/char/CharMesh.h"
#include "physics/world/PhysicWorld.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/SoldierList.h"
#include "soldier/chars/models/CharModel.h"
#include "soldier/services/fakes/SoldierServicesFake.h"

namespace {

constexpr int kSoldiers = 31;  // every slot but the own one
constexpr int kCars = 10;
constexpr int kRaysPerRound = 200;

void BM_SoldierRayTrace(benchmark::State& state) {
    soldier_bench::CSoldierBenchScene world;
    std::string strError;
    if (!world.Open(strError)) {
        state.SkipWithError("cannot build the soldiers' content or open the regression scene");
        return;
    }

    // The cars in a row beside the ray, so that the ray meets their boxes' neighbourhood only.
    if (!world.AddCars(kCars, CVector3(-600.0f, 2.0f, 300.0f), CVector3(120.0f, 0.0f, 0.0f))) {
        state.SkipWithError("cannot place the demo cars");
        return;
    }

    // The own slot 0 and 31 occupied slots; every soldier posed along the ray, a little aside.
    world.AllocOtherSoldiers();
    float fEye = 20.0f;
    for (int nSlot = 1; nSlot <= kSoldiers; ++nSlot) {
        CChar* pSoldier = CharData::GetChar(nSlot);
        if (pSoldier == nullptr || pSoldier->m_pModel == nullptr) {
            state.SkipWithError("a slot has no soldier");
            return;
        }
        const float x = -800.0f + 50.0f * static_cast<float>(nSlot);
        (void)pSoldier->SetPosition(x, 0.0f, nSlot % 2 == 0 ? 40.0f : -40.0f);
        CCharModel& model = *pSoldier->m_pModel;
        (void)model.SetMotion(0, 0.0f, -1);
        (void)model.Update();
        fEye = model.m_WorldMatrix.Transform(model.m_pMesh->m_vSphereCentre).y;
    }
    const CVector3 vFrom(-1000.0f, fEye, 0.0f);
    const CVector3 vTo(1000.0f, fEye, 0.0f);

    double fList = 0.0;
    double fScene = 0.0;
    for (auto _ : state) {
        CVector3 vHit;
        std::int32_t nChar = -1;
        std::int32_t nUnit = -1;
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kRaysPerRound; ++i)
            benchmark::DoNotOptimize(CharData::RayTrace(vFrom, vTo, &vHit, &nChar, &nUnit));
        const auto t1 = std::chrono::steady_clock::now();
        for (int i = 0; i < kRaysPerRound; ++i) {
            g_pSceneTree->RayTrace(vFrom, vTo, CSceneHirerachyTree::kRayTriangle);
            benchmark::DoNotOptimize(g_pSceneTree->m_bHit);
        }
        const auto t2 = std::chrono::steady_clock::now();
        fList += std::chrono::duration<double>(t1 - t0).count();
        fScene += std::chrono::duration<double>(t2 - t1).count();
    }
    if (fScene > 0) state.counters["ratio"] = fList / fScene;
    soldier_fake::Reset();
}
BENCHMARK(BM_SoldierRayTrace)->Unit(benchmark::kMicrosecond);

}  // namespace
