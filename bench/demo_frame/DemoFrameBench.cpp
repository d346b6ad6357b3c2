// The physics frame of the demo map against the rigid-body library stepping the same bodies and
// joints. The map is loaded as the client loads it ("/map Montana" on the console, the loader
// collected on the main thread), so the world holds every unit the map places (its spawns, each
// vehicle's explosion unit, the pooled rag dolls and fragments parked below the map) over the
// map's terrain cells and placed objects. The map's spawned units are woken where the loader placed
// them; the pooled ones stay parked and asleep, as the loader leaves them. Every run of either side
// starts from that same state of every body.
// - ours: 100 frames of Physic::Framemove, one fixed step of 0.01 s each (the kinds' laws, the near
//   lists from the scene tree, the world's contacts and quick step, the soldier probe, the render
//   poses).
// - raw: the same bodies, shapes and joints rebuilt in a world of the library's own from the same
//   start (CBareOdeMirror), stepped 100 times: every awake unit's shapes against the level's static
//   spaces whose boxes meet theirs and the unit pairs whose boxes meet, plain contact joints with
//   the world's contact surface, and the quick step with the world's settings.
// "ratio" is ours over raw; "ours_us" and "raw_us" are each side's microseconds per 100 frames;
// "units", "bodies", "joints" and "geoms" tell what was stepped; "end_gap" is how far apart (in the
// library's units, a twentieth of the game's) the first spawned unit's body ends on the two sides.
#include <benchmark/benchmark.h>
#include <ode/ode.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Collision/scene/SceneHirerachyTree.h"
#include "bench/demo_frame/BareOdeMirror.h"
#include "bench/demo_frame/DemoMapClient.h"
#include "engine/services/GameGlobals.h"
#include "models/static/StaticObject.h"
#include "models/terrain/TerrainCell.h"
#include "physics/glue/Framemove.h"
#include "physics/glue/Tables.h"
#include "physics/unit/PhysicUnit.h"
#include "physics/world/PhysicWorld.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFrames = 100;
constexpr float kStep = 0.01f;

// The units the pools hold, parked until a soldier falls or a vehicle breaks up.
bool IsPooled(const CPhysicUnit& unit) {
    const std::string name = unit.UnitName;
    return name == "RagDoll" || name == "FragmentUnit" || name == "ExplosionUnit";
}

// The level's collision spaces: the terrain cells' and the placed objects'.
std::vector<dSpaceID> StaticSpaces() {
    std::vector<dSpaceID> spaces;
    for (const auto& pItem : g_pSceneTree->m_Items) {
        dSpaceID space = nullptr;
        if (pItem->owner == nullptr) continue;
        if (pItem->kind == CSceneItem::kKindTerrainCell)
            space = static_cast<TerrainCell*>(pItem->owner)->odeSpace;
        else if (pItem->kind == CSceneItem::kKindStandardMesh || pItem->kind == CSceneItem::kKindTreeMesh)
            space = static_cast<CStaticObject*>(pItem->owner)->m_OdeSpace;
        if (space != nullptr) spaces.push_back(space);
    }
    return spaces;
}

// Every body's pose, speeds and enabled state, taken once and put back before each run, so that
// both sides start from the very same world (a unit's own return to its spawn moves its body part
// only).
class CWorldStart {
public:
    void Take() {
        m_bodies.clear();
        for (CPhysicUnit* pUnit : g_pPhysicWorld->m_units)
            for (auto& pPart : pUnit->Parts) {
                if (pPart->Body == nullptr) continue;
                Body b;
                b.body = pPart->Body;
                std::copy(dBodyGetPosition(b.body), dBodyGetPosition(b.body) + 3, b.position);
                std::copy(dBodyGetQuaternion(b.body), dBodyGetQuaternion(b.body) + 4, b.rotation);
                std::copy(dBodyGetLinearVel(b.body), dBodyGetLinearVel(b.body) + 3, b.linear);
                std::copy(dBodyGetAngularVel(b.body), dBodyGetAngularVel(b.body) + 3, b.angular);
                b.bEnabled = dBodyIsEnabled(b.body) != 0;
                m_bodies.push_back(b);
            }
    }
    // The bodies as taken, the units' counts of awake bodies and contacts renewed, and the frame
    // clock at the step.
    void Restore(CGameApp& app) const {
        for (const Body& b : m_bodies) {
            dBodySetPosition(b.body, b.position[0], b.position[1], b.position[2]);
            dBodySetQuaternion(b.body, b.rotation);
            dBodySetLinearVel(b.body, b.linear[0], b.linear[1], b.linear[2]);
            dBodySetAngularVel(b.body, b.angular[0], b.angular[1], b.angular[2]);
            if (b.bEnabled)
                dBodyEnable(b.body);
            else
                dBodyDisable(b.body);
        }
        for (CPhysicUnit* pUnit : g_pPhysicWorld->m_units) {
            pUnit->ClearContacts();
            pUnit->CountEnabledBodies();
        }
        g_fPhysicTimeAccumulator = 0.0f;
        app.m_fElapsedTime = kStep;
        g_fFrameTime = kStep;
    }

private:
    struct Body {
        dBodyID body = nullptr;
        dReal position[3] = {};
        dQuaternion rotation = {};
        dReal linear[3] = {};
        dReal angular[3] = {};
        bool bEnabled = false;
    };
    std::vector<Body> m_bodies;
};

