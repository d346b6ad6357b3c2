// MoveLocalChar of the own soldier walking to and fro on the regression scene's test ground, with
// 31 other soldiers of the list standing around it in third person (each one's bounding sphere is
// tested), the scene tree's range query, the supply-box check and the zone tests, against
// CColision::moveEntityHF alone for the same displacement from the same point. The counter "ratio"
// is the whole movement's time over the sweep's: what the movement adds to the collision every
// mover needs. The models run on the recording device; the session is the soldier seams' fake.
#include <kv/d3d8/D3D8.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Collision/move/Colision.h"
#include "bench/support/SoldierBenchScene.h"
#include "engine/renderer/Renderer.h"
#include "engine/services/CharData.h"
#include "engine/services/GameGlobals.h"
#include "game/leveldata/LevelDrawables.h"
#include "models/char/CharMesh.h"
#include "physics/world/PhysicWorld.h"
#include "render/effects/CommandEffects.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/CharMovement.h"
#include "soldier/chars/SoldierList.h"
#include "soldier/chars/SoldierSlots.h"
#include "soldier/chars/models/CharModel.h"
#include "soldier/services/fakes/SoldierServicesFake.h"
#include "tools/kvcontent/formats/CharMeshWriter.h"

// No decal manager in the benchmark: no soldier here dies.
void Effects::AddDecal(const CVector3&, const CVector3&, int, float) {}

namespace {

constexpr int kOthers = 31;
constexpr int kOwn = 0;

void BM_SoldierMoveFrame(benchmark::State& state) {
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
    soldier_fake::Reset();
    soldier_fake::Get().bSession = true;
    soldier_fake::Get().nOwnSlot = kOwn;
    g_pPhysicWorld = &scene.pScene->World();
    g_pTerrain = const_cast<CTerrain*>(&scene.pScene->Ground());
    const float fSavedFrameTime = g_fFrameTime;
    g_fFrameTime = 0.016f;
    {
        CharData::Clear();
        std::vector<std::unique_ptr<CChar>>& slots = soldier_list::Slots();
        for (int i = 0; i <= kOthers; ++i) {
            auto pSoldier = std::make_unique<CChar>();
            (void)pSoldier->CreateModel(&renderer, nullptr, &mesh);
            pSoldier->m_nSlot = i;
            pSoldier->m_nView = CChar::kViewThirdPerson;
            const CVector3 vAt(400.0f + 40.0f * static_cast<float>(i % 8), 0.0f, 400.0f + 40.0f * static_cast<float>(i / 8));
            pSoldier->m_vPos = vAt;
            pSoldier->m_pModel->SetPosition(vAt);
            slots[static_cast<std::size_t>(i)] = std::move(pSoldier);
        }
        CChar& own = *slots[kOwn];
        own.m_nView = CChar::kViewFirstPerson;
        double fMove = 0.0, fSweep = 0.0;
        int nFrame = 0;
        for (auto _ : state) {
            // To and fro along x, a second each way.
            const CVector3 vWish((nFrame++ / 60) % 2 == 0 ? 144.0f : -144.0f, 0.0f, 0.0f);
            const CVector3 vFrom = own.m_vPos;
            const auto t0 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(MoveLocalChar(&own, &vWish));
            const auto t1 = std::chrono::steady_clock::now();
            CVector3 vAt = vFrom;
            CVector3 d = own.m_vPos.Subtract(vFrom);
            benchmark::DoNotOptimize(g_Colision.moveEntityHF(vAt, d));
            const auto t2 = std::chrono::steady_clock::now();
            fMove += std::chrono::duration<double>(t1 - t0).count();
            fSweep += std::chrono::duration<double>(t2 - t1).count();
        }
        if (fSweep > 0) state.counters["ratio"] = fMove / fSweep;
        CharData::Clear();
    }
    g_fFrameTime = fSavedFrameTime;
    g_pTerrain = nullptr;
    g_pPhysicWorld = nullptr;
    scene.Close();
    soldier_fake::Reset();
}
BENCHMARK(BM_SoldierMoveFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
