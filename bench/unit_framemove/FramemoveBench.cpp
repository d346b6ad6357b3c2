// The frame glue finds each shape's static candidates through the scene tree's range query. The
// "ratio" counter is the time of one simulated second of Physic::Framemove (100 fixed steps) over
// the same steps with every static item of the level (the test ground's cells and 50 placed demo
// crates) in every shape's near list, timed back to back on the same 30 demo cars placed afresh
// before each run. Below 1 the query pays for itself.
#include <benchmark/benchmark.h>
#include <kv/testing/TempInstallTree.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/file/DataFolders.h"
#include "engine/services/GameGlobals.h"
#include "physics/glue/Framemove.h"
#include "physics/glue/Tables.h"
#include "physics/glue/tests/fakes/FrameFakes.h"
#include "physics/testscene/RegressionScene.h"
#include "physics/unit/PhysicUnit.h"
#include "tools/kvcontent/ContentWriter.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kCars = 30;
constexpr int kSteps = 100;
constexpr int kPlacedMeshes = 50;  // the scene's own crate and 49 more

struct Level {
    Level() {
        std::string strError;
        bReady = kvcontent::WriteContentTree(tree.WindowsRoot(), strError) && SetupDataFolders() == 1;
        if (!bReady || !scene.Open(strError)) {
            bReady = false;
            return;
        }
        for (int i = 0; i < kCars; ++i) {
            const CVector3 vAt(300.0f + 80.0f * static_cast<float>(i % 6), 2.0f,
                               300.0f + 80.0f * static_cast<float>(i / 6));
            CPhysicUnit* pCar = scene.AddUnit("CAR_Demo", vAt, 0.0f, strError);
            if (pCar == nullptr) {
                bReady = false;
                return;
            }
            cars.push_back(pCar);
        }
        g_pPhysicWorld = &scene.World();
        g_UnitSyncOwner.assign(cars.size(), 0);
    }
    ~Level() {
        g_pPhysicWorld = nullptr;
        g_UnitSyncOwner.clear();
    }
    // Every car back at its spawn pose, awake.
    void Reset() {
        for (CPhysicUnit* pCar : cars) {
            pCar->ReturnToSpawn();
            pCar->EnableBodies(true);
            pCar->CountEnabledBodies();
        }
        g_fPhysicTimeAccumulator = 0.0f;
    }
    void GlueSecond() {
        for (int i = 0; i < kSteps; ++i) {
            g_fFrameTime = 0.01f;
            (void)Physic::Framemove();
        }
    }
    // The same steps, with the whole level in every near list.
    void BruteSecond() {
        CPhysicWorld& world = scene.World();
        const auto& items = g_pSceneTree->m_Items;
        for (int i = 0; i < kSteps; ++i) {
            world.m_fFrameTime = 0.01f;
            world.ClearFrameContacts();
            for (CPhysicUnit* pUnit : world.m_units) {
                (void)pUnit->StepDynamics();
                for (auto& pPart : pUnit->Parts)
                    for (int s = 0; s < pPart->GetShapeCount(); ++s) {
                        pPart->ClearNearItems(s);
                        for (const auto& pItem : items)
                            if (pItem->kind != CSceneItem::kKindLinkedTerrainCell)
                                pPart->AddNearItem(s, pItem->kind, pItem->index);
                    }
            }
            (void)world.Step();
            (void)Physic::CheckVehicleHitsOnLocalChar();
            world.InterpolateAllPartMatrices(0.0f);
        }
    }

    platform::testing::TempInstallTree tree;
    testscene::CRegressionScene scene{[] {
        testscene::SceneOptions options;  // the default seed, clock and ground
        options.nExtraCrates = kPlacedMeshes - 1;
        return options;
    }()};
    std::vector<CPhysicUnit*> cars;
    bool bReady = false;
};

void BM_FramemoveOverAllItemsRatio(benchmark::State& state) {
    frame_fake::Reset();
    Level level;
    if (!level.bReady) {
        state.SkipWithError("the demo tree or its cars could not be made");
        return;
    }
    Clock::duration glue{}, brute{};
    for (auto _ : state) {
        level.Reset();
        const Clock::time_point t0 = Clock::now();
        level.GlueSecond();
        const Clock::time_point t1 = Clock::now();
        level.Reset();
        const Clock::time_point t2 = Clock::now();
        level.BruteSecond();
        const Clock::time_point t3 = Clock::now();
        glue += t1 - t0;
        brute += t3 - t2;
    }
    state.counters["ratio"] = static_cast<double>(glue.count()) / static_cast<double>(brute.count());
    state.counters["items"] = static_cast<double>(g_pSceneTree->m_Items.size());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kSteps);
}
BENCHMARK(BM_FramemoveOverAllItemsRatio)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
