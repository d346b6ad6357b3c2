// RayTrace of 10,000 seeded segments and RangeTest in mode 1 over a generated level (2,000 crates
// on a 4 x 4-patch terrain), each against a linear scan that gives every item whose box the query
// meets the same per-item test the tree's visitor gives it. The "ratio" counters are the tree's
// time divided by the scan's: the hierarchy's whole point is to be far below 1.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "Collision/scene/SceneHirerachyTree.h"
#include "models/static/StandardMesh.h"
#include "models/static/StandardMeshObject.h"
#include "models/terrain/Terrain.h"
#include "tools/kvcontent/formats/StaticMeshWriter.h"

#include <cstdio>

namespace {

constexpr int kCrates = 2000;
// Sizes starts and ends when the level is built and bounds the query loops, which index both
// without a check; it is also the item count reported per iteration.
constexpr int kSegments = 10000;
constexpr int kSpheres = 2000;

// A linear congruential generator with a fixed start state, so each run draws the same sequence
// and the timings stay comparable.
struct Rng {
    std::uint64_t nState = 0x5EEDu;
    float Uniform(float lo, float hi) {
        nState = nState * 6364136223846793005ull + 1442695040888963407ull;
        // The shift keeps the top 24 bits, which a float holds exactly, and the division by 2^24
        // brings them into 0 to just under 1. A top part of 8388608 gives 0.5, so Uniform(0, 360)
        // returns 180.
        return lo + (hi - lo) * static_cast<float>(nState >> 40) / 16777216.0f;
    }
};

// The scene is given raw pointers to the terrain's cells and to the crates. It is declared after
// their owners, so it is destroyed before them; keep that order.
struct Level {
    CTerrain terrain;
    CStandardMesh crate;
    std::vector<std::unique_ptr<CStandardMeshObject>> objects;
    CSceneHirerachyTree scene;
    std::vector<CVector3> starts, ends, centres;

