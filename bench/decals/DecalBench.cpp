// Decals over the regression scene's test ground (4 x 4 patches of 32 x 32 quads of 16, its ramp
// and basin), on the recording device. AddDecal of a scorch mark of half-size 50 at seeded ground
// points against a plain loop that clips every ground triangle under the same square (its bounding
// quads) by four planes of a square of that size: the "ratio" counter is AddDecal's time over the
// loop's, the spreading over the faces, the writes into the ring and the list being the added work.
#include <kv/d3d8/D3D8.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Collision/scene/SceneHirerachyTree.h"
#include "engine/camera/Camera.h"
#include "engine/renderer/Renderer.h"
#include "engine/services/GameGlobals.h"
#include "engine/texture/tests/RecordDevice.h"
#include "game/leveldata/LevelDrawables.h"
#include "models/terrain/Terrain.h"
#include "render/effects/DecalManager.h"
#include "tools/kvcontent/ContentRows.h"
#include "tools/kvcontent/formats/TerrainWriter.h"

namespace {

constexpr int kDecalBenchPoints = 128;
constexpr float kDecalBenchHalf = 50.0f;
constexpr int kDecalBenchScorch = 22;  // the dirt scorch

struct DecalBenchRng {
    std::uint64_t nState = 0x2207u;
    float Uniform(float lo, float hi) {
        nState = nState * 6364136223846793005ull + 1442695040888963407ull;
        return lo + (hi - lo) * static_cast<float>(nState >> 40) / 16777216.0f;
    }
};

// A ground point with the scene tree's hit record of the ray straight down onto it.
struct DecalBenchHit {
    CVector3 vPoint, vNormal;
    int nFace = -1;
    const CSceneItem* pItem = nullptr;
};

struct DecalBenchLevel {
    CTerrain terrain;
    CSceneHirerachyTree scene;
    std::vector<DecalBenchHit> hits;
    CRenderer renderer;
    CCamera camera;
    bool bReady = false;

    DecalBenchLevel() {
        const formats::TerrainGridDesc grid{kvcontent::kTestGroundPatches, kvcontent::kTestGroundPatches,
                                            kvcontent::kTestGroundQuads, kvcontent::kTestGroundQuads,
                                            kvcontent::kTestGroundQuadSize};
        if (!terrain.Create(nullptr, nullptr, grid.patchesZ, grid.patchesX, grid.quadsZ, grid.quadsX, grid.quadSize,
                            16))
            return;
        const std::string bytes = formats::WriteHeightFile(grid, kvcontent::TestGroundHeight);
        if (!terrain.ReadHeightBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), "height.raw"))
            return;
        for (int pz = 0; pz < terrain.patchesZ; ++pz)
            for (int px = 0; px < terrain.patchesX; ++px)
                for (int cz = 0; cz < terrain.cellsZ; ++cz)
                    for (int cx = 0; cx < terrain.cellsX; ++cx)
                        scene.AddPatch(&terrain, terrain.PatchAt(pz, px)->CellAt(cz, cx));
        (void)scene.Generate();
        DecalBenchRng rng;
        for (int i = 0; i < kDecalBenchPoints; ++i) {
            const CVector3 above(rng.Uniform(100, 1948), 500.0f, rng.Uniform(100, 1948));
            scene.RayTrace(above, above.Subtract({0.0f, 1000.0f, 0.0f}), CSceneHirerachyTree::kRayTriangle);
            if (!scene.m_bHit) continue;
            hits.push_back({scene.m_vHitPoint, scene.m_vHitNormal, scene.m_nTriangleId, scene.m_pHitItem});
        }
        if (!texture_test::CreateRecordDevice(renderer)) return;
        camera.SetEye(1024.0f, 300.0f, 1024.0f);
        g_pCamera = &camera;
        bReady = !hits.empty();
    }
};

DecalBenchLevel& DecalBenchData() {
    static DecalBenchLevel s_level;  // built once
    return s_level;
}

