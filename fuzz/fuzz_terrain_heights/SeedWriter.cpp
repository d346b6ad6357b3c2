// Writes the seed height files of fuzz_terrain_heights (one patch of 16 x 16 quads of size 8):
// hills, a flat and a steep field, and the short, long, NaN and infinite files the reader refuses
// or cuts.
#include <kv/testing/SeedFiles.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tools/kvcontent/formats/TerrainWriter.h"

namespace {

bool MakeSeeds(std::vector<platform::testing::CSeedFile>& seeds) {
    const formats::TerrainGridDesc grid{1, 1, 16, 16, 8.0f};
    const std::string hills = formats::WriteHeightFile(
        grid, [](float x, float z) { return formats::HillsAroundFlatSquare(x, z, 128.0f, 128.0f); });
    std::vector<float> values(17 * 17, 0.0f);
    std::vector<float> steep(17 * 17);
    for (std::size_t i = 0; i < steep.size(); ++i) steep[i] = (i % 2 == 0) ? 1000.0f : -1000.0f;
    std::vector<float> withNaN = values;
    withNaN[40] = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> withInf = values;
    withInf[288] = std::numeric_limits<float>::infinity();
    seeds = {
        {"hills.raw", hills},
        {"flat.raw", formats::WriteHeightValues(values)},
        {"steep.raw", formats::WriteHeightValues(steep)},
        {"short.raw", hills.substr(0, hills.size() - 1)},
        {"long.raw", hills + "tail"},
        {"nan.raw", formats::WriteHeightValues(withNaN)},
        {"inf.raw", formats::WriteHeightValues(withInf)},
        {"empty.raw", ""},
    };
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    return platform::testing::RunSeedWriter(argc, argv, "fuzz_terrain_heights_seeds", MakeSeeds);
}
