// Reading a 64 MiB deflated entry of a patch archive through CZipReader in 65535-byte pieces,
// against zlib inflating the same raw stream from memory into the same pieces. The counter
// "ratio" is the reader's time over raw zlib's: the cost of the 16 KiB file reads and the CRC-32
// on top of the inflate itself. "throughput_ratio" is its inverse.
#include "patcher/common/ZipException.h"
#include "patcher/common/ZipReader.h"
#include "patcher/testing/ZipCraftedArchives.h"
#include "patcher/testing/ZipWriter.h"

#include <kv/testing/FileBytes.h>
#include <kv/testing/TempInstallTree.h>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kEntrySize = 64u << 20;
// One byte short of 64 KiB, so the pieces do not line up with power-of-two buffers. The 67108864
// bytes of the entry make 1024 full pieces and a last one of 1024 bytes.
constexpr uint32_t kPiece = 65535;

void BM_ZipEntryRead(benchmark::State& state) {
    platform::testing::TempInstallTree tree;
    const std::string path = tree.WindowsRoot() + "\\Data\\bench.zip";
    const std::string content = patcher::testing::ZipTestContent(kEntrySize);
    const std::string packed = patcher::testing::DeflateRaw(content);
    patcher::testing::ZipEntrySpec entry = patcher::testing::DeflatedZipEntry("big.bin", content);
    // The archive carries the very bytes that the raw loop inflates below, so both sides do the
    // same inflate work.
    entry.oPacked = packed;
    if (!platform::testing::WriteBytes(path, patcher::testing::WriteZip({entry}))) {
        state.SkipWithError("could not write the archive");
        return;
    }
    std::vector<char> out(kPiece);
    double fReaderSeconds = 0, fRawSeconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        std::size_t nTotal = 0;
        CZipReader reader;
        try {
            // The thrown strings end in catch (...), which zeroes nTotal, so the size check after
            // the timing reports the failure.
            if (!reader.Open(path.c_str()) || !reader.OpenFile(0)) throw "open";
            uint32_t n = 0;
            while ((n = reader.ReadFile(out.data(), kPiece)) > 0) {
                benchmark::DoNotOptimize(out.data());
                nTotal += n;
            }
            if (reader.CloseFile() != 1) throw "close";
        } catch (CZipException* e) {
            // The exception arrives as a pointer, so the handler has to dispose of it.
            e->Delete();
            nTotal = 0;
        } catch (...) {
            nTotal = 0;
        }
        // Runs after a failure too, and inside the timed span, so closing counts towards the
        // reader's time.
        reader.Close();
        const auto t1 = std::chrono::steady_clock::now();
        z_stream s{};
        // Negative window bits select a raw deflate stream, without zlib header or trailer.
        inflateInit2(&s, -MAX_WBITS);
        s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
        s.avail_in = static_cast<uInt>(packed.size());
        int iRet = Z_OK;
        // Z_OK means that there is more to do. Z_STREAM_END ends the loop on success, and an error
        // code ends it on a damaged or short stream.
        while (iRet == Z_OK) {
            s.next_out = reinterpret_cast<Bytef*>(out.data());
            s.avail_out = kPiece;
            iRet = inflate(&s, Z_SYNC_FLUSH);
            benchmark::DoNotOptimize(out.data());
        }
        inflateEnd(&s);
        const auto t2 = std::chrono::steady_clock::now();
        if (nTotal != kEntrySize || iRet != Z_STREAM_END) {
            state.SkipWithError("the entry did not read back whole");
            break;
        }
        fReaderSeconds += std::chrono::duration<double>(t1 - t0).count();
        fRawSeconds += std::chrono::duration<double>(t2 - t1).count();
        // Manual time reports the reader's span alone. Without it the zlib pass of the same
        // iteration would count as well.
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kEntrySize));
    // The ratio is taken over the summed times, and the test avoids a division by zero when no
    // iteration completed.
    if (fRawSeconds > 0) state.counters["ratio"] = fReaderSeconds / fRawSeconds;
    if (fReaderSeconds > 0) state.counters["throughput_ratio"] = fRawSeconds / fReaderSeconds;
}

BENCHMARK(BM_ZipEntryRead)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
