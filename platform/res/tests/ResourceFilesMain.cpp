// Writes the files of the resource test table into the folder given: a 500x367 24-bit background,
// a 475x13 8-bit bar, a short wave and a 32x32 icon with alpha.
#include <kv/testing/ImageWriter.h>
#include <kv/testing/WavWriter.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

bool WriteBytes(const std::filesystem::path& path, const void* data, std::size_t n) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(n));
    return static_cast<bool>(out);
}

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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    bool ok = true;
    const std::string background = kvcontent::WriteBmp24(500, 367, Background(500, 367));
    ok = ok && WriteBytes(dir / "background.bmp", background.data(), background.size());
    // The bar: a gradient from dark to light orange in a palette of 64 entries.
    std::vector<uint32_t> palette;
    for (uint32_t i = 0; i < 64; ++i) palette.push_back(((0x60 + i * 2) << 16) | ((0x30 + i) << 8) | 0x10);
    std::vector<uint8_t> indices(475 * 13);
    for (std::size_t y = 0; y < 13; ++y)
        for (std::size_t x = 0; x < 475; ++x) indices[y * 475 + x] = static_cast<uint8_t>(x * 63 / 474);
    const std::string bar = kvcontent::WriteBmp8(475, 13, palette, indices);
    ok = ok && WriteBytes(dir / "bar.bmp", bar.data(), bar.size());
    const std::vector<int16_t> tone = formats::MakeTone(22050, 1, 880.0, 2205, 0.5);
    const std::vector<uint8_t> wave = formats::WritePcmWave(22050, 1, 16, tone);
    ok = ok && WriteBytes(dir / "hover.wav", wave.data(), wave.size());
    std::vector<uint32_t> icon(32 * 32, 0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if ((x - 16) * (x - 16) + (y - 16) * (y - 16) < 14 * 14)
                icon[static_cast<std::size_t>(y * 32 + x)] = 0xFFE08020;
    const std::string png = kvcontent::WritePng(32, 32, icon, true);
    ok = ok && WriteBytes(dir / "program.png", png.data(), png.size());
    if (!ok) std::fprintf(stderr, "%s: could not write the test resources\n", argv[0]);
    return ok ? 0 : 1;
}
