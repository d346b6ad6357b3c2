// The cost of the water in a frame. The demo map's terrain (its heights and water values, the
// basin below the water), its water made by InitWater from a generated installation (the ocean
// frames, the normal map, the three shaders) and one camera over the basin, on the GL device
// (llvmpipe under the offscreen video driver, 320 x 240; each frame ends with a Present). A water frame is
// the frame function's two target scenes (Render::RenderWaterReflectionTarget and
// Render::RenderWaterRefractionTarget, each drawing the terrain again) and the scene pass with the shader
// water; the raw work is the same scene pass with the map's water switched off. The "ratio" counter is the
// water frame's time over the dry frame's; "fixed_ratio" is the same for the fixed-function water (no
// targets); the three frames' times in microseconds stand beside them.
#include <kv/d3d8/D3D8.h>
#include <kv/testing/TempInstallTree.h>
#include <kv/win32/Message.h>
#include <kv/win32/Window.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "Collision/scene/SceneHirerachyTree.h"
#include "bench/support/GlBenchWindow.h"
#include "engine/camera/Camera.h"
#include "engine/file/DataFolders.h"
#include "engine/math/Frustum.h"
#include "engine/math/Matrix4.h"
#include "engine/renderer/Renderer.h"
#include "engine/services/GameGlobals.h"
#include "game/leveldata/LevelDrawables.h"
#include "game/leveldata/LevelFlags.h"
#include "game/leveldata/WaterValues.h"
#include "game/options/GameOption.h"
#include "game/services/GameRenderer.h"
#include "models/renderstate/SharedRenderStates.h"
#include "models/terrain/Terrain.h"
#include "render/passes/RenderPasses.h"
#include "render/water/Water.h"
#include "soldier/chars/SoldierList.h"
#include "soldier/services/LocalControlValues.h"
#include "tools/kvcontent/ContentRows.h"
#include "tools/kvcontent/ContentWriter.h"
#include "tools/kvcontent/formats/TerrainWriter.h"

namespace {

using Clock = std::chrono::steady_clock;
CRenderer* s_pWaterBenchRenderer = nullptr;
constexpr UINT kWaterBenchWidth = 320;
constexpr UINT kWaterBenchHeight = 240;

struct WaterBenchLevel {
    platform::testing::TempInstallTree tree;
    bench_support::CGlBenchWindow window{"KvWaterBench"};
    CRenderer renderer;
    CTerrain terrain;
    CSceneHirerachyTree scene;
    CCamera camera;
    bool bReady = false;

