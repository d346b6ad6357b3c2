// A "StaticObject.dat" of 10,000 Position, Rotate and Scale lines each, read through the common
// syntax with the object file's transform keys (every line parsed into a transform and its world
// matrix rebuilt), against ReadDataFileLine alone over the same file. The counter
// syntax_per_read is the ratio of the two.
#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "game/world/MapFileSyntax.h"

#include <kv/testing/TempInstallTree.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kEntries = 10000;

// Gives 30,000 lines, three per entry, with fields separated by slashes and lines ending in CR LF.
// Entry 100 yields "StandardMesh.Position 100.5/3/-9.25" (100 % 97 = 3, 100 % 13 = 9), then
// "StandardMesh.Rotate 0/100/0" and a fixed Scale line.
std::string ObjectLines() {
    std::string text;
    char szLine[128];
    for (int i = 0; i < kEntries; ++i) {
        std::snprintf(szLine, sizeof szLine, "StandardMesh.Position %d.5/%d/-%d.25\r\n", i, i % 97, i % 13);
        text += szLine;
        std::snprintf(szLine, sizeof szLine, "StandardMesh.Rotate 0/%d/0\r\n", i % 360);
        text += szLine;
        text += "StandardMesh.Scale 1/1.5/1\r\n";
    }
    return text;
}

class CBenchInstall {
public:
    CBenchInstall() {
        // The || runs left to right: the file is on disk before SetupDataFolders is called, and a
        // failed write skips that call.
        if (!m_tree.WriteFile("Maps/Bench/StaticObject.dat", ObjectLines()) || SetupDataFolders() != 1) {
            std::fprintf(stderr, "bench_mapfilesyntax: cannot set up the installation\n");
            std::abort();
        }
    }

private:
    platform::testing::TempInstallTree m_tree;
};

// The static is built on the first call and kept until exit, so the library can call the benchmark
// again with larger iteration counts without writing the file anew.
const CBenchInstall& Install() {
    static const CBenchInstall install;
    return install;
}

struct Current {
    CTransform transform;
};

// The generated text has no Name lines, so the first two handlers have nothing to do here; the
// other three each write into the one shared transform.
constexpr MapKey<Current> kKeys[] = {
    {"StandardMesh.Name", [](Current&, const MapLine&) {}},
    {"TreeMesh.Name", [](Current&, const MapLine&) {}},
    {"StandardMesh.Position", [](Current& c, const MapLine& line) { line.Position(c.transform); }},
    {"StandardMesh.Rotate", [](Current& c, const MapLine& line) { line.Rotation(c.transform); }},
    {"StandardMesh.Scale", [](Current& c, const MapLine& line) { line.Scale(c.transform); }},
};

// Opens the file afresh on each pass, as ReadLinesAlone does, so the cost of opening weighs on
// both sides of the ratio.
void ReadWithSyntax(benchmark::State& state) {
    DataFilePtr pFile = OpenMapDataFile("Bench\\StaticObject.dat");
    if (!pFile) return state.SkipWithError("open failed");
    Current current;
    CDataFileLineSource source(pFile.get());
    ReadMapLines<Current>(source, "StaticObject.dat", kKeys, current);
    benchmark::DoNotOptimize(current.transform.world.m[3][0]);
}

void ReadLinesAlone(benchmark::State& state) {
    DataFilePtr pFile = OpenMapDataFile("Bench\\StaticObject.dat");
    if (!pFile) return state.SkipWithError("open failed");
    char szLine[kMapLineSize];
    std::size_t nChars = 0;
    // The end test alone stops the loop; a null read adds nothing. Despite its name, nChars grows
    // by at most one per line, counting those that are not empty.
    while (!IsDataFileEnd(pFile.get()))
        if (ReadDataFileLine(szLine, sizeof szLine, pFile.get()) != nullptr) nChars += szLine[0] != '\0';
    benchmark::DoNotOptimize(nChars);
}

void BM_SyntaxPerRead(benchmark::State& state) {
    (void)Install();
    SetCurrentDataFolder(5);
    using Clock = std::chrono::steady_clock;
    Clock::duration read{}, syntax{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        ReadLinesAlone(state);
        const auto t1 = Clock::now();
        ReadWithSyntax(state);
        const auto t2 = Clock::now();
        read += t1 - t0;
        // Durations are summed over all iterations and divided once at the end, so a single noisy
        // iteration weighs only by its length.
        syntax += t2 - t1;
    }
    if (read.count() > 0)
        state.counters["syntax_per_read"] =
            static_cast<double>(syntax.count()) / static_cast<double>(read.count());
    // Counts the 30,000 lines once per iteration although both passes read them, and the library's
    // own time covers both.
    state.SetItemsProcessed(state.iterations() * kEntries * 3);
}
BENCHMARK(BM_SyntaxPerRead)->Unit(benchmark::kMillisecond);

}  // namespace
