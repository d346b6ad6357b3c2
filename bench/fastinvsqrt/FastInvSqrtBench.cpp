// FastInvSqrt against 1.0f / std::sqrt over the same array of lengths. The "ratio" counter of the
// last benchmark is FastInvSqrt's time divided by the library's: below 1 means the bit trick
// still pays for itself on this machine.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/math/FloatMath.h"

namespace {

constexpr std::size_t kCount = 4099;  // odd, so no loop divides evenly into vector lanes

// Squared lengths from 1e-4 to 1e4, as culling and normalisation see them; a fixed
// multiplicative walk, so every run sees the same numbers.
std::vector<float> MakeInputs() {
    std::vector<float> v(kCount);
    std::uint32_t nState = 12345u;
    for (float& x : v) {
        nState = nState * 1664525u + 1013904223u;
        x = std::pow(10.0f, -4.0f + 8.0f * static_cast<float>(nState >> 8) / 16777216.0f);
    }
    return v;
}

const std::vector<float>& Inputs() {
    static const std::vector<float> v = MakeInputs();  // built once, read only
    return v;
}

void RunFast(const std::vector<float>& in, std::vector<float>& out) {
    for (std::size_t i = 0; i < in.size(); ++i) out[i] = FastInvSqrt(in[i]);
}

void RunLibrary(const std::vector<float>& in, std::vector<float>& out) {
    for (std::size_t i = 0; i < in.size(); ++i) out[i] = 1.0f / std::sqrt(in[i]);
}

void BM_FastInvSqrt(benchmark::State& state) {
    std::vector<float> out(kCount);
    for (auto _ : state) {
        RunFast(Inputs(), out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kCount));
}
BENCHMARK(BM_FastInvSqrt);

void BM_LibraryInvSqrt(benchmark::State& state) {
    std::vector<float> out(kCount);
    for (auto _ : state) {
        RunLibrary(Inputs(), out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kCount));
}
BENCHMARK(BM_LibraryInvSqrt);

// Both loops timed back to back in each iteration, so the ratio compares like with like.
void BM_FastOverLibraryRatio(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    std::vector<float> out(kCount);
    Clock::duration fast{}, library{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        RunFast(Inputs(), out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        RunLibrary(Inputs(), out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        fast += t1 - t0;
        library += t2 - t1;
    }
    state.counters["ratio"] =
        library.count() > 0 ? static_cast<double>(fast.count()) / static_cast<double>(library.count()) : 0.0;
}
BENCHMARK(BM_FastOverLibraryRatio);

}  // namespace
