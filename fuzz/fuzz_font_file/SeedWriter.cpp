// Writes the seeds of fuzz_font_file into the folder given on the command line: a small font with
// a double-byte glyph and a lone-lead code, an empty font, and damaged copies the reader refuses
// (a cut glyph, a coverage size too small, codes out of order, a coverage byte of 4).
#include <kv/testing/SeedFiles.h>

#include <string>
#include <vector>

#include "ui/font/tests/FontFileFixture.h"

namespace {

bool MakeSeeds(std::vector<platform::testing::CSeedFile>& seeds) {
    using font_test::FontFileBytes;
    const std::string good = FontFileBytes(font_test::ThreeGlyphsAndALead());
    seeds.push_back({"small.fnt", good});
    seeds.push_back({"empty.fnt", FontFileBytes({})});
    seeds.push_back({"cut.fnt", good.substr(0, good.size() - 5)});
    seeds.push_back({"coverage_small.fnt", FontFileBytes(font_test::ThreeGlyphsAndALead(), -1, 20)});
    seeds.push_back({"out_of_order.fnt", FontFileBytes({{0x42, 2, 2, 1}, {0x41, 2, 2, 1}})});
    seeds.push_back({"coverage_4.fnt", FontFileBytes({{0x41, 2, 2, 4}})});
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    return platform::testing::RunSeedWriter(argc, argv, "fuzz_font_file_seeds", MakeSeeds);
}
