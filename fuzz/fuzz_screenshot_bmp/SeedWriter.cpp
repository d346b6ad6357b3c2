// Writes the seed bitmaps of fuzz_screenshot_bmp into the folder given on the command line:
// 24-bit bitmaps of widths 1 to 4 (every row padding) and damaged copies the checks refuse.
#include <kv/testing/ImageWriter.h>
#include <kv/testing/SeedFiles.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

void Put32(std::string& s, std::size_t nAt, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s[nAt + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

bool MakeSeeds(std::vector<platform::testing::CSeedFile>& seeds) {
    for (uint32_t w = 1; w <= 4; ++w) {
        std::vector<uint32_t> argb(w * 3);
        for (std::size_t i = 0; i < argb.size(); ++i)
            argb[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x3F1F0Fu);
        seeds.push_back({"w" + std::to_string(w) + ".bmp", kvcontent::WriteBmp24(w, 3, argb)});
    }
    const std::string good = seeds[2].bytes;  // width 3: rows padded by three bytes
    std::string s = good;
    s[1] = 'X';
    seeds.push_back({"signature.bmp", s});
    seeds.push_back({"short.bmp", good.substr(0, 30)});
    s = good;
    Put32(s, 10, 0xFFFFFF00u);
    seeds.push_back({"offset_past_end.bmp", s});
    seeds.push_back({"truncated.bmp", good.substr(0, good.size() - 2)});
    s = good;
    Put32(s, 18, 0);
    seeds.push_back({"zero_width.bmp", s});
    s = good;
    Put32(s, 22, 100000);
    seeds.push_back({"huge_height.bmp", s});
    s = good;
    s[28] = 32;
    seeds.push_back({"depth_32.bmp", s});
    s = good;
    s[28] = 8;
    seeds.push_back({"depth_8.bmp", s});
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    return platform::testing::RunSeedWriter(argc, argv, "fuzz_screenshot_bmp_seeds", MakeSeeds);
}
