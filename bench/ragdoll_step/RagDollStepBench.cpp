// CPhysicWorld::Step with the ragdolls' own step (limb drag) carries the world's bookkeeping
// (no-collision lists, contact surfaces by kind, recounting, recorded states) on top of what the
// rigid-body library does anyway. The "ratio" counter is the time of 100 such steps over 100
// steps of a bare loop that collides each ragdoll's limbs with each other (skipping joined limbs)
// and with the same ground, makes plain contact joints and quick-steps, timed back to back on
// the same 32 ragdolls, dropped afresh before each run.
#include <benchmark/benchmark.h>
#include <kv/testing/FakeClock.h>
#include <ode/ode.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Collision/scene/SceneHirerachyTree.h"
#include "models/terrain/TerrainCell.h"
#include "physics/kinds/RagDollUnit.h"
#include "physics/world/PhysicWorld.h"
#include "tools/kvcontent/formats/TransientUnitWriter.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRagDolls = 32;
constexpr int kSteps = 100;

struct Scene {
    Scene() {
        clock.SetMs(100000);
        world = std::make_unique<CPhysicWorld>();
        world->m_fScale = 0.05f;
        world->m_fPartScale = 0.1f;
        world->m_fPartScale2 = 2.0f;
        (void)world->Init(nullptr, nullptr);
        MakeGround();
        std::string bytes;
        (void)formats::WriteRagDollPhy(bytes);
        for (int i = 0; i < kRagDolls; ++i) {
            auto pRagDoll = std::make_unique<CRagDollUnit>(world.get());
            FILE* pFile = fmemopen(bytes.data(), bytes.size(), "rb");
            const bool bLoaded = pRagDoll->Load(pFile);
            std::fclose(pFile);
            if (!bLoaded || !pRagDoll->Create()) continue;
            (void)pRagDoll->SetupJoints();
            for (auto& pPart : pRagDoll->Parts)
                for (int s = 0; s < pPart->GetShapeCount(); ++s)
                    pPart->AddNearItem(s, CSceneItem::kKindTerrainCell, 0);
            if (world->AddUnit(pRagDoll.get())) (void)pRagDoll.release();
        }
    }
    ~Scene() {
        g_pSceneTree = nullptr;
        world.reset();
        cell.FreeCollision();
    }
    void MakeGround() {
        cell.odeSpace = dSimpleSpaceCreate(nullptr);
        cell.odeGeom = dCreateBox(cell.odeSpace, 200.0, 2.0, 200.0);
        dGeomSetPosition(cell.odeGeom, 0.0, -1.0, 0.0);
        auto pItem = std::make_unique<CSceneItem>();
        pItem->kind = CSceneItem::kKindTerrainCell;
        pItem->owner = &cell;
        tree.m_Items.push_back(std::move(pItem));
        g_pSceneTree = &tree;
    }
    // Every ragdoll woken and dropped at its place of an 8 x 4 grid, tipped so that it falls over.
    void Drop() {
        for (int i = 0; i < world->GetUnitCount(); ++i) {
            CPhysicUnit* pUnit = world->ActivateRagDoll(i);
            if (pUnit == nullptr) continue;
            PhysicPose pose;
            pose.position[0] = -175.0f + 50.0f * static_cast<float>(i % 8);
            pose.position[1] = 10.0f;
            pose.position[2] = -75.0f + 50.0f * static_cast<float>(i / 8);
            pose.rotation[0] = 0.3f;
            pose.rotation[3] = 0.954f;
            pUnit->PlaceAt(pose);
        }
    }
    void OurStep() {
        for (CPhysicUnit* pUnit : world->m_units) (void)pUnit->StepDynamics();
        (void)world->Step();
        clock.AdvanceMs(10);
    }

    static void BareCallback(void*, dGeomID o1, dGeomID o2) {
        dBodyID b1 = dGeomGetBody(o1);
        dBodyID b2 = dGeomGetBody(o2);
        if (b1 != nullptr && b2 != nullptr && dAreConnectedExcluding(b1, b2, dJointTypeContact)) return;
        dContact contacts[20];
        const int n = dCollide(o1, o2, 20, &contacts[0].geom, sizeof(dContact));
        for (int i = 0; i < n; ++i) {
            contacts[i].surface = g_ContactSurface;
            dJointID j = dJointCreateContact(g_odeWorld, g_odeContactGroup, &contacts[i]);
            dJointAttach(j, b1, b2);
        }
    }
    void BareStep() {
        for (CPhysicUnit* pUnit : world->m_units) {
            dSpaceCollide(pUnit->Space, nullptr, &BareCallback);
            for (auto& pPart : pUnit->Parts)
                for (dGeomID geom : pPart->Transforms)
                    dSpaceCollide2(geom, reinterpret_cast<dGeomID>(cell.odeSpace), nullptr, &BareCallback);
        }
        dWorldQuickStep(g_odeWorld, 0.01);
        dJointGroupEmpty(g_odeContactGroup);
        clock.AdvanceMs(10);
    }

    platform::testing::FakeClock clock;
    std::unique_ptr<CPhysicWorld> world;
    TerrainCell cell;
    CSceneHirerachyTree tree;
};

void BM_RagDollStepOverBareLoopRatio(benchmark::State& state) {
    Scene scene;
    Clock::duration ours{}, bare{};
    for (auto _ : state) {
        scene.Drop();
        const Clock::time_point t0 = Clock::now();
        for (int i = 0; i < kSteps; ++i) scene.OurStep();
        const Clock::time_point t1 = Clock::now();
        scene.Drop();
        const Clock::time_point t2 = Clock::now();
        for (int i = 0; i < kSteps; ++i) scene.BareStep();
        const Clock::time_point t3 = Clock::now();
        ours += t1 - t0;
        bare += t3 - t2;
    }
    state.counters["ratio"] = static_cast<double>(ours.count()) / static_cast<double>(bare.count());
    state.counters["ragdolls"] = static_cast<double>(scene.world->CountActiveRagDolls());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kSteps);
}
BENCHMARK(BM_RagDollStepOverBareLoopRatio)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
