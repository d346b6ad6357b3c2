// LookupAirfoil on the generated 361-row table at angles from 0 to 180 degrees, as every wing
// calls it each 0.01 s step, against a binary search (std::upper_bound) over the same rows doing
// the same interpolation. The "ratio" counter is the lookup's time over the binary search's: the
// lookup walks the rows from the first, so it grows with the table.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "physics/world/PhysicWorld.h"
#include "tools/kvcontent/formats/AirfoilWriter.h"

namespace {

constexpr std::size_t kAngles = 4099;

void FillWorld(CPhysicWorld& world) {
    for (const formats::AirfoilRow& row : formats::DemoAirfoilRows())
        world.m_airfoil.emplace_back(row[0], row[1], row[2]);
}

const CPhysicWorld& World() {
    // Built once, read only; the world owns rigid-body objects and is not copied.
    static CPhysicWorld world;
    static const bool bFilled = (FillWorld(world), true);
    (void)bFilled;
    return world;
}

std::vector<float> MakeAngles() {
    std::vector<float> angles(kAngles);
    std::uint32_t nState = 2024u;
    for (float& f : angles) {
        nState = nState * 1664525u + 1013904223u;
        f = 180.0f * static_cast<float>(nState >> 8) / 16777216.0f;
    }
    return angles;
}

const std::vector<float>& Angles() {
    static const std::vector<float> angles = MakeAngles();
    return angles;
}

float RunLookup() {
    float fSum = 0.0f;
    CVector3 out;
    for (float f : Angles()) {
        if (World().LookupAirfoil(f, out)) fSum += out.y;
    }
    return fSum;
}

float RunBinarySearch() {
    const std::vector<CVector3>& rows = World().m_airfoil;
    float fSum = 0.0f;
    for (float f : Angles()) {
        auto it =
            std::upper_bound(rows.begin(), rows.end(), f, [](float a, const CVector3& r) { return a < r.x; });
        if (it == rows.begin() || it == rows.end()) continue;
        const CVector3& lo = *(it - 1);
        const CVector3& hi = *it;
        const float t = (f - lo.x) / (hi.x - lo.x);
        fSum += lo.y + (hi.y - lo.y) * t;
    }
    return fSum;
}

void BM_LookupAirfoil(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(RunLookup());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kAngles));
}
BENCHMARK(BM_LookupAirfoil);

void BM_BinarySearch(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(RunBinarySearch());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kAngles));
}
BENCHMARK(BM_BinarySearch);

// Both timed back to back in each iteration, so the ratio compares like with like.
void BM_LookupOverBinarySearchRatio(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Clock::duration lookup{}, search{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(RunLookup());
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(RunBinarySearch());
        const auto t2 = Clock::now();
        lookup += t1 - t0;
        search += t2 - t1;
    }
    state.counters["ratio"] =
        search.count() > 0 ? static_cast<double>(lookup.count()) / static_cast<double>(search.count()) : 0.0;
}
BENCHMARK(BM_LookupOverBinarySearchRatio);

}  // namespace
