// CRain::Update of 800 live sheets over the demo map's scene tree (its terrain from the content
// writer's heights, the demo crate in the middle), each frame from the same seeded state, against
// 800 bare RayTrace calls of the segments that frame's moves tested. The "ratio" counter is the
// update's time over the bare segment tests' time: what the spawning, the splashes and the two
// vertex arrays cost on top of the segment tests they cannot avoid.
#include <kv/crt/Rand.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "Collision/scene/SceneHirerachyTree.h"
#include "models/static/StandardMesh.h"
#include "models/static/StandardMeshObject.h"
#include "models/terrain/Terrain.h"
#include "render/water/Rain.h"
#include "tools/kvcontent/ContentRows.h"
#include "tools/kvcontent/formats/StaticMeshWriter.h"
#include "tools/kvcontent/formats/TerrainWriter.h"

namespace {

constexpr int kRainBenchDrops = 800;
constexpr float kRainBenchFrame = 1.0f / 60.0f;
const CVector3 kRainBenchEye(512.0f, 60.0f, 512.0f);
const CVector3 kRainBenchView(0.0f, 0.0f, 1.0f);

struct RainBenchLevel {
    CTerrain terrain;
    CStandardMesh crate;
    CStandardMeshObject crateObject{&crate};
    CSceneHirerachyTree scene;
    CRain rain{kRainBenchDrops, 400.0f};
    std::vector<RainDrop> start;
    std::vector<CVector3> from, to;
    bool bReady = false;

    RainBenchLevel() {
        const int nQuads = kvcontent::kDemoMapQuads;
        const formats::TerrainGridDesc grid{1, 1, nQuads, nQuads, kvcontent::kDemoMapQuadSize};
        const std::string heights = formats::WriteHeightFile(grid, &kvcontent::DemoMapHeight);
        if (!terrain.Create(nullptr, nullptr, 1, 1, nQuads, nQuads, kvcontent::kDemoMapQuadSize, 16) ||
            !terrain.ReadHeightBytes(reinterpret_cast<const unsigned char*>(heights.data()), heights.size(), "bench"))
            return;
        const std::string bytes = formats::WriteSmf(formats::MakeDemoCrateSmf());
        FILE* pFile = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
        if (pFile == nullptr) return;
        const int nLoaded = crate.Load(pFile, nullptr, nullptr, 0);
        std::fclose(pFile);
        if (nLoaded != 1) return;
        crateObject.m_Transform.SetPosition(512.0f, 0.0f, 512.0f);
        for (auto& pPatch : terrain.patches)
            for (int i = 0; i < terrain.cellsX * terrain.cellsZ; ++i) scene.AddPatch(&terrain, &pPatch->cells[i]);
        scene.AddStandardMeshObject(&crateObject);
        (void)scene.Generate();
        g_pSceneTree = &scene;
        // Every sheet alive at a steady state: spawned over one sheet life, then kept.
        kv_srand(113);
        for (int f = 0; f < 60; ++f) rain.Update(kRainBenchFrame, kRainBenchEye, kRainBenchView);
        for (int i = 0; i < kRainBenchDrops; ++i) {
            RainDrop& d = rain.Drop(i);
            if (!(d.fLife > 0.0f)) rain.SpawnDrop(i, kRainBenchEye, 0.0f);
            start.push_back(rain.Drop(i));
            // The segment this frame's move tests: from the position by the velocity over the frame.
            from.push_back(rain.Drop(i).vPosition);
            to.push_back(rain.Drop(i).vPosition.Add(rain.Drop(i).vVelocity.Scale(kRainBenchFrame)));
        }
        bReady = true;
    }
    ~RainBenchLevel() { g_pSceneTree = nullptr; }

    void Restore() {
        for (int i = 0; i < kRainBenchDrops; ++i) rain.Drop(i) = start[static_cast<std::size_t>(i)];
        rain.m_fSpawnTimer = 0.0f;
        kv_srand(113);
    }
    int BareRays() {
        int nHits = 0;
        for (std::size_t i = 0; i < from.size(); ++i) {
            scene.RayTrace(from[i], to[i], CSceneHirerachyTree::kRayTriangle);
            nHits += scene.m_bHit ? 1 : 0;
        }
        return nHits;
    }
};

void BM_RainUpdateOverBareRaysRatio(benchmark::State& state) {
    RainBenchLevel level;
    if (!level.bReady) {
        state.SkipWithError("the demo ground and crate could not be made");
        return;
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration tUpdate{}, tRays{};
    for (auto _ : state) {
        level.Restore();
        const auto t0 = Clock::now();
        level.rain.Update(kRainBenchFrame, kRainBenchEye, kRainBenchView);
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(level.BareRays());
        const auto t2 = Clock::now();
        tUpdate += t1 - t0;
        tRays += t2 - t1;
    }
    if (tRays.count() > 0)
        state.counters["ratio"] = static_cast<double>(tUpdate.count()) / static_cast<double>(tRays.count());
}
BENCHMARK(BM_RainUpdateOverBareRaysRatio)->Unit(benchmark::kMicrosecond);

}  // namespace
