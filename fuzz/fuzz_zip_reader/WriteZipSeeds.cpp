// Writes the seed corpus of fuzz_zip_reader into the folder given: one archive per crafted case
// of the reader's tests, good and damaged.
#include "patcher/testing/ZipCraftedArchives.h"

#include <kv/testing/SeedFiles.h>

#include <string>
#include <vector>

int main(int argc, char** argv) {
    return platform::testing::RunSeedWriter(
        argc, argv, "fuzz_zip_reader_seeds", [](std::vector<platform::testing::CSeedFile>& seeds) {
            int nRow = 0;
            for (const patcher::testing::ZipCraftedArchive& c : patcher::testing::CraftedZipArchives())
                seeds.push_back({"case-" + std::to_string(nRow++) + ".zip", c.bytes});
            return !seeds.empty();
        });
}
