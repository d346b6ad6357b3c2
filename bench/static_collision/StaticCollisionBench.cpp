// Hull building runs per placed object while a map loads; this measures what it adds on top of
// the rigid-body library's own triangle-mesh build. The "ratio" counter is CreateCollision time
// over the bare build of the same vertex and index arrays, timed back to back.
#include <benchmark/benchmark.h>
#include <ode/ode.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "models/anim/tests/RecordStream.h"
#include "models/static/StaticObject.h"
#include "models/static/tests/StaticTestSupport.h"

namespace {

constexpr int kCrates = 1000;
using Clock = std::chrono::steady_clock;

// Keeps the library initialised for as long as the crates are in use. Placed objects hold a plain
// pointer to the mesh here, so they must be destroyed before this object.
struct Crates {
    Crates() {
        dInitODE2(0);
        formats::StaticTailDesc tail;
        // The mesh is built in memory: a tail with one hull is written to bytes and read back
        // through the loader, so no file is needed.
        tail.name = "crate";
        tail.hulls = {static_test::BoxHull(4)};
        std::vector<std::uint8_t> bytes;
        formats::AppendStaticTail(bytes, tail);
        anim_test::CRecordStream file(bytes);
        (void)mesh.LoadCommon(file.File(), 0);
    }
    ~Crates() { dCloseODE(); }

    // Placed crates, each turned and moved differently.
    std::vector<std::unique_ptr<CStaticObject>> Place() {
        std::vector<std::unique_ptr<CStaticObject>> objects;
        for (int i = 0; i < kCrates; ++i) {
            auto p = std::make_unique<CStaticObject>(&mesh);
            p->m_Transform.SetRotation(0, static_cast<float>(i % 360), 0);
            // Rows of 40 crates, 20 apart: crate 41 lands at x 20, z 20, and 1000 crates fill 25
            // rows.
            p->m_Transform.SetPosition(static_cast<float>(i % 40) * 20, 0, static_cast<float>(i / 40) * 20);
            objects.push_back(std::move(p));
        }
        return objects;
    }

    static_test::CRecordingMesh mesh;
};

// Placing happens before the clock starts, so only the hull building is counted.
Clock::duration TimeCreateCollision(std::vector<std::unique_ptr<CStaticObject>>& objects) {
    const Clock::time_point t0 = Clock::now();
    for (auto& p : objects) p->CreateCollision(0.5f);
    return Clock::now() - t0;
}

// The bare library on the arrays CreateCollision made.
Clock::duration TimeBareBuild(const std::vector<std::unique_ptr<CStaticObject>>& objects) {
    std::vector<dTriMeshDataID> data;
    std::vector<dGeomID> geoms;
    std::vector<dSpaceID> spaces;
    // Reserving up front keeps vector growth out of the timed loop.
    data.reserve(objects.size());
    geoms.reserve(objects.size());
    spaces.reserve(objects.size());
    const Clock::time_point t0 = Clock::now();
    for (const auto& p : objects) {
        dTriMeshDataID d = dGeomTriMeshDataCreate();
        // The point count is passed as the index count too, because there is one index per point:
        // 12 triangles would give 36 of each. The library keeps pointers to these arrays rather
        // than copies, so the objects must outlive the mesh data.
        dGeomTriMeshDataBuildSimple(d, p->m_pOdeVertices.get(), p->m_nOdePointCount, p->m_pOdeIndices.get(),
                                    p->m_nOdePointCount);
        dSpaceID s = dSimpleSpaceCreate(nullptr);
        geoms.push_back(dCreateTriMesh(s, d, nullptr, nullptr, nullptr));
        data.push_back(d);
        spaces.push_back(s);
    }
    const Clock::duration elapsed = Clock::now() - t0;
    // Teardown follows the clock reading and is not counted. The geom goes first, as it refers to
    // the mesh data and destroying it also takes it out of its space.
    for (std::size_t i = 0; i < geoms.size(); ++i) {
        dGeomDestroy(geoms[i]);
        dGeomTriMeshDataDestroy(data[i]);
        dSpaceDestroy(spaces[i]);
    }
    return elapsed;
}

void BM_CreateCollisionOverBareBuildRatio(benchmark::State& state) {
    Crates crates;
    Clock::duration ours{}, bare{};
    for (auto _ : state) {
        // Fresh objects in every iteration, so CreateCollision always starts from crates without a
        // hull.
        std::vector<std::unique_ptr<CStaticObject>> objects = crates.Place();
        ours += TimeCreateCollision(objects);
        // Must follow TimeCreateCollision, which fills the arrays read here.
        bare += TimeBareBuild(objects);
        benchmark::DoNotOptimize(objects.back()->m_OdeGeom);
    }
    state.counters["ratio"] = static_cast<double>(ours.count()) / static_cast<double>(bare.count());
    // The item rate is based on the whole loop, including placing and teardown; only the ratio
    // isolates the builds.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kCrates);
}
BENCHMARK(BM_CreateCollisionOverBareBuildRatio)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
