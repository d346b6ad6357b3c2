// Writes the seed bitmaps of fuzz_bmp_reader into the folder given on the command line: the
// generator's density bitmap, an 8-bit and an odd-width bitmap, and the damaged copies the reader
// refuses.
#include <kv/testing/SeedFiles.h>

#include <string>
#include <vector>

#include <kv/testing/ImageWriter.h>
#include "tools/kvcontent/formats/TerrainWriter.h"

namespace {

bool MakeSeeds(std::vector<platform::testing::CSeedFile>& seeds) {
    const std::string disc = formats::WriteDiscBmp(64);
    seeds.push_back({"disc_64.bmp", disc});
    seeds.push_back({"odd_3x2.bmp", kvcontent::WriteBmp24(3, 2,
                                                          {0xFFFFFFFFu, 0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u,
                                                           0xFF808080u, 0xFF000000u})});
    seeds.push_back({"palette_8.bmp", kvcontent::WriteBmp8(5, 3, {0x000000u, 0xFFFFFFu, 0x808080u},
                                                           {0, 1, 2, 1, 0, 2, 2, 1, 0, 0, 1, 1, 2, 2, 0})});
    for (const auto& [name, bytes] : formats::DamagedBmpVariants(disc))
        seeds.push_back({name + ".bmp", bytes});
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    return platform::testing::RunSeedWriter(argc, argv, "fuzz_bmp_reader_seeds", MakeSeeds);
}
