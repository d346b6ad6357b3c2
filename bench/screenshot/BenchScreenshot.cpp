// ConvertScreenshotToJpeg of a 1024 x 768 bitmap in the calling thread's folder, against
// JpegEncodeToMemory on the same rows; the counter convert_per_encode is the ratio of the two.
#include "game/app/Screenshot.h"

#include <kv/fs/CurrentDir.h>
#include <kv/jpeg/JpegEncode.h>
#include <kv/testing/FileBytes.h>
#include <kv/testing/ImageWriter.h>
#include <kv/testing/TempInstallTree.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kWidth = 1024, kHeight = 768;

// Smooth gradients with some noise, as a rendered frame has.
std::string FrameBitmap() {
    std::vector<uint32_t> argb(std::size_t{kWidth} * kHeight);
    unsigned nState = 7;
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            nState = nState * 1103515245u + 12345u;
            const uint32_t n = (nState >> 16) & 15;
            argb[std::size_t{y} * kWidth + x] =
                0xFF000000u | ((x / 4 + n) & 0xFF) << 16 | ((y / 3 + n) & 0xFF) << 8 | ((x + y) / 8 & 0xFF);
        }
    return kvcontent::WriteBmp24(kWidth, kHeight, argb);
}

struct CBenchShot {
    CBenchShot() : bitmap(FrameBitmap()) { (void)SetCurrentDirectoryA(tree.WindowsRoot().c_str()); }
    platform::testing::TempInstallTree tree;
    std::string bitmap;
};

CBenchShot& Shot() {
    static CBenchShot shot;
    return shot;
}

void Encode(benchmark::State& state, std::vector<uint8_t>& out) {
    const std::string& bmp = Shot().bitmap;
    platform::jpeg::CJpegSource source;
    source.pPixels = reinterpret_cast<const uint8_t*>(bmp.data()) + 54;
    source.nWidth = kWidth;
    source.nHeight = kHeight;
    source.nStride = kWidth * 3;
    source.bBgr = true;
    source.bBottomUp = true;
    if (!platform::jpeg::JpegEncodeToMemory(source, 90, &out)) state.SkipWithError("encoding failed");
    benchmark::DoNotOptimize(out.data());
}

// Both in turn inside one loop, so the ratio compares runs under the same conditions. The bitmap
// is written again before each conversion, outside the timed part.
void BM_ConvertPerEncode(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Clock::duration convert{}, encode{};
    std::vector<uint8_t> out;
    for (auto _ : state) {
        state.PauseTiming();
        if (!platform::testing::WriteBytes("shot.bmp", Shot().bitmap)) state.SkipWithError("write failed");
        state.ResumeTiming();
        const auto t0 = Clock::now();
        if (!ConvertScreenshotToJpeg("shot")) state.SkipWithError("conversion failed");
        const auto t1 = Clock::now();
        Encode(state, out);
        const auto t2 = Clock::now();
        convert += t1 - t0;
        encode += t2 - t1;
    }
    if (encode.count() > 0)
        state.counters["convert_per_encode"] =
            static_cast<double>(convert.count()) / static_cast<double>(encode.count());
}
BENCHMARK(BM_ConvertPerEncode)->Unit(benchmark::kMillisecond);

}  // namespace
