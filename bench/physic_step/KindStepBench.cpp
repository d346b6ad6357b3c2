// The unit kinds' per-step laws on top of the world step: one demo unit of each kind built
// here (car, motorcycle, tank, fixed gun, helicopter, aeroplane, boat) in a world holding the demo
// airfoil table, driven with W and A, each frame the
// kinds' control, update and step work and then the world step. The "ratio" counter is the time of 100 such
// frames over 100 steps of a bare loop that collides the same geoms with the same ground cells
// and unit pairs, makes plain contact joints and quick-steps.
#include <benchmark/benchmark.h>
#include <ode/ode.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/physic_step/BareStepLoop.h"
#include "Collision/scene/tests/SceneTestLevel.h"
#include "physics/kinds/AirplaneUnit.h"
#include "physics/kinds/BoatUnit.h"
#include "physics/kinds/CarUnit.h"
#include "physics/kinds/FixedUnit.h"
#include "physics/kinds/HelicopterUnit.h"
#include "physics/kinds/MotorcycleUnit.h"
#include "physics/kinds/TankUnit.h"
#include "physics/records/AirfoilRows.h"
#include "physics/world/PhysicWorld.h"
#include "tools/kvcontent/formats/AirfoilWriter.h"
#include "tools/kvcontent/formats/DemoAirWaterUnits.h"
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
        // The demo installation's airfoil table, through the world's own row reader, so the
        // aeroplane's and the boat's surfaces meet the air as they do in the game.
        std::string airfoil;
        if (formats::WriteDemoAirfoilTable(airfoil)) {
            FILE* pTable = fmemopen(airfoil.data(), airfoil.size(), "r");
            if (pTable != nullptr) {
                world->m_airfoil.clear();
                (void)ReadAirfoilRows(pTable, CPhysicWorld::kAirfoilFileName, world->m_airfoil);
                std::fclose(pTable);
            }
        }
        world->m_fFrameTime = 0.01f;
        bench_step::MakeFlatGround(terrain, tree);
        Add(std::make_unique<CCarUnit>(world.get()), Bytes(formats::DemoCarPartSet(), formats::DemoCarInfo()),
            100);
        Add(std::make_unique<CMotorcycleUnit>(world.get()),
            Bytes(formats::DemoBikePartSet(), formats::DemoBikeInfo()), 200);
        Add(std::make_unique<CTankUnit>(world.get()),
            Bytes(formats::DemoTankPartSet(), formats::DemoTankInfo()), 300);
        Add(std::make_unique<CFixedUnit>(world.get()),
            Bytes(formats::DemoGunPartSet(), formats::DemoGunInfo()), 400);
        Add(std::make_unique<CHelicopterUnit>(world.get()),
            Bytes(formats::DemoHeliPartSet(), formats::DemoHeliInfo()), 100, 350);
        Add(std::make_unique<CAirplaneUnit>(world.get()),
            Bytes(formats::DemoPlanePartSet(), formats::DemoPlaneInfo()), 250, 350);
        Add(std::make_unique<CBoatUnit>(world.get()),
            Bytes(formats::DemoBoatPartSet(), formats::DemoBoatInfo()), 400, 350);
    }
    ~KindScene() {
        g_pSceneTree = nullptr;
        for (CPhysicUnit* pUnit : world->m_units) delete pUnit;
        world->m_units.clear();
        terrain.Release();
        world.reset();
    }
    void Add(std::unique_ptr<CPhysicUnit> pUnit, std::string bytes, float x, float z = 100.0f) {
        FILE* pFile = fmemopen(bytes.data(), bytes.size(), "rb");
        const bool bLoaded = pUnit->Load(pFile);
        std::fclose(pFile);
        if (!bLoaded || !pUnit->Create()) return;
        (void)pUnit->SetupJoints();
        PhysicPose pose;
        pose.position[0] = x;
        pose.position[1] = 1.0f;
        pose.position[2] = z;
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
    void BareStep() { bench_step::BareStep(*world, tree); }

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
    state.counters["airfoil_rows"] = static_cast<double>(scene.world->m_airfoil.size());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kSteps);
}
BENCHMARK(BM_KindFramesOverBareLoopRatio)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
