// Segment tests: 10,000 random segments through CTerrain::IntersectSegmentEx (the walk over the
// quads under the segment) against testing all 512 triangles of the same cell; "ratio" is the
// walk's time over the exhaustive test's.
// Decoration drawing: CDecoration::Render of 10,000 instances of a two-quad mesh on the recording
// device against 10,000 bare DrawIndexedPrimitive calls; "ratio" is the per-instance cost of
// Render (world matrix, multiply, draw) over the bare draw's.
#include <benchmark/benchmark.h>
#include <kv/crt/Rand.h>
#include <kv/d3d8/CallLog.h>
#include <kv/d3d8/D3D8.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "engine/renderer/Renderer.h"
#include "engine/renderer/Resources.h"
#include "engine/texture/tests/RecordDevice.h"
#include "models/deco/Decoration.h"
#include "models/mesh/MeshNode.h"
#include "models/terrain/Terrain.h"
#include "tools/kvcontent/formats/TerrainWriter.h"

namespace {

// Builds the terrain both benchmarks run on: 2 x 2 patches of 32 x 32 quads, 8 units a quad, so 2
// * 32 * 8 = 512 units a side, in cells of 16 x 16 quads. The heights are written to bytes in
// memory and read back from there. The grid description and the Create call must keep the same
// dimensions.
bool BuildTerrain(CTerrain& terrain) {
    const formats::TerrainGridDesc grid{2, 2, 32, 32, 8.0f};
    if (!terrain.Create(nullptr, nullptr, 2, 2, 32, 32, 8.0f, 16)) return false;
    const std::string bytes = formats::WriteHeightFile(
        grid, [](float x, float z) { return formats::HillsAroundFlatSquare(x, z, 512.0f, 512.0f); });
    return terrain.ReadHeightBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                   "bench");
}

void BM_SegmentWalk(benchmark::State& state) {
    CTerrain terrain;
    if (!BuildTerrain(terrain)) {
        state.SkipWithError("terrain not built");
        return;
    }
    // The exhaustive test asks this patch for its triangles, so the cell has to be one of the
    // patch's own.
    const CTerrainPatch& patch = *terrain.patches[3];
    const TerrainCell& cell = *patch.CellAt(0, 1);
    // The fixed seed gives the same segments on every run of a build, which keeps timings
    // comparable.
    std::mt19937 engine(10000);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<CVector3> ends;
    for (int i = 0; i < 10000; ++i) {
        // Ends are stored in pairs, start then end. A cell is 16 * 8 = 128 units wide, so -40 +
        // 208 * unit runs from 40 units before its near edge to 40 past its far one (168 - 128).
        // Starts lie at heights 30 to 60, ends at -10 to 10, so every segment slopes downwards.
        ends.emplace_back(cell.minX - 40 + 208 * unit(engine), 30 + 30 * unit(engine),
                          cell.minZ - 40 + 208 * unit(engine));
        ends.emplace_back(cell.minX - 40 + 208 * unit(engine), -10 + 20 * unit(engine),
                          cell.minZ - 40 + 208 * unit(engine));
    }
    double fWalk = 0.0, fBrute = 0.0;
    int nHits = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < ends.size(); i += 2) {
            CVector3 hit;
            int r = 0, c = 0, t = 0;
            nHits +=
                terrain.IntersectSegmentEx(&cell, &ends[i], &ends[i + 1], &hit, &r, &c, &t, nullptr) ? 1 : 0;
        }
        const auto t1 = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < ends.size(); i += 2) {
            CVector3 best;
            float fBest = 1e30f;
            // Rows and columns count within the patch: a cellColumn of 1 covers columns 16 to 31.
            // With two triangles a quad that makes 16 * 16 * 2 = 512 tests a segment.
            for (int r = 16 * cell.cellRow; r < 16 * cell.cellRow + 16; ++r)
                for (int c = 16 * cell.cellColumn; c < 16 * cell.cellColumn + 16; ++c)
                    for (int t = 0; t < 2; ++t) {
                        CVector3 hit;
                        if (!patch.IntersectTriangle(r, c, t, &ends[i], &ends[i + 1], &hit)) continue;
                        const float d = hit.Subtract(ends[i]).LengthSq();
                        // Keeps the hit nearest the segment's start. Squared lengths order the
                        // same way as lengths, so no root is needed.
                        if (d < fBest) {
                            fBest = d;
                            best = hit;
                        }
                    }
            benchmark::DoNotOptimize(best);
        }
        const auto t2 = std::chrono::steady_clock::now();
        fWalk += std::chrono::duration<double>(t1 - t0).count();
        fBrute += std::chrono::duration<double>(t2 - t1).count();
        // Only the walk is reported as the benchmark's time; the exhaustive test shows up in the
        // ratio alone.
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    benchmark::DoNotOptimize(nHits);
    if (fBrute > 0) state.counters["ratio"] = fWalk / fBrute;
}

