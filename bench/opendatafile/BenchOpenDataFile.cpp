// OpenDataFile, a read of the whole file and CloseDataFile, packed against loose. The packed
// path extracts the entry to disk and deletes it again at every open, which is the cost asked
// about; the counter packed_per_loose is the ratio of the two.
#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "engine/testing/PackWriter.h"

#include <kv/testing/TempInstallTree.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kFileSize = 64 * 1024;

// Text-like bytes: words from a small vocabulary, as the content's lists and scripts are.
std::string ContentBytes() {
    static const char* const kWords[] = {"terrain ", "effect ", "0.25 ", "vehicle ",
                                         "m155 ",    "\r\n",    "tex1 "};
    std::string bytes;
    unsigned nState = 12345;
    while (bytes.size() < kFileSize) {
        nState = nState * 1103515245u + 12345u;
        bytes += kWords[(nState >> 16) % 7];
    }
    bytes.resize(kFileSize);
    return bytes;
}

// The installation, made once for the whole program: Data\Loose.bin on disk and Packed.bin in
// Data\bench.fpk, with Data current.
class CBenchInstall {
public:
    CBenchInstall() {
        const std::string bytes = ContentBytes();
        if (!m_tree.WriteFile("Data/Loose.bin", bytes) || !m_tree.WriteFile("Staging/Packed.bin", bytes))
            Fail("files");
        const std::vector<formats::PackSource> sources = {
            {m_tree.WindowsRoot() + "\\Staging\\Packed.bin", "Packed.bin"}};
        if (!formats::WritePack((m_tree.WindowsRoot() + "\\Data\\bench.fpk").c_str(), sources).isSuccess())
            Fail("pack");
        if (SetupDataFolders() != 1) Fail("data folders");
    }

private:
    [[noreturn]] static void Fail(const char* szWhat) {
        std::fprintf(stderr, "bench_opendatafile: cannot set up the %s\n", szWhat);
        std::abort();
    }
    platform::testing::TempInstallTree m_tree;
};

const CBenchInstall& Install() {
    static const CBenchInstall install;
    return install;
}

void OpenReadClose(benchmark::State& state, const char* szName) {
    std::vector<char> buffer(kFileSize);
    CDataFile* pFile = OpenDataFile(szName);
    if (pFile == nullptr || pFile->read(kFileSize, buffer.data()) != kFileSize)
        state.SkipWithError("read failed");
    benchmark::DoNotOptimize(buffer.data());
    CloseDataFile(pFile);
}

void BM_OpenReadCloseLoose(benchmark::State& state) {
    (void)Install();
    SetCurrentDataFolder(7);
    for (auto _ : state) OpenReadClose(state, "Loose.bin");
    state.SetBytesProcessed(state.iterations() * kFileSize);
}
BENCHMARK(BM_OpenReadCloseLoose);

void BM_OpenReadClosePacked(benchmark::State& state) {
    (void)Install();
    SetCurrentDataFolder(7);
    for (auto _ : state) OpenReadClose(state, "Packed.bin");
    state.SetBytesProcessed(state.iterations() * kFileSize);
}
BENCHMARK(BM_OpenReadClosePacked);

// Both in turn inside one loop, so the ratio compares runs under the same conditions.
void BM_PackedPerLoose(benchmark::State& state) {
    (void)Install();
    SetCurrentDataFolder(7);
    using Clock = std::chrono::steady_clock;
    Clock::duration loose{}, packed{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        OpenReadClose(state, "Loose.bin");
        const auto t1 = Clock::now();
        OpenReadClose(state, "Packed.bin");
        const auto t2 = Clock::now();
        loose += t1 - t0;
        packed += t2 - t1;
    }
    if (loose.count() > 0)
        state.counters["packed_per_loose"] =
            static_cast<double>(packed.count()) / static_cast<double>(loose.count());
}
BENCHMARK(BM_PackedPerLoose);

}  // namespace
