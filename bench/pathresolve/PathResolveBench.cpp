// Opening "data\maps\LEVEL01\Terrain.DAT" through the case-insensitive lookup, against kv_fopen of
// the exact-case path, which takes the lookup's fast path (one stat). The ratio of the two times
// is the price of content that spells names with another case.
#include <kv/crt/Stdio.h>
#include <kv/fs/CurrentDir.h>
#include <kv/testing/TempInstallTree.h>

#include <benchmark/benchmark.h>
#include <utime.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// A tree with enough neighbours in each folder that a listing costs what it would in a real install.
// Removed again when the program ends.
platform::testing::TempInstallTree& Tree() {
    static platform::testing::TempInstallTree s_tree;
    static const bool s_bFilled = [] {
        for (int i = 0; i < 50; ++i) {
            const std::string n = std::to_string(i);
            if (!s_tree.WriteFile("Data/file" + n + ".lua", "x") ||
                !s_tree.WriteFile("Data/Maps/map" + n + ".kmp", "x") ||
                !s_tree.WriteFile("Data/Maps/Level01/part" + n + ".dat", "x"))
                return false;
        }
        if (!s_tree.WriteFile("Data/Maps/Level01/terrain.dat", "terrain")) return false;
        // An installed game's folders are old; fresh ones are listed anew on every lookup.
        const utimbuf anHourAgo{::time(nullptr) - 3600, ::time(nullptr) - 3600};
        for (const char* folder : {"", "Data", "Data/Maps", "Data/Maps/Level01"})
            if (::utime(s_tree.NativePath(folder).c_str(), &anHourAgo) != 0) return false;
        return true;
    }();
    if (!s_bFilled) std::abort();
    return s_tree;
}

void OpenAndClose(benchmark::State& state, const char* path) {
    const std::string root = Tree().WindowsRoot();
    platform::fs::SetThreadDirectory(root);
    for (auto _ : state) {
        FILE* f = kv_fopen(path, "rb");
        if (!f) {
            state.SkipWithError("open failed");
            return;
        }
        std::fclose(f);
    }
}

void BM_OpenExactCase(benchmark::State& state) {
    OpenAndClose(state, "Data\\Maps\\Level01\\terrain.dat");
}
void BM_OpenMixedCase(benchmark::State& state) {
    OpenAndClose(state, "data\\maps\\LEVEL01\\Terrain.DAT");
}

// Both opens in each iteration; the time reported is the mixed-case one, and "ratio" is its total
// over the exact-case total, so the figure holds even when the machine's speed drifts.
void BM_MixedOverExactRatio(benchmark::State& state) {
    platform::fs::SetThreadDirectory(Tree().WindowsRoot());
    double fExact = 0.0;
    double fMixed = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        FILE* exact = kv_fopen("Data\\Maps\\Level01\\terrain.dat", "rb");
        const auto t1 = std::chrono::steady_clock::now();
        FILE* mixed = kv_fopen("data\\maps\\LEVEL01\\Terrain.DAT", "rb");
        const auto t2 = std::chrono::steady_clock::now();
        if (!exact || !mixed) {
            state.SkipWithError("open failed");
            return;
        }
        std::fclose(exact);
        std::fclose(mixed);
        fExact += std::chrono::duration<double>(t1 - t0).count();
        fMixed += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
    }
    if (fExact > 0.0) state.counters["ratio"] = fMixed / fExact;
}

BENCHMARK(BM_OpenExactCase);
BENCHMARK(BM_OpenMixedCase);
BENCHMARK(BM_MixedOverExactRatio)->UseManualTime();

}  // namespace
