// The casings' cost in a firefight: 32 soldiers' ejectors with 40 casings each in the air near the
// camera at the highest effect detail, so every casing tests its path against the scene tree of
// the regression scene (the test ground and its crate) in one update. The counter "ratio" is the
// time of that update over 1280 bare mode-2 segment tests of the same paths on the same tree: what
// the ejector adds to the collision test it cannot avoid (moving, ageing, spinning, the box and its
// visibility). The casings are thrown afresh, untimed, before each timed update.
#include <kv/crt/Rand.h>
#include <kv/testing/TempInstallTree.h>

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Collision/scene/SceneHirerachyTree.h"
#include "engine/camera/Camera.h"
#include "engine/file/DataFolders.h"
#include "engine/math/Frustum.h"
#include "engine/services/GameGlobals.h"
#include "game/leveldata/LevelFlags.h"
#include "game/options/GameOption.h"
#include "physics/testscene/RegressionScene.h"
#include "render/effects/ShellEjector.h"
#include "tools/kvcontent/ContentWriter.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kSoldiers = 32;
constexpr int kCasingsEach = 40;
constexpr float kCasingStep = 0.01f;

struct CasingLevel {
    CasingLevel() {
        std::string strError;
        bReady = kvcontent::WriteContentTree(tree.WindowsRoot(), strError) && SetupDataFolders() == 1 &&
                 scene.Open(strError);
        const float* c = testscene::kCratePosition;
        vCentre = CVector3(c[0], c[1], c[2]);
        camera.m_vEye = vCentre.Add(CVector3(0.0f, 60.0f, -150.0f));
        camera.m_vTarget = vCentre;
        g_pCamera = &camera;
        CMatrix4 view, proj;
        view.SetLookAt(camera.m_vEye, camera.m_vTarget, CVector3(0.0f, 1.0f, 0.0f));
        proj.SetPerspectiveFov(1.0f, 0.75f, 1.0f, 5000.0f);
        g_Frustum.Build(view, proj);
        g_Option.m_nEffectDetail = 2;
        g_bLevelLoaded.store(1);
        for (auto& pEjector : ejectors) pEjector = std::make_unique<CShellEjector>();
    }
    ~CasingLevel() {
        g_bLevelLoaded.store(0);
        g_pCamera = nullptr;
    }
    // Every ejector's casings thrown anew from soldiers standing in a ring around the crate, at
    // heights that put some paths through the ground or the crate in the timed step.
    void Throw() {
        kv_srand(125);
        for (int s = 0; s < kSoldiers; ++s) {
            CShellEjector& ejector = *ejectors[static_cast<std::size_t>(s)];
            ejector.Clear();
            const float fAngle = 6.2831853f * static_cast<float>(s) / kSoldiers;
            const CVector3 vSoldier = vCentre.Add(CVector3(std::cos(fAngle) * 60.0f, 0.0f, std::sin(fAngle) * 60.0f));
            for (int k = 0; k < kCasingsEach; ++k)
                (void)ejector.Eject(vSoldier.Add(CVector3(0.0f, 0.1f + 0.6f * static_cast<float>(k % 20), 0.0f)),
                                    CVector3(std::sin(fAngle), -0.5f, -std::cos(fAngle)), 0.1f, 0, 1);
        }
    }
    // The paths the next update tests, as segments.
    void CollectPaths() {
        std::size_t n = 0;
        for (const auto& pEjector : ejectors)
            for (const CShellCasing& casing : pEjector->GetCasings()) {
                starts[n] = casing.m_vPos;
                ends[n] = casing.m_vPos.Add(casing.m_vVelocity.Scale(kCasingStep));
                ++n;
            }
    }

    platform::testing::TempInstallTree tree;
    testscene::CRegressionScene scene;
    CCamera camera;
    CVector3 vCentre;
    std::array<std::unique_ptr<CShellEjector>, kSoldiers> ejectors;
    std::array<CVector3, kSoldiers * kCasingsEach> starts;
    std::array<CVector3, kSoldiers * kCasingsEach> ends;
    bool bReady = false;
};

void BM_ShellCasingsOverBareRayTraceRatio(benchmark::State& state) {
    CasingLevel level;
    if (!level.bReady || g_pSceneTree == nullptr) {
        state.SkipWithError("the demo tree or its scene could not be made");
        return;
    }
    Clock::duration casings{}, bare{};
    int nHits = 0;
    for (auto _ : state) {
        level.Throw();
        level.CollectPaths();
        const Clock::time_point t0 = Clock::now();
        for (const auto& pEjector : level.ejectors) benchmark::DoNotOptimize(pEjector->Update(kCasingStep));
        const Clock::time_point t1 = Clock::now();
        for (std::size_t n = 0; n < level.starts.size(); ++n) {
            g_pSceneTree->RayTrace(level.starts[n], level.ends[n], CSceneHirerachyTree::kRayTriangle);
            nHits += g_pSceneTree->m_bHit ? 1 : 0;
        }
        const Clock::time_point t2 = Clock::now();
        casings += t1 - t0;
        bare += t2 - t1;
    }
    state.counters["ratio"] = static_cast<double>(casings.count()) / static_cast<double>(bare.count());
    state.counters["hits_per_update"] = static_cast<double>(nHits) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kSoldiers * kCasingsEach);
}
BENCHMARK(BM_ShellCasingsOverBareRayTraceRatio)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace
