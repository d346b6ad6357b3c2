// ClearGameData runs at every map change and round end. Its time over a level of 1,000 records of
// each kind and 200 placed decorations is reported against deleting the same objects in a plain
// loop; the ratio is the cost of the ordered release, the loader check and the round resets.
#include "engine/services/GameData.h"
#include "game/leveldata/LevelData.h"
#include "game/world/LevelContainers.h"
#include "models/deco/Decoration.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr int kRecords = 1000;
constexpr int kPlaced = 200;

void FillLevel() {
    for (int i = 0; i < kRecords; ++i) {
        g_Occlusions.push_back(new Occlusion);
        g_Lights.push_back(new Light);
        g_PlayerSpawns.push_back(new PlayerSpawn);
        auto* pPoint = new ControlPoint;
        pPoint->spawns.push_back(g_PlayerSpawns.back());
        LevelData::ControlPoints.push_back(pPoint);
        g_ControlPointDefaults.push_back(new ControlPoint);
        g_ObjectSpawns.push_back(new ObjectSpawn);
        g_BombSites.push_back(new BombSite);
        auto* pLadder = new LadderInfo;
        pLadder->nodes.resize(2);
        g_Ladders.push_back(pLadder);
    }
    for (int i = 0; i < kPlaced; ++i) g_Decorations.push_back(new CDecoration(nullptr, nullptr, 1));
}

template <typename T>
void FreeAll(std::vector<T*>& items) {
    for (T* p : items) delete p;
    items.clear();
}

void FreePlainly() {
    FreeAll(g_Occlusions);
    FreeAll(g_Lights);
    FreeAll(g_PlayerSpawns);
    FreeAll(LevelData::ControlPoints);
    FreeAll(g_ControlPointDefaults);
    FreeAll(g_ObjectSpawns);
    FreeAll(g_BombSites);
    FreeAll(g_Ladders);
    for (CDecoration* p : g_Decorations) {
        p->Release();
        delete p;
    }
    g_Decorations.clear();
}

void BM_ClearGameDataOverPlainFreeRatio(benchmark::State& state) {
    double fPlain = 0.0;
    double fClear = 0.0;
    for (auto _ : state) {
        FillLevel();
        const auto t0 = std::chrono::steady_clock::now();
        FreePlainly();
        const auto t1 = std::chrono::steady_clock::now();
        FillLevel();
        const auto t2 = std::chrono::steady_clock::now();
        ClearGameData();
        const auto t3 = std::chrono::steady_clock::now();
        if (!g_Occlusions.empty() || !g_Decorations.empty()) {
            state.SkipWithError("the level was not cleared");
            break;
        }
        fPlain += std::chrono::duration<double>(t1 - t0).count();
        fClear += std::chrono::duration<double>(t3 - t2).count();
        state.SetIterationTime(std::chrono::duration<double>(t3 - t2).count());
    }
    if (fPlain > 0.0) state.counters["ratio"] = fClear / fPlain;
}

}  // namespace

BENCHMARK(BM_ClearGameDataOverPlainFreeRatio)->UseManualTime()->Unit(benchmark::kMicrosecond);