void BM_DemoMapPhysicsFrameOverBareOdeRatio(benchmark::State& state) {
    bench_demo::DemoMapClient client;
    if (!client.Open()) {
        state.SkipWithError("the demo map could not be loaded");
        return;
    }
    const std::vector<dSpaceID> statics = StaticSpaces();
    int nSpawned = 0;
    for (CPhysicUnit* pUnit : g_pPhysicWorld->m_units)
        if (!IsPooled(*pUnit)) ++nSpawned;
    if (nSpawned == 0 || statics.empty()) {
        state.SkipWithError("the demo map placed no unit or no level collision");
        return;
    }
    // The first spawned unit's body: where it ends on each side tells whether both did the same.
    dBodyID watched = nullptr;
    for (CPhysicUnit* pUnit : g_pPhysicWorld->m_units)
        if (!IsPooled(*pUnit) && pUnit->GetBodyPart() != nullptr) {
            watched = pUnit->GetBodyPart()->Body;
            break;
        }
    // The start: the map's spawned units awake where the loader placed them.
    for (CPhysicUnit* pUnit : g_pPhysicWorld->m_units)
        if (!IsPooled(*pUnit)) pUnit->EnableBodies(true);
    CWorldStart start;
    start.Take();
    double fGap = 0.0;
    dVector3 rawEnd = {0, 0, 0};
    Clock::duration ours{}, raw{};
    int nBodies = 0, nJoints = 0, nGeoms = 0;
    for (auto _ : state) {
        start.Restore(client.App());
        {
            bench_demo::CBareOdeMirror mirror(*g_pPhysicWorld, statics);
            nBodies = mirror.BodyCount();
            nJoints = mirror.JointCount();
            nGeoms = mirror.GeomCount();
            const Clock::time_point t0 = Clock::now();
            for (int i = 0; i < kFrames; ++i) mirror.Step(kStep);
            raw += Clock::now() - t0;
            if (const dReal* p = mirror.PositionOf(watched)) std::copy(p, p + 3, rawEnd);
        }
        start.Restore(client.App());
        const Clock::time_point t1 = Clock::now();
        for (int i = 0; i < kFrames; ++i) {
            client.App().m_fElapsedTime = kStep;
            g_fFrameTime = kStep;
            benchmark::DoNotOptimize(Physic::Framemove());
        }
        ours += Clock::now() - t1;
        if (watched != nullptr) {
            const dReal* p = dBodyGetPosition(watched);
            fGap =
                std::sqrt((p[0] - rawEnd[0]) * (p[0] - rawEnd[0]) + (p[1] - rawEnd[1]) * (p[1] - rawEnd[1]) +
                          (p[2] - rawEnd[2]) * (p[2] - rawEnd[2]));
        }
    }
    const double fIterations = static_cast<double>(state.iterations());
    state.counters["ratio"] = static_cast<double>(ours.count()) / static_cast<double>(raw.count());
    state.counters["ours_us"] = std::chrono::duration<double, std::micro>(ours).count() / fIterations;
    state.counters["raw_us"] = std::chrono::duration<double, std::micro>(raw).count() / fIterations;
    state.counters["units"] = static_cast<double>(g_pPhysicWorld->GetUnitCount());
    state.counters["spawned"] = nSpawned;
    state.counters["bodies"] = nBodies;
    state.counters["joints"] = nJoints;
    state.counters["geoms"] = nGeoms;
    state.counters["end_gap"] = fGap;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kFrames);
}
BENCHMARK(BM_DemoMapPhysicsFrameOverBareOdeRatio)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
