// Writes the files of the resource test table into the (absolute) folder given: a 500x367 24-bit
// background, a 475x13 8-bit bar, a short wave and a 32x32 icon with alpha. They are also the
// seeds of fuzz_bmp_resource.
#include <kv/testing/ImageWriter.h>
#include <kv/testing/SeedFiles.h>
#include <kv/testing/WavWriter.h>

#include <string>
#include <vector>

namespace {

// A dark panel with a lighter frame and a darker band where the status lines go.
std::vector<uint32_t> Background(uint32_t w, uint32_t h) {
    std::vector<uint32_t> argb(static_cast<std::size_t>(w) * h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            uint32_t c = 0xFF283038 + ((y * 24 / h) << 16) + ((y * 24 / h) << 8) + (y * 24 / h);
            if (x < 3 || y < 3 || x >= w - 3 || y >= h - 3) c = 0xFF6A7A8A;
            if (y >= 225 && y < 290 && x >= 15 && x < 475) c = 0xFF1B1B1B;
            argb[static_cast<std::size_t>(y) * w + x] = c;
        }
    return argb;
}

bool MakeResourceFiles(std::vector<platform::testing::CSeedFile>& files) {
    files.push_back({"background.bmp", kvcontent::WriteBmp24(500, 367, Background(500, 367))});
    // The bar: a gradient from dark to light orange in a palette of 64 entries.
    std::vector<uint32_t> palette;
    for (uint32_t i = 0; i < 64; ++i) palette.push_back(((0x60 + i * 2) << 16) | ((0x30 + i) << 8) | 0x10);
    std::vector<uint8_t> indices(475 * 13);
    for (std::size_t y = 0; y < 13; ++y)
        for (std::size_t x = 0; x < 475; ++x) indices[y * 475 + x] = static_cast<uint8_t>(x * 63 / 474);
    files.push_back({"bar.bmp", kvcontent::WriteBmp8(475, 13, palette, indices)});
    const std::vector<int16_t> tone = formats::MakeTone(22050, 1, 880.0, 2205, 0.5);
    const std::vector<uint8_t> wave = formats::WritePcmWave(22050, 1, 16, tone);
    files.push_back({"hover.wav", std::string(wave.begin(), wave.end())});
    std::vector<uint32_t> icon(32 * 32, 0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if ((x - 16) * (x - 16) + (y - 16) * (y - 16) < 14 * 14)
                icon[static_cast<std::size_t>(y * 32 + x)] = 0xFFE08020;
    files.push_back({"program.png", kvcontent::WritePng(32, 32, icon, true)});
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    return platform::testing::RunSeedWriter(argc, argv, "kv_res_test_files", MakeResourceFiles);
}