struct RecordDevice {
    RecordDevice() { (void)texture_test::CreateRecordDevice(renderer); }
    // Runs before the renderer member is destroyed, so the device is released through a live
    // renderer.
    ~RecordDevice() { texture_test::ReleaseRecordDevice(renderer); }
    CRenderer renderer;
};

void BM_DecorationRender(benchmark::State& state) {
    // Declared first so that it is destroyed last, after the decoration that was given its
    // renderer.
    RecordDevice device;
    CTerrain terrain;
    if (!device.renderer.m_pd3dDevice || !BuildTerrain(terrain)) {
        state.SkipWithError("no device or terrain");
        return;
    }
    std::vector<std::uint8_t> bytes;
    formats::AppendMeshNode(bytes, formats::MakeCrossedQuadsNode("grass.dds", 4.0f, 6.0f));
    FILE* pFile = fmemopen(bytes.data(), bytes.size(), "rb");
    CMeshNode node;
    const bool bRead = pFile && node.Read(pFile);
    if (pFile) std::fclose(pFile);
    // Seeded before the decoration is constructed, so numbers drawn from kv_rand from here on
    // repeat between runs.
    kv_srand(1);
    CDecoration deco(&device.renderer, &terrain, 10);
    if (!bRead || deco.SetMesh(&device.renderer, &node) != 1) {
        state.SkipWithError("no mesh");
        return;
    }
    // 1,000 visible samples of 10 instances each.
    int nSamples = 0;
    // Both loops test the cap, so marking can stop partway through a cell. The bare loop's 10,000
    // draws are a fixed number: change the cap or the instances per sample and that count must
    // follow.
    for (int g = 0; g < deco.cellRows * deco.cellColumns && nSamples < 1000; ++g) {
        deco.cellGroups[g].terrainCell->visible = 1;
        for (int k = 0; k < kDecorationSamplesPerCell && nSamples < 1000; ++k, ++nSamples) {
            deco.cellGroups[g].samples[k].density = 1.0f;
            deco.cellGroups[g].samples[k].visible = 1;
        }
    }
    // Comes after the marking and before the timing, so filling is not part of Render's cost.
    deco.FillInstances(&terrain);
    double fRender = 0.0, fBare = 0.0;
    for (auto _ : state) {
        (void)device.renderer.BeginScene();
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(deco.Render(&device.renderer));
        const auto t1 = std::chrono::steady_clock::now();
        (void)device.renderer.SetStreamSource(0, deco.vertexBuffer.get(), kDecorationVertexSize);
        (void)device.renderer.SetIndices(deco.indexBuffer.get(), 0);
        // Two quads make 8 vertices and 4 triangles, the counts passed to each draw.
        for (int i = 0; i < 10000; ++i)
            (void)device.renderer.m_pd3dDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 8, 0, 4);
        const auto t2 = std::chrono::steady_clock::now();
        (void)device.renderer.EndScene();
        // Emptied outside the timed spans, so recorded calls do not pile up from one iteration to
        // the next.
        if (auto* pLog = platform::d3d::GetMutableCallLog(device.renderer.m_pd3dDevice.get())) pLog->Clear();
        fRender += std::chrono::duration<double>(t1 - t0).count();
        fBare += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    if (fBare > 0) state.counters["ratio"] = fRender / fBare;
}

}  // namespace

// Manual time makes the library use the value from SetIterationTime; otherwise the comparison loop
// would be counted too.
BENCHMARK(BM_SegmentWalk)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DecorationRender)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
