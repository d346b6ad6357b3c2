// One physics frame of the demo installation's world against a bare step of the rigid-body
// library on the same world. The world is the one the regression scene builds from the demo tree
// as the map loader sets a map up (the test ground, its crate, scale 0.05, water), holding the
// seven demo units; every frame is Physic::Framemove with one fixed step of 0.01 s (the kinds'
// laws, the near lists from the scene tree, the world's contacts and quick step, the soldier
// probe, the render poses). The bare step collides every unit geom with the ground cells and the
// crate whose boxes its box meets and every unit pair, makes plain contact joints and quick-steps. "ratio" is
// the frames' time over the bare steps' time, both from the same spawn poses with every body awake;
// "update_ratio" adds the update pass (Physic::Update) to the frames; "ours_us" and "raw_us" are the
// frames' and the bare steps' microseconds per iteration (100 frames each).
#include <benchmark/benchmark.h>
#include <kv/testing/TempInstallTree.h>
#include <ode/ode.h>

#include <chrono>
#include <string>
#include <vector>

#include "Collision/scene/SceneHirerachyTree.h"
#include "bench/physic_step/BareStepLoop.h"
#include "engine/file/DataFolders.h"
#include "engine/services/GameGlobals.h"
#include "models/static/StandardMeshObject.h"
#include "models/terrain/TerrainCell.h"
#include "physics/glue/Framemove.h"
#include "physics/glue/Tables.h"
#include "physics/glue/tests/fakes/FrameFakes.h"
#include "physics/testscene/RegressionScene.h"
#include "physics/unit/PhysicUnit.h"
#include "physics/world/PhysicWorld.h"
#include "tools/kvcontent/ContentWriter.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFrames = 100;

struct DemoWorld {
    DemoWorld() {
        std::string strError;
        bReady = kvcontent::WriteContentTree(tree.WindowsRoot(), strError) && SetupDataFolders() == 1 &&
                 scene.Open(strError);
        if (!bReady) return;
        const float* s = testscene::kDriveStart;
        const struct {
            const char* szName;
            float x, z;
        } units[] = {{"CAR_Demo", s[0], s[2]},
                     {"MOTORCYCLE_DemoBike", s[0] + 150.0f, s[2]},
                     {"TANK_DemoTank", s[0] + 350.0f, s[2]},
                     {"FIXED_DemoGun", s[0] - 150.0f, s[2]},
                     {"HEL_DemoHeli", s[0], s[2] + 300.0f},
                     {"AIRPLANE_DemoPlane", s[0] + 300.0f, s[2] + 300.0f},
                     {"BOAT_DemoBoat", testscene::kBasinStart[0], testscene::kBasinStart[2]}};
        for (const auto& u : units) {
            const bool bBoat = std::string(u.szName).rfind("BOAT_", 0) == 0;
            const CVector3 vAt(u.x, bBoat ? testscene::kWaterHeight : 1.0f, u.z);
            if (scene.AddUnit(u.szName, vAt, 0.0f, strError) == nullptr) {
                bReady = false;
                return;
            }
        }
        g_pPhysicWorld = &scene.World();
        g_UnitSyncOwner.assign(scene.World().m_units.size(), 0);
    }
    ~DemoWorld() {
        g_pPhysicWorld = nullptr;
        g_UnitSyncOwner.clear();
    }
    void Reset() {
        for (CPhysicUnit* pUnit : scene.World().m_units) {
            pUnit->ReturnToSpawn();
            pUnit->EnableBodies(true);
            pUnit->CountEnabledBodies();
        }
        g_fPhysicTimeAccumulator = 0.0f;
    }
    void Frames(bool bUpdate) {
        for (int i = 0; i < kFrames; ++i) {
            g_fFrameTime = 0.01f;
            (void)Physic::Framemove();
            if (bUpdate) (void)Physic::Update(0.01f, nullptr);
        }
    }
    void BareSteps() {
        const std::vector<CPhysicUnit*>& units = scene.World().m_units;
        // The static spaces with their boxes: a geom meets only those its own box overlaps, as any
        // program on the library would sort them out before colliding.
        struct Static {
            dSpaceID space;
            dReal box[6];
        };
        std::vector<Static> statics;
        for (const auto& pItem : g_pSceneTree->m_Items) {
            dSpaceID space = nullptr;
            if (pItem->kind == CSceneItem::kKindTerrainCell)
                space = static_cast<TerrainCell*>(pItem->owner)->odeSpace;
            else if (pItem->kind == CSceneItem::kKindStandardMesh)
                space = static_cast<CStandardMeshObject*>(pItem->owner)->m_OdeSpace;
            if (space == nullptr) continue;
            Static entry{space, {}};
            dGeomGetAABB(reinterpret_cast<dGeomID>(space), entry.box);
            statics.push_back(entry);
        }
        auto overlaps = [](const dReal* a, const dReal* b) {
            return a[0] <= b[1] && b[0] <= a[1] && a[2] <= b[3] && b[2] <= a[3] && a[4] <= b[5] &&
                   b[4] <= a[5];
        };
        for (int i = 0; i < kFrames; ++i) {
            for (std::size_t u = 0; u < units.size(); ++u) {
                for (auto& pPart : units[u]->Parts)
                    for (dGeomID geom : pPart->Transforms) {
                        dReal box[6];
                        dGeomGetAABB(geom, box);
                        for (const Static& entry : statics)
                            if (overlaps(box, entry.box))
                                dSpaceCollide2(geom, reinterpret_cast<dGeomID>(entry.space), nullptr,
                                               &bench_step::BareCallback);
                    }
                for (std::size_t v = u + 1; v < units.size(); ++v)
                    dSpaceCollide2(reinterpret_cast<dGeomID>(units[v]->Space),
                                   reinterpret_cast<dGeomID>(units[u]->Space), nullptr,
                                   &bench_step::BareCallback);
            }
            dWorldQuickStep(g_odeWorld, 0.01);
            dJointGroupEmpty(g_odeContactGroup);
        }
    }

    platform::testing::TempInstallTree tree;
    testscene::CRegressionScene scene;
    bool bReady = false;
};

void BM_DemoFrameOverBareStepRatio(benchmark::State& state) {
    frame_fake::Reset();
    DemoWorld world;
    if (!world.bReady) {
        state.SkipWithError("the demo tree or its units could not be made");
        return;
    }
    Clock::duration frames{}, updated{}, bare{};
    for (auto _ : state) {
        world.Reset();
        const Clock::time_point t0 = Clock::now();
        world.Frames(false);
        const Clock::time_point t1 = Clock::now();
        world.Reset();
        const Clock::time_point t2 = Clock::now();
        world.Frames(true);
        const Clock::time_point t3 = Clock::now();
        world.Reset();
        const Clock::time_point t4 = Clock::now();
        world.BareSteps();
        const Clock::time_point t5 = Clock::now();
        frames += t1 - t0;
        updated += t3 - t2;
        bare += t5 - t4;
    }
    state.counters["ratio"] = static_cast<double>(frames.count()) / static_cast<double>(bare.count());
    state.counters["update_ratio"] = static_cast<double>(updated.count()) / static_cast<double>(bare.count());
    const double fIterations = static_cast<double>(state.iterations());
    state.counters["ours_us"] = std::chrono::duration<double, std::micro>(frames).count() / fIterations;
    state.counters["raw_us"] = std::chrono::duration<double, std::micro>(bare).count() / fIterations;
    state.counters["units"] = static_cast<double>(world.scene.World().GetUnitCount());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kFrames);
}
BENCHMARK(BM_DemoFrameOverBareStepRatio)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
