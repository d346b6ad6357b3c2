// One frame of CShotManager::Update over 500 shots in flight on the regression scene, with 31
// soldiers of the list standing about and 10 demo cars, against the scene tree's ray test alone
// (CSceneHirerachyTree::RayTrace, triangles) over the same 500 step segments. The counter "ratio"
// is the flight step's time over the scene tree's: what testing the soldiers and the units, and
// the step's own work, add to the level's ray test. Offline (no reports); the hits' effects are
// recorded in memory, as the soldier tests record them.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "Collision/scene/SceneHirerachyTree.h"
#include "bench/support/SoldierBenchScene.h"
#include "engine/services/CharData.h"
#include "game/leveldata/LevelFlags.h"
#include "game/tables/tests/ItemTableText.h"
#include "models/char/CharMesh.h"
#include "render/effects/DecalManager.h"
#include "physics/testscene/RegressionScene.h"
#include "physics/world/PhysicWorld.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/ShotManager.h"
#include "soldier/chars/SoldierList.h"
#include "soldier/chars/models/CharModel.h"
#include "soldier/chars/tests/ShotEffectsRecorder.h"
#include "soldier/services/fakes/SoldierServicesFake.h"

// The game world's managers, which the bench has none of.
CShotManager* g_pShotManager = nullptr;
CDecalManager* g_pDecalManager = nullptr;

namespace {

constexpr int kSoldiers = 31;
constexpr int kCars = 10;
constexpr int kShots = 500;
constexpr float kFrame = 0.01f;

void BM_ShotFlight(benchmark::State& state) {
    soldier_bench::CSoldierBenchScene world;
    std::string strError;
    if (!world.Open(strError) || tables_test::LoadItemTableText(formats::DemoItemTable()) != 1) {
        state.SkipWithError("cannot build the soldiers' world or load the demo items");
        return;
    }
    if (!world.AddCars(kCars, CVector3(100.0f, 2.0f, 900.0f), CVector3(150.0f, 0.0f, 0.0f))) {
        state.SkipWithError("cannot place the demo cars");
        return;
    }

    // An observer's view of a room: every slot's soldier built, standing in a row on the ground.
    world.AllocOtherSoldiers();
    soldier_fake::Get().bSession = false;  // offline from here: the shots report nothing
    for (int nSlot = 1; nSlot <= kSoldiers; ++nSlot) {
        CChar* pSoldier = CharData::GetChar(nSlot);
        if (pSoldier == nullptr || pSoldier->m_pModel == nullptr) {
            state.SkipWithError("a slot has no soldier");
            return;
        }
        (void)pSoldier->SetPosition(100.0f + 45.0f * static_cast<float>(nSlot), 0.0f, 600.0f);
        (void)pSoldier->m_pModel->SetMotion(0, 0.0f, -1);
        (void)pSoldier->m_pModel->Update();
    }

    // Marksman bullets (type letter C) of slot 1 crossing the level at heights from the ground up.
    CShotManager shots;
    const ItemData* pRifle = g_ItemTable.FindItem("DC01");
    if (pRifle == nullptr) {
        state.SkipWithError("no marksman rifle in the demo items");
        return;
    }
    for (int i = 0; i < kShots; ++i) {
        ShotEvent shot;
        shot.kind = 1;
        shot.weaponIndex = pRifle->Index;
        shot.shooterSlot = 1;
        shot.life = 10.0f;
        const float fRow = static_cast<float>(i % 50);
        const float fColumn = static_cast<float>(i / 50);
        shot.pos = CVector3(50.0f + 30.0f * fRow, 5.0f + 6.0f * fColumn, 300.0f + 60.0f * fColumn);
        shot.velocity = CVector3(500.0f, -20.0f, 3000.0f);
        (void)shots.AddShot(shot);
    }
    const std::list<ShotEvent> fired = shots.m_Shots;
    std::vector<std::pair<CVector3, CVector3>> segments;
    for (const ShotEvent& shot : fired) segments.emplace_back(shot.pos, shot.pos.Add(shot.velocity.Scale(kFrame)));

    double fFlight = 0.0;
    double fScene = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        shots.m_Shots = fired;
        shots.m_nCount = kShots;
        shot_record::Reset();  // this frame's effects only: the record would grow with every run
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(shots.Update(kFrame));
        const auto t1 = std::chrono::steady_clock::now();
        for (const auto& [vFrom, vTo] : segments) {
            g_pSceneTree->RayTrace(vFrom, vTo, CSceneHirerachyTree::kRayTriangle);
            benchmark::DoNotOptimize(g_pSceneTree->m_bHit);
        }
        const auto t2 = std::chrono::steady_clock::now();
        fFlight += std::chrono::duration<double>(t1 - t0).count();
        fScene += std::chrono::duration<double>(t2 - t1).count();
    }
    if (fScene > 0) state.counters["ratio"] = fFlight / fScene;
    state.counters["left"] = static_cast<double>(shots.GetCount());

    shots.Release();
    soldier_fake::Reset();
    g_ItemTable.Clear();
}
BENCHMARK(BM_ShotFlight)->Unit(benchmark::kMicrosecond);

}  // namespace
