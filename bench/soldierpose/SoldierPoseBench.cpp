// CCharModelBase::Update of 32 soldiers' body models (CCharModel, with the flinch, leg yaw, spine
// pitch, twist, lean, kick and head corrections running) against 32 plain CCharModelBase updates
// of the same generated soldier mesh, one frame each. The counter "ratio" is the soldiers' time
// over the plain models': what the pose corrections add to every soldier's frame. The models run
// on the recording device.
#include <kv/d3d8/D3D8.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/renderer/Renderer.h"
#include "engine/services/GameGlobals.h"
#include "engine/texture/tests/RecordDevice.h"
#include "models/char/CharMesh.h"
#include "models/char/CharModelBase.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/models/CharModel.h"
#include "tools/kvcontent/formats/CharMeshWriter.h"

namespace {

constexpr int kSoldiers = 32;

void BM_SoldierPoseFrame(benchmark::State& state) {
    CRenderer renderer;
    if (!texture_test::CreateRecordDevice(renderer)) {
        state.SkipWithError("no recording device");
        return;
    }
    std::vector<std::uint8_t> bytes = formats::CharMeshBytes(formats::MakeThirdPersonSoldier());
    FILE* pFile = fmemopen(bytes.data(), bytes.size(), "rb");
    CCharMesh mesh;
    const int nLoaded = pFile != nullptr ? mesh.Load(pFile) : 0;
    if (pFile != nullptr) std::fclose(pFile);
    if (nLoaded != 1) {
        state.SkipWithError("cannot load the soldier");
        return;
    }
    const float fSavedFrameTime = g_fFrameTime;
    g_fFrameTime = 0.016f;
    {
        std::vector<std::unique_ptr<CChar>> soldiers;
        std::vector<std::unique_ptr<CCharModelBase>> plain;
        for (int i = 0; i < kSoldiers; ++i) {
            auto pSoldier = std::make_unique<CChar>();
            (void)pSoldier->CreateModel(&renderer, nullptr, &mesh);
            (void)pSoldier->PlayAnimation(2, 0.0f, -1, 0);  // "run"
            pSoldier->m_fPitch = 20.0f;
            pSoldier->m_fLean = 10.0f;
            pSoldier->m_fSpineTwist = 15.0f;
            pSoldier->m_fHeadTwist = 5.0f;
            soldiers.push_back(std::move(pSoldier));
            plain.push_back(std::make_unique<CCharModelBase>(&mesh, &renderer, nullptr, 3000, 7000));
            (void)plain.back()->SetMotion(1, 0.0f, -1);
        }
        double fSoldiers = 0.0, fPlain = 0.0;
        int nFrame = 0;
        for (auto _ : state) {
            // Every soldier flinches, turns its legs and takes a kick now and then.
            if (nFrame++ % 50 == 0)
                for (auto& pSoldier : soldiers) {
                    pSoldier->SetHitReaction(static_cast<std::int16_t>(nFrame % 13), 2.0f, 0.8f);
                    pSoldier->SetLegYaw(pSoldier->m_fLegYawTarget > 0.0f ? -45.0f : 45.0f);
                    pSoldier->m_fKickAngle = 30.0f;
                }
            const auto t0 = std::chrono::steady_clock::now();
            for (auto& pSoldier : soldiers) (void)pSoldier->m_pModel->Update();
            const auto t1 = std::chrono::steady_clock::now();
            for (auto& pModel : plain) (void)pModel->Update();
            const auto t2 = std::chrono::steady_clock::now();
            fSoldiers += std::chrono::duration<double>(t1 - t0).count();
            fPlain += std::chrono::duration<double>(t2 - t1).count();
        }
        if (fPlain > 0) state.counters["ratio"] = fSoldiers / fPlain;
    }
    g_fFrameTime = fSavedFrameTime;
    texture_test::ReleaseRecordDevice(renderer);
}
BENCHMARK(BM_SoldierPoseFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
