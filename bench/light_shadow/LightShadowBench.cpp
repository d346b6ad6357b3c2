// The projected lights and the blob-shadow receivers over a generated level (a 4 x 4-patch flat
// terrain of 16-unit quads with 400 demo crates), on the recording device. AddLight of a 500-unit
// light at seeded points against the bare RangeTest of the same sphere: the "ratio" counter is the
// light's time over the query's, the refusal tests and the copy into the ring being the added
// work. DrawBlobShadow of a vehicle-sized caster (radius 150) against its RangeTest likewise: the
// facing filter, the copy into the receiver array and the draw call.
#include <kv/d3d8/D3D8.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Collision/scene/SceneHirerachyTree.h"
#include "engine/camera/Camera.h"
#include "engine/math/Frustum.h"
#include "engine/renderer/Renderer.h"
#include "engine/services/GameGlobals.h"
#include "game/services/GameRenderer.h"
#include "game/leveldata/LevelDrawables.h"
#include "models/static/StandardMesh.h"
#include "models/static/StandardMeshObject.h"
#include "models/terrain/Terrain.h"
#include "render/effects/AttenuationLights.h"
#include "render/effects/BlobShadows.h"
#include "render/effects/Effects.h"
#include "render/effects/tests/EffectTestSupport.h"
#include "tools/kvcontent/formats/StaticMeshWriter.h"

namespace {

constexpr int kLightBenchCrates = 400;
constexpr int kLightBenchPoints = 256;
constexpr float kLightBenchSide = 2048.0f;

struct LightBenchRng {
    std::uint64_t nState = 0x1167u;
    float Uniform(float lo, float hi) {
        nState = nState * 6364136223846793005ull + 1442695040888963407ull;
        return lo + (hi - lo) * static_cast<float>(nState >> 40) / 16777216.0f;
    }
};

struct LightBenchLevel {
    CTerrain terrain;
    CStandardMesh crate;
    std::vector<std::unique_ptr<CStandardMeshObject>> objects;
    CSceneHirerachyTree scene;
    std::vector<CVector3> points;
    CRenderer renderer;
    CCamera camera;
    bool bReady = false;

    LightBenchLevel() {
        (void)terrain.Create(nullptr, nullptr, 4, 4, 32, 32, 16.0f, 16);
        const std::string bytes = formats::WriteSmf(formats::MakeDemoCrateSmf());
        FILE* pFile = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
        if (pFile) {
            (void)crate.Load(pFile, nullptr, nullptr, 0);
            std::fclose(pFile);
        }
        for (int pz = 0; pz < 4; ++pz)
            for (int px = 0; px < 4; ++px)
                for (int cz = 0; cz < terrain.cellsZ; ++cz)
                    for (int cx = 0; cx < terrain.cellsX; ++cx)
                        scene.AddPatch(&terrain, terrain.PatchAt(pz, px)->CellAt(cz, cx));
        LightBenchRng rng;
        for (int i = 0; i < kLightBenchCrates; ++i) {
            auto p = std::make_unique<CStandardMeshObject>(&crate);
            p->m_Transform.SetRotation(0, rng.Uniform(0, 360), 0);
            p->m_Transform.SetPosition(rng.Uniform(10, kLightBenchSide - 10), 0, rng.Uniform(10, kLightBenchSide - 10));
            scene.AddStandardMeshObject(p.get());
            objects.push_back(std::move(p));
        }
        (void)scene.Generate();
        for (int i = 0; i < kLightBenchPoints; ++i)
            points.emplace_back(rng.Uniform(500, kLightBenchSide - 500), 10.0f, rng.Uniform(500, kLightBenchSide - 500));

        platform::d3d::SetBackendForTests("record");
        renderer.m_pD3D.reset(Direct3DCreate8(D3D_SDK_VERSION));
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = 8;
        pp.BackBufferHeight = 4;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.BackBufferCount = 1;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.Windowed = TRUE;
        IDirect3DDevice8* pDevice = nullptr;
        if (renderer.m_pD3D == nullptr ||
            renderer.m_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp,
                                          &pDevice) != D3D_OK)
            return;
        renderer.m_pd3dDevice.reset(pDevice);
        (void)renderer.BeginScene();
        // Far above the middle of the level looking down, so every light is in view and in range.
        CMatrix4 view;
        view.m[1][1] = 0.0f, view.m[1][2] = -1.0f;
        view.m[2][1] = 1.0f, view.m[2][2] = 0.0f;
        view.m[3][0] = -kLightBenchSide / 2;
        view.m[3][1] = -kLightBenchSide / 2;
        view.m[3][2] = 2000.0f;
        effects_test::LookThrough(renderer, view, 5000.0f);
        camera.SetEye(kLightBenchSide / 2, 2000.0f, kLightBenchSide / 2);
        g_pCamera = &camera;
        g_pSceneTree = &scene;
        bReady = true;
    }
};