    WaterBenchLevel() {
        std::string strError;
        if (!kvcontent::WriteContentTree(tree.WindowsRoot(), strError) || SetupDataFolders() != 1 ||
            !window.CreateDevice(renderer, kWaterBenchWidth, kWaterBenchHeight))
            return;
        D3DCAPS8 caps{};
        if (renderer.m_pd3dDevice->GetDeviceCaps(&caps) != D3D_OK) return;
        (void)StoreDeviceCaps(&caps);
        s_pWaterBenchRenderer = &renderer;
        const int nQuads = kvcontent::kDemoMapQuads;
        const formats::TerrainGridDesc grid{1, 1, nQuads, nQuads, kvcontent::kDemoMapQuadSize};
        const std::string heights = formats::WriteHeightFile(grid, &kvcontent::DemoMapHeight);
        if (!terrain.Create(&renderer, nullptr, 1, 1, nQuads, nQuads, kvcontent::kDemoMapQuadSize, 16) ||
            !terrain.ReadHeightBytes(reinterpret_cast<const unsigned char*>(heights.data()), heights.size(),
                                     "bench"))
            return;
        // The demo map's water values: "Water.HeightRatio" over a height scale of 100.
        terrain.heightScale = 100.0f;
        g_pTerrain = &terrain;
        g_bWaterEnable = 1;
        g_fWaterHeightRatio = kvcontent::kDemoMapWaterHeight / terrain.heightScale + 0.5f;
        g_fWaterTextureScale = 4.0f;
        g_vWaterShallowColor = CVector3(0.25f, 0.5f, 0.55f);
        g_vWaterDeepColor = CVector3(0.0f, 0.08f, 0.14f);
        for (auto& pPatch : terrain.patches)
            for (int i = 0; i < terrain.cellsX * terrain.cellsZ; ++i) {
                pPatch->cells[i].visible = 1;
                scene.AddPatch(&terrain, &pPatch->cells[i]);
            }
        (void)scene.Generate();
        g_pSceneTree = &scene;
        if (InitWater(&renderer, nullptr) != 1 || g_pWaterShader == nullptr) return;

        // Over the basin from the camera's side, looking at the crate's place.
        const CVector3 at(512.0f, 0.0f, 512.0f);
        camera.m_vEye = CVector3(512.0f, 180.0f, 292.0f);
        g_pCamera = &camera;
        renderer.m_matView.SetLookAt(camera.m_vEye, at, CVector3(0, 1, 0));
        renderer.m_matProj.SetPerspectiveFov(1.0471976f, 4.0f / 3.0f, 1.0f, 5000.0f);
        (void)renderer.SetTransform(D3DTS_VIEW, &renderer.m_matView);
        (void)renderer.SetTransform(D3DTS_PROJECTION, &renderer.m_matProj);
        g_Frustum.Build(renderer.m_matView, renderer.m_matProj);
        scene.FrustumTest(g_Frustum.planes);
        g_bLevelLoaded.store(1);
        bReady = !scene.m_VisibleCells.empty();
    }
    ~WaterBenchLevel() {
        g_bLevelLoaded.store(0);
        ReleaseWater(&renderer);
        g_pSceneTree = nullptr;
        g_pTerrain = nullptr;
        g_pCamera = nullptr;
        terrain.Release();
        s_pWaterBenchRenderer = nullptr;
        (void)renderer.ReleaseDevice();
    }
    // The drawing done before the clock stops.
    void Present() { (void)renderer.m_pd3dDevice->Present(nullptr, nullptr, nullptr, nullptr); }
    // One frame as the frame function draws it: the scene, then the water targets in scenes of
    // their own with the scene tree's query for the camera again after them.
    void Frame(bool bWater, bool bTargets) {
        g_bWaterEnable = bWater ? 1 : 0;
        (void)renderer.BeginScene();
        Render::RenderScene();
        (void)renderer.EndScene();
        if (bTargets) {
            (void)renderer.BeginScene();
            Render::RenderWaterReflectionTarget();
            (void)renderer.EndScene();
            scene.FrustumTest(g_Frustum.planes);
            (void)renderer.BeginScene();
            Render::RenderWaterRefractionTarget();
            (void)renderer.EndScene();
        }
    }
};

void BM_WaterFrameOverDryFrameRatio(benchmark::State& state) {
    WaterBenchLevel level;
    if (!level.bReady) {
        state.SkipWithError("the demo terrain with its shader water could not be made");
        return;
    }
    // One frame of each kind outside the timing: it links the programs the draws use.
    g_Option.m_nWaterEffect = 1;
    level.Frame(true, true);
    g_Option.m_nWaterEffect = 0;
    level.Frame(true, false);
    level.Frame(false, false);
    level.Present();
    Clock::duration shader{}, fixed{}, dry{};
    for (auto _ : state) {
        Clock::time_point t0 = Clock::now();
        g_Option.m_nWaterEffect = 1;
        level.Frame(true, true);
        level.Present();
        shader += Clock::now() - t0;
        t0 = Clock::now();
        g_Option.m_nWaterEffect = 0;
        level.Frame(true, false);
        level.Present();
        fixed += Clock::now() - t0;
        t0 = Clock::now();
        level.Frame(false, false);
        level.Present();
        dry += Clock::now() - t0;
    }
    const auto perFrameUs = [&state](Clock::duration d) {
        return std::chrono::duration<double, std::micro>(d).count() / static_cast<double>(state.iterations());
    };
    state.counters["shader_us"] = perFrameUs(shader);
    state.counters["fixed_us"] = perFrameUs(fixed);
    state.counters["dry_us"] = perFrameUs(dry);
    state.counters["ratio"] = static_cast<double>(shader.count()) / static_cast<double>(dry.count());
    state.counters["fixed_ratio"] = static_cast<double>(fixed.count()) / static_cast<double>(dry.count());
}
BENCHMARK(BM_WaterFrameOverDryFrameRatio)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

// No soldier is drawn: the list is empty, there is no own soldier and no zoom.
CChar* g_pLocalChar = nullptr;
bool g_bZoomed = false;
float g_fFieldOfView = 60.0f;

CRenderer* GetGameRenderer() {
    return s_pWaterBenchRenderer;
}

// The frame's occlusion update, which the reflection runs again for its mirrored view: the
// occluders are not part of this level.
void Update::UpdateOcclusion() {}
