// The trace pass with 500 bullets in flight: CShotManager::Render, which looks up each shot's
// weapon, rolls and builds its two crossed ribbons and sets the additive states, against the same
// 500 pairs of ribbon strips drawn from vertices prepared beforehand with DrawPrimitiveUP alone.
// Both run on the recording device, one frame each, the call log emptied untimed between frames.
// The counter "ratio" is the manager's time over the bare draws'.
#include <kv/crt/Rand.h>
#include <kv/d3d8/CallLog.h>
#include <kv/d3d8/D3D8.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "engine/renderer/Renderer.h"
#include "engine/texture/tests/RecordDevice.h"
#include "game/leveldata/SpriteVertex.h"
#include "game/tables/ItemTable.h"
#include "game/tables/tests/ItemTableText.h"
#include "soldier/chars/ShotManager.h"
#include "soldier/services/fakes/SoldierServicesFake.h"
#include "tools/kvcontent/formats/ItemTableWriter.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kTraces = 500;

void BM_ShotTracesOverBareDrawsRatio(benchmark::State& state) {
    CRenderer renderer;
    if (!texture_test::CreateRecordDevice(renderer)) {
        state.SkipWithError("no recording device");
        return;
    }
    platform::d3d::CCallLog* pLog = platform::d3d::GetMutableCallLog(renderer.m_pd3dDevice.get());
    formats::ItemTableText table;
    table.rows[3].push_back(formats::MakeItemRow("DB01", "DB01", "DB01"));
    formats::AddWeaponBlocks(table.rows[3].back(), 30, 4);
    if (pLog == nullptr || tables_test::LoadItemTableText(table) != 1) {
        state.SkipWithError("no call log or weapons");
        return;
    }
    soldier_fake::Reset();
    kv_srand(500);
    {
        CShotManager shots;
        // Bullets fanned out through the view, each well past its muzzle.
        for (int n = 0; n < kTraces; ++n) {
            const float f = static_cast<float>(n) / kTraces;
            ShotEvent shot;
            shot.kind = 1;
            shot.weaponIndex = 0;
            shot.pos = CVector3(-500.0f + 1000.0f * f, 50.0f * f, 0.0f);
            shot.velocity = CVector3(0.0f, 0.0f, 3000.0f);
            (void)shots.AddShot(shot);
            ShotEvent& kept = shots.m_Shots.back();
            kept.pos = kept.pos.Add(CVector3(0.0f, 0.0f, 400.0f));
            kept.prevPos = kept.pos.Subtract(CVector3(0.0f, 0.0f, 30.0f));
        }
        // One scene for the whole run. The same ribbons, built once.
        (void)renderer.BeginScene();
        (void)shots.Render(&renderer);
        std::vector<std::vector<SpriteVertex>> strips;
        for (std::size_t k = 0; k < pLog->DrawCount(); ++k) {
            const platform::d3d::CDrawRecord& draw = pLog->Draw(k);
            const auto* pVertices = reinterpret_cast<const SpriteVertex*>(draw.upVertices.data());
            strips.emplace_back(pVertices, pVertices + draw.nVertices);
        }
        Clock::duration manager{}, bare{};
        for (auto _ : state) {
            pLog->Clear();
            const Clock::time_point t0 = Clock::now();
            benchmark::DoNotOptimize(shots.Render(&renderer));
            const Clock::time_point t1 = Clock::now();
            pLog->Clear();
            const Clock::time_point t2 = Clock::now();
            for (const std::vector<SpriteVertex>& strip : strips)
                benchmark::DoNotOptimize(
                    renderer.DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip.data(), sizeof(SpriteVertex)));
            const Clock::time_point t3 = Clock::now();
            manager += t1 - t0;
            bare += t3 - t2;
        }
        (void)renderer.EndScene();
        state.counters["ratio"] = static_cast<double>(manager.count()) / static_cast<double>(bare.count());
        state.counters["strips"] = static_cast<double>(strips.size());
        state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kTraces);
    }
    g_ItemTable.Clear();
    texture_test::ReleaseRecordDevice(renderer);
}
BENCHMARK(BM_ShotTracesOverBareDrawsRatio)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace
