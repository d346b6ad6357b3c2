// CProfiler::Begin and End inside a tree shaped like a frame's (about 30 sections in three
// levels) against a bare platform::ReadProfilerTicks. The "ratio" counter of the pair benchmark is
// its time per pair divided by the time of one clock read: a pair reads the clock twice, so about
// 2 means the tree walk costs next to nothing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "engine/profiler/Profiler.h"

#include <kv/win32/Time.h>

namespace {

// 1 frame section, 5 passes, 4 steps per pass below the first three, one leaf each: 30 names.
constexpr int kPasses = 5;
constexpr int kSteps = 4;
char s_szFrame[] = "Frame";
char s_szPass[kPasses][8] = {"Pass0", "Pass1", "Pass2", "Pass3", "Pass4"};
char s_szStep[kPasses][kSteps][8] = {};
char s_szLeaf[] = "Leaf";

void BuildTree() {
    for (int p = 0; p < kPasses; ++p)
        for (int s = 0; s < kSteps; ++s) {
            s_szStep[p][s][0] = static_cast<char>('a' + p);
            s_szStep[p][s][1] = static_cast<char>('0' + s);
        }
    CProfiler::Begin(s_szFrame);
    for (int p = 0; p < kPasses; ++p) {
        CProfiler::Begin(s_szPass[p]);
        for (int s = 0; s < kSteps; ++s) {
            CProfiler::Begin(s_szStep[p][s]);
            if (p < 3) {
                CProfiler::Begin(s_szLeaf);
                CProfiler::End();
            }
            CProfiler::End();
        }
        CProfiler::End();
    }
    CProfiler::End();
}

double NanosecondsPer(int64_t nIterations, std::chrono::steady_clock::duration d) {
    return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count()) /
           static_cast<double>(nIterations);
}

constexpr int64_t kReference = 2000000;

// One clock read, timed outside Google Benchmark's loop for the ratio.
double ClockReadNs() {
    uint64_t nSum = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (int64_t i = 0; i < kReference; ++i) nSum += platform::ReadProfilerTicks();
    const auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(nSum);
    return NanosecondsPer(kReference, t1 - t0);
}

void BM_ReadProfilerTicks(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(platform::ReadProfilerTicks());
}

// The deepest step of the last pass (the newest sibling lists are searched from their head, the
// first pass's steps from their tail), opened and closed inside its open parents.
void BM_BeginEndInTree(benchmark::State& state) {
    BuildTree();
    CProfiler::Begin(s_szFrame);
    CProfiler::Begin(s_szPass[0]);
    const char* szSection = s_szStep[0][0];  // oldest child of its parent: the longest search
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        CProfiler::Begin(szSection);
        CProfiler::End();
    }
    const auto t1 = std::chrono::steady_clock::now();
    CProfiler::End();
    CProfiler::End();
    state.counters["ratio"] = NanosecondsPer(state.iterations(), t1 - t0) / ClockReadNs();
}

}  // namespace

BENCHMARK(BM_ReadProfilerTicks);
BENCHMARK(BM_BeginEndInTree);