LightBenchLevel& LightBenchData() {
    static LightBenchLevel s_level;  // built once; the queries only rewrite its result records
    return s_level;
}

void BM_AddLight(benchmark::State& state) {
    LightBenchLevel& l = LightBenchData();
    if (!l.bReady) {
        state.SkipWithError("no recording device");
        return;
    }
    CAttenuationLights lights;
    (void)lights.LoadTextures(&l.renderer, nullptr);
    double fLights = 0.0, fQueries = 0.0;
    std::size_t nAdded = 0, nTriangles = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (const CVector3& p : l.points) nAdded += static_cast<std::size_t>(lights.AddLight(100.0f, &p, 500.0f));
        const auto t1 = std::chrono::steady_clock::now();
        for (const CVector3& p : l.points) {
            l.scene.RangeTest(p, 500.0f, CSceneHirerachyTree::kRangeTriangles);
            nTriangles += l.scene.m_RangeNormals.size();
        }
        const auto t2 = std::chrono::steady_clock::now();
        fLights += std::chrono::duration<double>(t1 - t0).count();
        fQueries += std::chrono::duration<double>(t2 - t1).count();
    }
    benchmark::DoNotOptimize(nTriangles);
    if (nAdded == 0) state.SkipWithError("no light was added");
    if (fQueries > 0) state.counters["ratio"] = fLights / fQueries;
}
BENCHMARK(BM_AddLight)->Unit(benchmark::kMillisecond);

void BM_DrawBlobShadow(benchmark::State& state) {
    LightBenchLevel& l = LightBenchData();
    if (!l.bReady) {
        state.SkipWithError("no recording device");
        return;
    }
    g_vLightDirection = CVector3(0.4f, 1.0f, -0.3f).Normalize();
    InitBlobShadows();
    const CVector3 vHalf(30.0f, 15.0f, 60.0f);
    double fShadows = 0.0, fQueries = 0.0;
    int nDrawn = 0;
    std::size_t nTriangles = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (const CVector3& p : l.points) nDrawn += DrawBlobShadow(&l.renderer, p, vHalf, 150.0f);
        const auto t1 = std::chrono::steady_clock::now();
        for (const CVector3& p : l.points) {
            l.scene.RangeTest(p, 150.0f, CSceneHirerachyTree::kRangeTriangles);
            nTriangles += l.scene.m_RangeNormals.size();
        }
        const auto t2 = std::chrono::steady_clock::now();
        fShadows += std::chrono::duration<double>(t1 - t0).count();
        fQueries += std::chrono::duration<double>(t2 - t1).count();
    }
    benchmark::DoNotOptimize(nTriangles);
    ReleaseBlobShadows();
    if (nDrawn == 0) state.SkipWithError("no shadow was drawn");
    if (fQueries > 0) state.counters["ratio"] = fShadows / fQueries;
}
BENCHMARK(BM_DrawBlobShadow)->Unit(benchmark::kMillisecond);

}  // namespace

// The level's sun, which the game's level reader fills; the shadow benchmark sets it.
CVector3 g_vLightDirection;

// InitBlobShadows makes the shadow map on the game's renderer: the benchmark's device.
CRenderer* GetGameRenderer() {
    return &LightBenchData().renderer;
}