// The plain loop: every triangle of the quads under the square's bounding box, clipped by the four
// planes of an axis-aligned square of the same size about the point. The points kept.
std::size_t ClipGroundUnderSquare(const CTerrain& terrain, const CVector3& p) {
    const CPlane planes[4] = {CPlane(1, 0, 0, kDecalBenchHalf - p.x), CPlane(-1, 0, 0, kDecalBenchHalf + p.x),
                              CPlane(0, 0, 1, kDecalBenchHalf - p.z), CPlane(0, 0, -1, kDecalBenchHalf + p.z)};
    const float q = terrain.quadSize;
    const int nQuads = terrain.quadsX * terrain.patchesX;
    const int x0 = std::max(0, static_cast<int>((p.x - kDecalBenchHalf) / q));
    const int x1 = std::min(nQuads - 1, static_cast<int>((p.x + kDecalBenchHalf) / q));
    const int z0 = std::max(0, static_cast<int>((p.z - kDecalBenchHalf) / q));
    const int z1 = std::min(nQuads - 1, static_cast<int>((p.z + kDecalBenchHalf) / q));
    std::size_t nKept = 0;
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x) {
            const CTerrainPatch* pPatch = terrain.PatchAt(z / terrain.quadsZ, x / terrain.quadsX);
            const int lx = x % terrain.quadsX, lz = z % terrain.quadsZ;
            auto corner = [&](int cx, int cz) {
                return CVector3(static_cast<float>(cx) * q, pPatch->HeightAt(cx, cz), static_cast<float>(cz) * q)
                    .Add(pPatch->origin);
            };
            const CVector3 tris[2][3] = {{corner(lx, lz), corner(lx, lz + 1), corner(lx + 1, lz)},
                                         {corner(lx + 1, lz), corner(lx, lz + 1), corner(lx + 1, lz + 1)}};
            for (const auto& tri : tris) {
                CVector3 a[CDecalManager::kMaxPolygonPoints], b[CDecalManager::kMaxPolygonPoints];
                for (int i = 0; i < 3; ++i) a[i] = tri[i];
                int n = 3;
                CVector3* pIn = a;
                CVector3* pOut = b;
                for (const CPlane& plane : planes) {
                    n = ClipPolygonByPlane(pIn, n, plane, pOut, CDecalManager::kMaxPolygonPoints);
                    if (n < 3) break;
                    std::swap(pIn, pOut);
                }
                if (n >= 3) nKept += static_cast<std::size_t>(n);
            }
        }
    return nKept;
}

void BM_AddScorch(benchmark::State& state) {
    DecalBenchLevel& l = DecalBenchData();
    if (!l.bReady) {
        state.SkipWithError("no recording device or no ground hit");
        return;
    }
    CDecalManager decals;
    (void)decals.LoadTextures(&l.renderer, nullptr);
    decals.m_Kinds[kDecalBenchScorch].fMinSize = kDecalBenchHalf;
    decals.m_Kinds[kDecalBenchScorch].fSize = kDecalBenchHalf;
    double fDecals = 0.0, fLoops = 0.0;
    std::size_t nBuilt = 0, nKept = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (const DecalBenchHit& h : l.hits)
            nBuilt += static_cast<std::size_t>(
                decals.AddDecal(h.vPoint, h.vNormal, h.nFace, h.pItem, kDecalBenchScorch, 1.0f) == 1);
        const auto t1 = std::chrono::steady_clock::now();
        for (const DecalBenchHit& h : l.hits) nKept += ClipGroundUnderSquare(l.terrain, h.vPoint);
        const auto t2 = std::chrono::steady_clock::now();
        fDecals += std::chrono::duration<double>(t1 - t0).count();
        fLoops += std::chrono::duration<double>(t2 - t1).count();
        decals.RemoveAll();
    }
    benchmark::DoNotOptimize(nKept);
    if (nBuilt == 0) state.SkipWithError("no decal was built");
    if (fLoops > 0) state.counters["ratio"] = fDecals / fLoops;
}
BENCHMARK(BM_AddScorch)->Unit(benchmark::kMillisecond);

}  // namespace

// The level values the decal pass reads, which the game world defines in the client.
CVector3 g_vGlobalAmbient;
CDecalManager* g_pDecalManager = nullptr;
