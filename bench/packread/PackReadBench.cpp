// Reading a 4 MiB pack entry through CCompressFile, against zlib inflating the same blocks from
// memory. The counter "ratio" is CCompressFile's time over raw zlib's: the cost of the file
// reads, the seeks and the block cache on top of the inflate itself. "throughput_ratio" is its
// inverse, CCompressFile's throughput as a share of raw zlib's; the goal is 0.9 or more.
#include "engine/file/CompressFile.h"
#include "engine/file/PackFile.h"
#include "engine/testing/PackWriter.h"

#include <kv/crt/Stdio.h>
#include <kv/testing/FileBytes.h>
#include <kv/testing/TempInstallTree.h>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kEntrySize = 4u << 20;
constexpr int kBlockSize = 8192;

// Content of the kind packs hold: mostly text-like lines with some binary noise.
std::string MakeContent() {
    std::string s;
    s.reserve(kEntrySize);
    uint32_t x = 0x1234567u;
    while (s.size() < kEntrySize) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        if (x % 4 == 0)
            s += static_cast<char>(x >> 24);
        else
            s += "vertex 0.25 1.5 -3.75 normal 0 1 0\n"[x % 36];
    }
    s.resize(kEntrySize);
    return s;
}

using platform::testing::ReadBytes;
using platform::testing::WriteBytes;

uint32_t GetLE32(const std::string& b, std::size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
           (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24);
}

void BM_PackEntryRead(benchmark::State& state) {
    platform::testing::TempInstallTree tree;
    const std::string src = tree.WindowsRoot() + "\\Data\\entry.bin";
    const std::string packPath = tree.WindowsRoot() + "\\Data\\bench.fpk";
    const std::string content = MakeContent();
    std::string packBytes;
    if (!WriteBytes(src, content) ||
        formats::WritePack(packPath.c_str(), {{src, "entry.bin"}}, kBlockSize) != CError::Success() ||
        !ReadBytes(packPath, packBytes)) {
        state.SkipWithError("could not write the pack");
        return;
    }
    CPackFile pack;
    if (pack.open(packPath.c_str()) != CError::Success()) {
        state.SkipWithError("could not open the pack");
        return;
    }
    // The same blocks, located once, for the raw inflate.
    struct Block {
        std::size_t at;
        uint32_t n, p;
    };
    std::vector<Block> blocks;
    for (std::size_t at = static_cast<std::size_t>(pack.m_pFirstEntry->m_nOffset) - 1;
         blocks.size() < kEntrySize / kBlockSize + 1;) {
        const Block b{at + 8, GetLE32(packBytes, at), GetLE32(packBytes, at + 4)};
        blocks.push_back(b);
        at += 8 + b.p;
    }

    std::vector<char> out(kEntrySize);
    double fFileSeconds = 0, fRawSeconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        CCompressFile file;
        if (file.initialize(nullptr, &pack, pack.m_pFirstEntry) != CError::Success() ||
            file.read(static_cast<int>(kEntrySize), out.data()) != static_cast<int>(kEntrySize)) {
            state.SkipWithError("read failed");
            break;
        }
        (void)file.finalize();
        benchmark::DoNotOptimize(out.data());
        const auto t1 = std::chrono::steady_clock::now();
        std::size_t nAt = 0;
        for (const Block& b : blocks) {
            uLongf nLen = b.n;
            uncompress(reinterpret_cast<Bytef*>(out.data() + nAt), &nLen,
                       reinterpret_cast<const Bytef*>(packBytes.data() + b.at), b.p);
            nAt += nLen;
        }
        benchmark::DoNotOptimize(out.data());
        const auto t2 = std::chrono::steady_clock::now();
        fFileSeconds += std::chrono::duration<double>(t1 - t0).count();
        fRawSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kEntrySize));
    if (fRawSeconds > 0) state.counters["ratio"] = fFileSeconds / fRawSeconds;
    if (fFileSeconds > 0) state.counters["throughput_ratio"] = fRawSeconds / fFileSeconds;
    (void)pack.finalize();
}

BENCHMARK(BM_PackEntryRead)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
