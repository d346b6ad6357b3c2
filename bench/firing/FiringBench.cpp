// A remote soldier's shotgun shot as every client replays it: FireGun with seven pellets (their
// random turns, the shot records and CShotManager::AddShot) against adding seven shot records
// built beforehand along the same directions. The soldier has no model and there is no sound
// manager, so neither side draws or plays. The shot list is emptied untimed after each round. The
// counter "ratio" is FireGun's time over the direct adds'.
#include <kv/crt/Rand.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "game/tables/ItemTable.h"
#include "game/tables/tests/ItemTableText.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/Firing.h"
#include "soldier/chars/ShotManager.h"
#include "soldier/services/fakes/SoldierServicesFake.h"
#include "tools/kvcontent/formats/ItemTableWriter.h"

// The game's managers define the level's shot manager; here it is the benchmark's own.
CShotManager* g_pShotManager = nullptr;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRemoteSlot = 3;

void BM_ShotgunFireOverDirectShotsRatio(benchmark::State& state) {
    formats::ItemTableText table;
    table.rows[3].push_back(formats::MakeItemRow("DI01", "DI01", "DI01"));
    formats::AddWeaponBlocks(table.rows[3].back(), 8, 4);
    formats::SetFiringValue(table.rows[3].back(), EFiringValue::Speed, 3000.0f);
    formats::SetFiringValue(table.rows[3].back(), EFiringValue::Range, 3000.0f);
    formats::SetFiringValue(table.rows[3].back(), EFiringValue::Accuracy, 70.0f);
    if (tables_test::LoadItemTableText(table) != 1) {
        state.SkipWithError("no weapons");
        return;
    }
    soldier_fake::Reset();
    kv_srand(7);
    const ItemData* pShotgun = g_ItemTable.GetItem(0, 3);
    CChar soldier;
    soldier.m_nSlot = kRemoteSlot;
    soldier.m_nWeapon = soldier.m_nWeaponInHand = 0;
    soldier.m_vAimEnd = CVector3(0.0f, 32.0f, 0.0f);
    soldier.m_vAimStart = CVector3(1.0f, 32.0f, 0.0f);
    CShotManager shots;
    g_pShotManager = &shots;
    // The directions of one volley, for the direct side.
    (void)FireGun(&soldier, pShotgun, kRemoteSlot, 1);
    std::vector<ShotEvent> volley(shots.m_Shots.begin(), shots.m_Shots.end());
    shots.Clear();
    Clock::duration fire{}, direct{};
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        benchmark::DoNotOptimize(FireGun(&soldier, pShotgun, kRemoteSlot, 1));
        const Clock::time_point t1 = Clock::now();
        shots.Clear();
        const Clock::time_point t2 = Clock::now();
        for (const ShotEvent& pellet : volley) {
            ShotEvent shot;
            shot.prevPos = shot.pos = soldier.m_vAimEnd;
            shot.velocity = pellet.velocity;
            shot.gravityScale = pellet.gravityScale;
            shot.life = pellet.life;
            shot.kind = 1;
            shot.weaponIndex = soldier.m_nWeaponInHand;
            shot.shooterSlot = kRemoteSlot;
            shot.seatWeaponRow = 1;
            benchmark::DoNotOptimize(shots.AddShot(shot));
        }
        const Clock::time_point t3 = Clock::now();
        shots.Clear();
        fire += t1 - t0;
        direct += t3 - t2;
    }
    state.counters["ratio"] = static_cast<double>(fire.count()) / static_cast<double>(direct.count());
    state.counters["pellets"] = static_cast<double>(volley.size());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(volley.size()));
    g_pShotManager = nullptr;
    g_ItemTable.Clear();
    soldier_fake::Reset();
}
BENCHMARK(BM_ShotgunFireOverDirectShotsRatio)->Unit(benchmark::kMicrosecond)->Iterations(20000);

}  // namespace
