// CChar::Update of 32 visible remote soldiers running on the regression scene (the sun ray, the
// visibility test and, once a second, the light search through its scene tree; the demo map's two
// lights; footsteps without a sound manager) against the model update and skinning alone of the
// same soldiers (CChar::UpdateModel and CChar::UpdateSkinning), one frame each. The counter
// "ratio" is the update's time over the model work's: what the per-soldier step adds to the part
// every soldier needs anyway. The models run on the recording device; the session is the soldier
// seams' recording fake.
#include <kv/d3d8/D3D8.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/SoldierBenchScene.h"
#include "engine/math/Frustum.h"
#include "engine/renderer/Renderer.h"
#include "engine/services/GameGlobals.h"
#include "game/leveldata/LevelDrawables.h"
#include "game/options/GameOption.h"
#include "models/char/CharMesh.h"
#include "render/effects/CommandEffects.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/fakes/CharCallsFake.h"
#include "soldier/chars/models/CharModel.h"
#include "soldier/services/fakes/SoldierServicesFake.h"
#include "tools/kvcontent/formats/CharMeshWriter.h"

// No decal manager in the benchmark: a ragdoll's blood marks are not kept (no soldier here is dead).
void Effects::AddDecal(const CVector3&, const CVector3&, int, float) {}

namespace {

constexpr int kSoldiers = 32;

void BM_SoldierUpdateFrame(benchmark::State& state) {
    soldier_bench::SoldierScene scene;
    CCharMesh mesh;
    if (!soldier_bench::LoadMeshBytes(formats::CharMeshBytes(formats::MakeThirdPersonSoldier()), mesh)) {
        state.SkipWithError("cannot load the soldier mesh");
        return;
    }
    std::string strOpenError;
    if (!scene.Open(strOpenError)) {
        state.SkipWithError(strOpenError.c_str());
        return;
    }
    CRenderer& renderer = scene.renderer;
    // A session without an own slot: every soldier is remote and passes the visibility test.
    soldier_fake::Reset();
    char_calls_fake::Reset();
    soldier_fake::Get().bSession = true;
    const GameOption savedOption = g_Option;
    g_Option.m_nDynamicLight = 1;
    g_vGlobalAmbient = CVector3(1.0f, 1.0f, 1.0f);
    g_vAmbient = g_vDiffuse = CVector3(0.5f, 0.5f, 0.5f);
    g_vLightDirection = CVector3(0.3f, 0.9f, 0.3f).Normalize();
    Light omni;
    omni.type = Light::kOmni;
    omni.transform.SetPosition(480.0f, 40.0f, 512.0f);
    omni.falloff0 = 400.0f;
    Light spot;
    spot.transform.SetPosition(560.0f, 60.0f, 512.0f);
    spot.transform.SetRotation(90.0f, 0.0f, 0.0f);
    spot.falloff0 = 400.0f;
    g_Lights = {&omni, &spot};
    CMatrix4 view, projection;
    view.SetLookAt(CVector3(512.0f, 200.0f, -200.0f), CVector3(512.0f, 0.0f, 512.0f), CVector3(0.0f, 1.0f, 0.0f));
    projection.SetPerspectiveFov(1.5707964f, 1.0f, 1.0f, 10000.0f);
    g_Frustum.Build(view, projection);
    const float fSavedFrameTime = g_fFrameTime;
    g_fFrameTime = 0.016f;
    {
        std::vector<std::unique_ptr<CChar>> soldiers;
        for (int i = 0; i < kSoldiers; ++i) {
            auto pSoldier = std::make_unique<CChar>();
            (void)pSoldier->CreateModel(&renderer, nullptr, &mesh);
            pSoldier->m_nSlot = i;
            const CVector3 vAt(400.0f + 30.0f * static_cast<float>(i % 8), 0.0f, 400.0f + 60.0f * static_cast<float>(i / 8));
            pSoldier->m_vPos = vAt;
            pSoldier->m_pModel->SetPosition(vAt);
            pSoldier->m_nMove = CChar::kMoveMoving;
            (void)pSoldier->PlayAnimation(2, 0.0f, -1, 0);  // "run", with its footsteps
            // Spread the light timers, so the searches fall on different frames.
            pSoldier->m_fLightTimer = static_cast<float>(i) / kSoldiers;
            soldiers.push_back(std::move(pSoldier));
        }
        double fUpdate = 0.0, fModel = 0.0;
        for (auto _ : state) {
            const auto t0 = std::chrono::steady_clock::now();
            for (int nSlot = 0; nSlot < kSoldiers; ++nSlot)
                benchmark::DoNotOptimize(soldiers[static_cast<std::size_t>(nSlot)]->Update(&nSlot));
            const auto t1 = std::chrono::steady_clock::now();
            for (auto& pSoldier : soldiers) {
                pSoldier->UpdateModel();
                benchmark::DoNotOptimize(pSoldier->UpdateSkinning(0));
            }
            const auto t2 = std::chrono::steady_clock::now();
            fUpdate += std::chrono::duration<double>(t1 - t0).count();
            fModel += std::chrono::duration<double>(t2 - t1).count();
        }
        if (fModel > 0) state.counters["ratio"] = fUpdate / fModel;
        int nVisible = 0;
        for (const auto& pSoldier : soldiers) nVisible += pSoldier->m_bVisible;
        if (nVisible != kSoldiers) state.SkipWithError("not every soldier was visible");
    }
    g_fFrameTime = fSavedFrameTime;
    g_Lights.clear();
    g_Option = savedOption;
    scene.Close();
    char_calls_fake::Reset();
    soldier_fake::Reset();
}
BENCHMARK(BM_SoldierUpdateFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