    Level() {
        (void)terrain.Create(nullptr, nullptr, 4, 4, 32, 32, 16.0f, 16);
        const std::string bytes = formats::WriteSmf(formats::MakeDemoCrateSmf());
        // The stream reads straight from bytes, which must therefore outlive it. The const_cast is
        // only for the signature, as mode "rb" does not write.
        FILE* pFile = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
        if (pFile) {
            (void)crate.Load(pFile, nullptr, nullptr, 0);
            std::fclose(pFile);
        }
        Rng rng;
        for (int pz = 0; pz < 4; ++pz)
            for (int px = 0; px < 4; ++px)
                for (int cz = 0; cz < terrain.cellsZ; ++cz)
                    for (int cx = 0; cx < terrain.cellsX; ++cx)
                        scene.AddPatch(&terrain, terrain.PatchAt(pz, px)->CellAt(cz, cx));
        for (int i = 0; i < kCrates; ++i) {
            auto p = std::make_unique<CStandardMeshObject>(&crate);
            p->m_Transform.SetRotation(0, rng.Uniform(0, 360), 0);
            p->m_Transform.SetPosition(rng.Uniform(10, 2038), 0, rng.Uniform(10, 2038));
            // The object lives on the heap, so this pointer stays good when the unique_ptr moves
            // into the vector and when the vector grows.
            scene.AddStandardMeshObject(p.get());
            objects.push_back(std::move(p));
        }
        (void)scene.Generate();
        for (int i = 0; i < kSegments; ++i) {
            // Shots across the level a few tens of units long, some reaching the ground.
            const CVector3 s(rng.Uniform(0, 2048), rng.Uniform(2, 30), rng.Uniform(0, 2048));
            starts.push_back(s);
            ends.push_back(s.Add(CVector3(rng.Uniform(-60, 60), rng.Uniform(-20, 5), rng.Uniform(-60, 60))));
        }
        for (int i = 0; i < kSpheres; ++i)
            centres.emplace_back(rng.Uniform(0, 2048), rng.Uniform(0, 20), rng.Uniform(0, 2048));
    }
};

Level& Data() {
    static Level s_level;  // built once; the queries only rewrite its result records
    return s_level;
}

// Returns how many segments hit something, read from the scene's flag after each trace. Ratio
// compares this with the scan's count.
int RunTreeRays(Level& l) {
    int nHits = 0;
    for (int i = 0; i < kSegments; ++i) {
        l.scene.RayTrace(l.starts[static_cast<std::size_t>(i)], l.ends[static_cast<std::size_t>(i)],
                         CSceneHirerachyTree::kRayNearest);
        nHits += l.scene.m_bHit ? 1 : 0;
    }
    return nHits;
}

int RunScanRays(Level& l) {
    int nHits = 0;
    CSceneHirerachyTree& s = l.scene;
    for (int i = 0; i < kSegments; ++i) {
        const CVector3 start = l.starts[static_cast<std::size_t>(i)];
        // The full offset, not a unit vector, so the segment's length is kept: from (100, 10, 100)
        // to (130, 5, 100) it is (30, -5, 0).
        CVector3 dir = l.ends[static_cast<std::size_t>(i)].Subtract(start);
        // OnRayNode is called directly here, so the flag and mode are set by hand. A flag left
        // from the previous segment would count a miss as a hit.
        s.m_bHit = false;
        s.m_nRayMode = CSceneHirerachyTree::kRayNearest;
        for (const auto& pItem : s.m_Items) {
            if (!CSpatialTree::SegmentMeetsBox(*pItem->node, start, dir)) continue;
            CVector3 scratch;
            s.OnRayNode(start, dir, scratch, pItem->node);
        }
        // Read once after all items, so a segment that meets several of them still counts once.
        nHits += s.m_bHit ? 1 : 0;
    }
    return nHits;
}

std::size_t RunTreeRanges(Level& l) {
    std::size_t nTriangles = 0;
    for (const CVector3& c : l.centres) {
        // The radius must equal the one in RunScanRanges, in both its box test and its item test,
        // or the totals differ and Ratio stops.
        l.scene.RangeTest(c, 24.0f, CSceneHirerachyTree::kRangeTriangles);
        nTriangles += l.scene.m_RangeNormals.size();
    }
    return nTriangles;
}

std::size_t RunScanRanges(Level& l) {
    std::size_t nTriangles = 0;
    CSceneHirerachyTree& s = l.scene;
    for (const CVector3& c : l.centres) {
        // Cleared for each sphere, because the size of m_RangeNormals is added to the total below
        // and leftovers would be counted again.
        s.m_RangeResults.clear();
        s.m_RangePoints.clear();
        s.m_RangeNormals.clear();
        s.m_nRangeMode = CSceneHirerachyTree::kRangeTriangles;
        for (const auto& pItem : s.m_Items)
            if (CSpatialTree::SphereMeetsBox(*pItem->node, c, 24.0f)) s.OnRangeNode(c, 24.0f, pItem->node);
        nTriangles += s.m_RangeNormals.size();
    }
    return nTriangles;
}

// Runs both sides in turn on the same level and divides the summed times: 20 ms of tree against
// 400 ms of scan gives 0.05. The callables must return comparable totals.
template <class Tree, class Scan>
void Ratio(benchmark::State& state, Tree tree, Scan scan) {
    using Clock = std::chrono::steady_clock;
    Clock::duration tTree{}, tScan{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const auto nTree = tree(Data());
        const auto t1 = Clock::now();
        const auto nScan = scan(Data());
        const auto t2 = Clock::now();
        // Only totals are compared, not the individual hits. The break comes before the times are
        // added, so a mismatched iteration adds nothing to the ratio.
        if (nTree != nScan) {
            state.SkipWithError("tree and scan disagree");
            break;
        }
        tTree += t1 - t0;
        tScan += t2 - t1;
    }
    // Stays zero if the first iteration disagrees, and then no ratio is reported.
    if (tScan.count() > 0)
        state.counters["ratio"] = static_cast<double>(tTree.count()) / static_cast<double>(tScan.count());
}

void BM_RayTrace(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(RunTreeRays(Data()));
    // Turns the time into segments per second: 10 iterations count as 100,000 items.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kSegments);
}
BENCHMARK(BM_RayTrace)->Unit(benchmark::kMillisecond);

void BM_RayTraceOverScanRatio(benchmark::State& state) {
    Ratio(state, RunTreeRays, RunScanRays);
}
BENCHMARK(BM_RayTraceOverScanRatio)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_RangeTest(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(RunTreeRanges(Data()));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kSpheres);
}
BENCHMARK(BM_RangeTest)->Unit(benchmark::kMillisecond);

void BM_RangeTestOverScanRatio(benchmark::State& state) {
    Ratio(state, RunTreeRanges, RunScanRanges);
}
// The fixed count replaces the library's own choice; each iteration is one full tree pass and one
// full scan of the 2,000 spheres.
BENCHMARK(BM_RangeTestOverScanRatio)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
