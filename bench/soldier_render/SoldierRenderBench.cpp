// CChar::Render of 31 soldiers (every room slot but the own one) against CCharModelBase::Render of
// the same 31 body models, one frame each, on the recording device inside one scene. Half the
// soldiers are under spawn protection, each has three level lights near it and one fires; the
// shadow options choose no shadow, so the ratio is what the lights, the tint and the state work add
// to drawing the models. The counter "ratio" is the soldiers' time over the models'.
#include <kv/d3d8/CallLog.h>
#include <kv/d3d8/D3D8.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "engine/renderer/Renderer.h"
#include "engine/services/GameGlobals.h"
#include "engine/texture/tests/RecordDevice.h"
#include "game/leveldata/Light.h"
#include "game/options/GameOption.h"
#include "models/char/CharMesh.h"
#include "models/char/tests/CharTestSupport.h"
#include "models/renderstate/SharedRenderStates.h"
#include "render/effects/MuzzleFlash.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/models/CharModel.h"
#include "soldier/services/fakes/NameTagFake.h"
#include "soldier/services/fakes/SoldierServicesFake.h"
#include "tools/kvcontent/formats/CharMeshWriter.h"

namespace {

constexpr int kRenderedSoldiers = 31;
constexpr int kLightsNear = 3;

void BM_SoldierRender(benchmark::State& state) {
    CRenderer renderer;
    if (!texture_test::CreateRecordDevice(renderer)) {
        state.SkipWithError("no recording device");
        return;
    }
    CCharMesh mesh;
    if (char_test::LoadDesc(mesh, formats::MakeThirdPersonSoldier()) != 1) {
        state.SkipWithError("cannot load the soldier");
        return;
    }
    D3DCAPS8 caps{};
    caps.MaxActiveLights = 8;
    (void)StoreDeviceCaps(&caps);
    soldier_fake::Reset();
    nametag_fake::Reset();
    nametag_fake::Get().light.vLightDirection = CVector3(0.0f, 1.0f, 0.0f);
    const GameOption savedOption = g_Option;
    g_Option.m_nShadowDetail = 0;
    const float fSavedFrameTime = g_fFrameTime;
    g_fFrameTime = 0.016f;
    renderer.m_fElapsedTime = 0.016f;
    std::vector<Light> lights(kLightsNear);
    {
        std::vector<std::unique_ptr<CChar>> soldiers;
        for (int i = 0; i < kRenderedSoldiers; ++i) {
            auto pSoldier = std::make_unique<CChar>();
            (void)pSoldier->CreateModel(&renderer, nullptr, &mesh);
            pSoldier->SetBranch(0);
            (void)pSoldier->SetPosition(20.0f * static_cast<float>(i), 0.0f, 0.0f);
            pSoldier->SetModelRotation(0.0f, 0.0f, 0.0f);
            CCharModel& model = *pSoldier->m_pModel;
            (void)model.SetMotion(0, 0.0f, -1);
            (void)model.Update();
            (void)model.UpdateAllVertices();
            pSoldier->m_bVisible = 1;
            pSoldier->m_fSpawnProtect = i % 2 == 0 ? 1.0e6f : 0.0f;
            for (const Light& l : lights) pSoldier->m_Lights.push_back({&l, 1.0f});
            soldiers.push_back(std::move(pSoldier));
        }
        soldiers[0]->m_pMuzzleFlash[0]->m_bActive = 1;
        platform::d3d::CCallLog* pLog = platform::d3d::GetMutableCallLog(renderer.m_pd3dDevice.get());
        double fSoldiers = 0.0, fModels = 0.0;
        (void)renderer.BeginScene();
        for (auto _ : state) {
            ++renderer.m_nFrameNumber;
            const auto t0 = std::chrono::steady_clock::now();
            for (int i = 0; i < kRenderedSoldiers; ++i)
                benchmark::DoNotOptimize(soldiers[static_cast<std::size_t>(i)]->Render(&renderer, &i));
            const auto t1 = std::chrono::steady_clock::now();
            for (auto& pSoldier : soldiers) benchmark::DoNotOptimize(pSoldier->m_pModel->Render(&renderer, -1, 0));
            const auto t2 = std::chrono::steady_clock::now();
            fSoldiers += std::chrono::duration<double>(t1 - t0).count();
            fModels += std::chrono::duration<double>(t2 - t1).count();
            if (pLog != nullptr) pLog->Clear();  // the log would grow with every frame
        }
        (void)renderer.EndScene();
        if (fModels > 0) state.counters["ratio"] = fSoldiers / fModels;
    }
    g_Option = savedOption;
    g_fFrameTime = fSavedFrameTime;
    nametag_fake::Reset();
    soldier_fake::Reset();
    texture_test::ReleaseRecordDevice(renderer);
}
BENCHMARK(BM_SoldierRender)->Unit(benchmark::kMicrosecond);

}  // namespace
