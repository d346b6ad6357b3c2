// The unit kinds' per-step laws on top of the world step: one demo unit of each kind built
// here (car, motorcycle, tank, fixed gun), driven with W and A, each frame the kinds' control,
// update and step work and then the world step. The "ratio" counter is the time of 100 such
// frames over 100 steps of a bare loop that collides the same geoms with the same ground cells
// and unit pairs, makes plain contact joints and quick-steps.
#include <benchmark/benchmark.h>
#include <ode/ode.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Collision/scene/tests/SceneTestLevel.h"
#include "physics/kinds/CarUnit.h"
#include "physics/kinds/FixedUnit.h"
#include "physics/kinds/MotorcycleUnit.h"
#include "physics/kinds/TankUnit.h"
#include "physics/world/PhysicWorld.h"
#include "tools/kvcontent/formats/GroundUnitsWriter.h"
#include "tools/kvcontent/formats/PhysicsFileWriter.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kSteps = 100;

std::string Bytes(const formats::PhyPartSetRecord& set, const formats::PhyInfoRecord& info) {
    std::vector<std::uint8_t> out;
    formats::AppendPhyPartSet(out, set);
    formats::AppendPhyInfo(out, info);
    return std::string(out.begin(), out.end());
}

struct KindScene {
    KindScene() {
        world = std::make_unique<CPhysicWorld>();
        world->m_fScale = 0.05f;
        world->m_fPartScale = 0.1f;
        world->m_fPartScale2 = 2.0f;
        (void)world->Init(nullptr, nullptr);
        world->m_fFrameTime = 0.01f;
        formats::TerrainGridDesc grid{1, 1, 32, 32, 16.0f};
        (void)terrain.Create(nullptr, nullptr, 1, 1, 32, 32, 16.0f, 16);
        const std::string heights = formats::WriteHeightFile(grid, [](float, float) { return 0.0f; });
        (void)terrain.ReadHeightBytes(reinterpret_cast<const unsigned char*>(heights.data()), heights.size(),
                                      "h.raw");
        terrain.CreateCollisionGeoms(0.05f);
        scene_test::AddAllCells(tree, terrain);
        g_pSceneTree = &tree;
        Add(std::make_unique<CCarUnit>(world.get()), Bytes(formats::DemoCarPartSet(), formats::DemoCarInfo()),
            100);
        Add(std::make_unique<CMotorcycleUnit>(world.get()),
            Bytes(formats::DemoBikePartSet(), formats::DemoBikeInfo()), 200);
        Add(std::make_unique<CTankUnit>(world.get()),
            Bytes(formats::DemoTankPartSet(), formats::DemoTankInfo()), 300);
        Add(std::make_unique<CFixedUnit>(world.get()),
            Bytes(formats::DemoGunPartSet(), formats::DemoGunInfo()), 400);
    }
    ~KindScene() {
        g_pSceneTree = nullptr;
        for (CPhysicUnit* pUnit : world->m_units) delete pUnit;
        world->m_units.clear();
        terrain.Release();
        world.reset();
    }
    void Add(std::unique_ptr<CPhysicUnit> pUnit, std::string bytes, float x) {
        FILE* pFile = fmemopen(bytes.data(), bytes.size(), "rb");
        const bool bLoaded = pUnit->Load(pFile);
        std::fclose(pFile);
        if (!bLoaded || !pUnit->Create()) return;
        (void)pUnit->SetupJoints();
        PhysicPose pose;
        pose.position[0] = x;
        pose.position[1] = 1.0f;
        pose.position[2] = 100.0f;
        pose.remember = true;
        pUnit->PlaceAt(pose);
        (void)pUnit->SetLocalSeat(0);
        pUnit->EnableBodies(true);
        pUnit->CountEnabledBodies();
        for (auto& pPart : pUnit->Parts)
            for (int s = 0; s < pPart->GetShapeCount(); ++s)
                for (std::size_t k = 0; k < tree.m_Items.size(); ++k)
                    pPart->AddNearItem(s, 2, static_cast<int>(k));
        if (world->AddUnit(pUnit.get())) (void)pUnit.release();
    }
    void Frame() {
        UnitControlInput input;
        input.forward = 1;
        input.left = 1;
        for (CPhysicUnit* pUnit : world->m_units) {
            (void)pUnit->ApplyControl(input);
            (void)pUnit->Update();
            (void)pUnit->StepDynamics();
        }
        (void)world->Step();
    }
    static void BareCallback(void*, dGeomID o1, dGeomID o2) {
        dContact contacts[20];
        const int n = dCollide(o1, o2, 20, &contacts[0].geom, sizeof(dContact));
        for (int i = 0; i < n; ++i) {
            contacts[i].surface = g_ContactSurface;
            dJointID j = dJointCreateContact(g_odeWorld, g_odeContactGroup, &contacts[i]);
            dJointAttach(j, dGeomGetBody(o1), dGeomGetBody(o2));
        }
    }
    void BareStep() {
        for (std::size_t u = 0; u < world->m_units.size(); ++u) {
            CPhysicUnit* pUnit = world->m_units[u];
            for (auto& pPart : pUnit->Parts)
                for (dGeomID geom : pPart->Transforms)
                    for (const auto& pItem : tree.m_Items) {
                        dSpaceID space = static_cast<TerrainCell*>(pItem->owner)->odeSpace;
                        if (space != nullptr)
                            dSpaceCollide2(geom, reinterpret_cast<dGeomID>(space), nullptr, &BareCallback);
                    }
            for (std::size_t v = u + 1; v < world->m_units.size(); ++v)
                dSpaceCollide2(reinterpret_cast<dGeomID>(world->m_units[v]->Space),
                               reinterpret_cast<dGeomID>(pUnit->Space), nullptr, &BareCallback);
        }
        dWorldQuickStep(g_odeWorld, 0.01);
        dJointGroupEmpty(g_odeContactGroup);
    }

    std::unique_ptr<CPhysicWorld> world;
    CTerrain terrain;
    CSceneHirerachyTree tree;
};

void BM_KindFramesOverBareLoopRatio(benchmark::State& state) {
    KindScene scene;
    Clock::duration ours{}, bare{};
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        for (int i = 0; i < kSteps; ++i) scene.Frame();
        const Clock::time_point t1 = Clock::now();
        for (int i = 0; i < kSteps; ++i) scene.BareStep();
        const Clock::time_point t2 = Clock::now();
        ours += t1 - t0;
        bare += t2 - t1;
    }
    state.counters["ratio"] = static_cast<double>(ours.count()) / static_cast<double>(bare.count());
    state.counters["units"] = static_cast<double>(scene.world->GetUnitCount());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kSteps);
}
BENCHMARK(BM_KindFramesOverBareLoopRatio)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
