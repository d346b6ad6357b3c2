// CPhysicWorld::Step carries the world's own bookkeeping (contact records from both sides, the
// surface rules, gathering, recounting, recorded states) on top of what the rigid-body library
// does anyway. The "ratio" counter is the time of 100 world steps over 100 steps of a bare loop
// that collides the same geoms with the same ground cells and car pairs, makes plain contact
// joints and quick-steps, timed back to back on the same 20 cars.
#include <benchmark/benchmark.h>
#include <ode/ode.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Collision/scene/tests/SceneTestLevel.h"
#include "physics/records/BuoyancySet.h"
#include "physics/records/MountLists.h"
#include "physics/unit/PhysicUnit.h"
#include "physics/unit/tests/PlainUnit.h"
#include "physics/world/PhysicWorld.h"
#include "tools/kvcontent/formats/AirfoilWriter.h"
#include "tools/kvcontent/formats/PhysicsFileWriter.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kCars = 20;
constexpr int kSteps = 100;

struct Scene {
    // With bMounts every car also carries a buoyancy sphere, a wing, a node animator and a thruster
    // bound to its body (no device, so no info model: bound here by hand), the thruster keeping
    // the car rolling so the wing looks its coefficients up every step, and the world has water
    // (below the ground, so the spheres measure but never lift).
    explicit Scene(bool bMounts = false) {
        world = std::make_unique<CPhysicWorld>();
        world->m_fScale = 0.05f;
        world->m_fPartScale = 0.1f;
        world->m_fPartScale2 = 2.0f;
        (void)world->Init(nullptr, nullptr);
        MakeGround();
        std::string bytes;
        (void)formats::WriteDemoCarPhy(bytes);
        if (bMounts) {
            formats::PhyInfoRecord info = formats::DemoCarInfo();
            formats::AddDemoMountRecords(info);
            std::vector<std::uint8_t> out;
            formats::AppendPhyPartSet(out, formats::DemoCarPartSet());
            formats::AppendPhyInfo(out, info);
            bytes.assign(out.begin(), out.end());
            // The table the map would read from its Data folder.
            world->m_airfoil.clear();
            for (const auto& row : formats::DemoAirfoilRows())
                world->m_airfoil.emplace_back(row[0], row[1], row[2]);
            world->m_bHasWater = 1;
            world->m_waterPlane = CPlane(0.0f, 1.0f, 0.0f, 10.0f);
        }
        for (int i = 0; i < kCars; ++i) {
            auto pCar = std::make_unique<unit_test::CTestUnit>(world.get(), kUnitCar);
            FILE* pFile = fmemopen(bytes.data(), bytes.size(), "rb");
            const bool bLoaded = pCar->Load(pFile);
            std::fclose(pFile);
            if (!bLoaded || !pCar->Create()) continue;
            (void)pCar->SetupJoints();
            if (bMounts) BindMounts(*pCar);
            PhysicPose pose;
            pose.position[0] = 60.0f + 30.0f * static_cast<float>(i % 5);
            pose.position[1] = 5.0f;
            pose.position[2] = 60.0f + 30.0f * static_cast<float>(i / 5);
            pCar->PlaceAt(pose);
            pCar->EnableBodies(true);
            for (auto& pPart : pCar->Parts)
                for (int s = 0; s < pPart->GetShapeCount(); ++s)
                    for (std::size_t k = 0; k < tree.m_Items.size(); ++k)
                        pPart->AddNearItem(s, 2, static_cast<int>(k));
            if (world->AddUnit(pCar.get())) (void)pCar.release();
        }
    }
    ~Scene() {
        g_pSceneTree = nullptr;
        for (CPhysicUnit* pUnit : world->m_units) delete pUnit;
        world->m_units.clear();
        terrain.Release();
        world.reset();
    }
    static void BindMounts(CPhysicUnit& unit) {
        dBodyID body = unit.Parts[0]->Body;
        // The body's local y is the car's forward axis: the wing's surface faces up (local x),
        // the thruster pushes along +y.
        const float wing[16] = {0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1};
        const float thruster[16] = {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        const float sphere[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.02f, 0, 0, 1};
        unit.Info->m_pActuatorList->Get(0)->Bind(body, wing);
        unit.Info->m_pEngineList->Get(0)->Bind(body, thruster);
        unit.Info->m_pEngineList->Get(0)->m_bUnderwaterOnly = 0;
        unit.Info->m_pEngineList->Get(0)->m_value = 0.02f;
        unit.Info->m_pFloaterList->Get(0)->Bind(body, sphere);
    }
    void MakeGround() {
        formats::TerrainGridDesc grid{1, 1, 32, 32, 16.0f};
        (void)terrain.Create(nullptr, nullptr, 1, 1, 32, 32, 16.0f, 16);
        const std::string heights = formats::WriteHeightFile(grid, [](float, float) { return 0.0f; });
        (void)terrain.ReadHeightBytes(reinterpret_cast<const unsigned char*>(heights.data()), heights.size(),
                                      "h.raw");
        terrain.CreateCollisionGeoms(0.05f);
        scene_test::AddAllCells(tree, terrain);
        g_pSceneTree = &tree;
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

void BM_WorldStepOverBareLoopRatio(benchmark::State& state) {
    Scene scene;
    Clock::duration ours{}, bare{};
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        for (int i = 0; i < kSteps; ++i) (void)scene.world->Step();
        const Clock::time_point t1 = Clock::now();
        for (int i = 0; i < kSteps; ++i) scene.BareStep();
        const Clock::time_point t2 = Clock::now();
        ours += t1 - t0;
        bare += t2 - t1;
    }
    state.counters["ratio"] = static_cast<double>(ours.count()) / static_cast<double>(bare.count());
    state.counters["cars"] = static_cast<double>(scene.world->GetUnitCount());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kSteps);
}
BENCHMARK(BM_WorldStepOverBareLoopRatio)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same with the mount records: every step each car's base step (sphere, thruster, wing with
// its airfoil look-up) before the world's step, against the same bare loop.
void BM_WorldStepWithMountsOverBareLoopRatio(benchmark::State& state) {
    Scene scene(true);
    Clock::duration ours{}, bare{};
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        for (int i = 0; i < kSteps; ++i) {
            for (CPhysicUnit* pUnit : scene.world->m_units) (void)pUnit->StepDynamics();
            (void)scene.world->Step();
        }
        const Clock::time_point t1 = Clock::now();
        for (int i = 0; i < kSteps; ++i) scene.BareStep();
        const Clock::time_point t2 = Clock::now();
        ours += t1 - t0;
        bare += t2 - t1;
    }
    state.counters["ratio"] = static_cast<double>(ours.count()) / static_cast<double>(bare.count());
    state.counters["cars"] = static_cast<double>(scene.world->GetUnitCount());
    float fLift = 0.0f;
    for (CPhysicUnit* pUnit : scene.world->m_units)
        fLift += std::fabs(pUnit->Info->m_pActuatorList->Get(0)->m_lift.y);
    state.counters["wing_lift"] = fLift;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kSteps);
}
BENCHMARK(BM_WorldStepWithMountsOverBareLoopRatio)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
