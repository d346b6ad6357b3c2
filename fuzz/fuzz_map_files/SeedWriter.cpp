// Writes the seeds of fuzz_map_files (the demo map's description files and the variants the map
// reader tests use) into the folder given on the command line.
#include "tools/kvcontent/ContentRows.h"

#include <kv/testing/SeedFiles.h>

#include <cstdio>
#include <string>
#include <vector>

// Gathers the demo files and the hand-made variants in memory first, then writes them in one pass.
// Exit code 2 means a bad command line, 1 a failed folder or file.
int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] != '/') {
        std::fprintf(stderr, "usage: fuzz_map_files_seeds <absolute folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    if (!platform::testing::MakeSeedFolder(folder)) return 1;
    struct Seed {
        std::string name;
        std::string bytes;
    };
    std::vector<Seed> seeds;
    // The prefix keeps the demo names apart from those of the variants below.
    for (const std::string& file : kvcontent::DemoMapFiles())
        seeds.push_back({"demo_" + file, kvcontent::DemoMapFileText(file.c_str(), true)});
    seeds.push_back({"comments", "rem a\nremark b\n\n  \nKey  value\n"});
    // No line break follows the name, so the second key runs on in the same line of 1537
    // characters.
    seeds.push_back({"long_line", "ControlPoint.Name " + std::string(1500, 'n') + "ControlPoint.Team 1\n"});
    seeds.push_back({"long_word", "PlayerSpawn.Name " + std::string(200, 'w') + "\nPlayerSpawn.Id 3\n"});
    // Number words that parse to no finite value, and 1e999, which is beyond the range of a
    // double.
    seeds.push_back({"non_finite",
                     "Light.Name a\nLight.Color nan/inf/1e999\nLight.Position 1/-inf/3\n"
                     "Occlusion.Width nan\nOcclusion.Scale inf/1/1\n"});
    seeds.push_back({"partial_vectors",
                     "ObjectSpawn.Name o\nObjectSpawn.Position 1/x/3\nObjectSpawn.Euler 1 2 3\n"
                     "Minimap.OffsetPos 1/2/3/4\nLight.LightDirection 0.5 x 1\n"});
    // Values around the segment limits, then one that does not fit in 32 bits, given to a cable
    // that already has a count.
    seeds.push_back({"cable_limits",
                     "Cable.Name a\nCable.Segment 1\nCable.Name b\nCable.Segment 1000\n"
                     "Cable.Name c\nCable.Segment 999\nCable.Segment 99999999999\n"});
    // 2147483647 is the largest 32-bit int, so multiplying it by 65 overflows one.
    seeds.push_back({"grid_overflow",
                     "Terrain.ColPatch 2147483647\nTerrain.RowPatch 65\nTerrain.Col -1\n"
                     "Terrain.Row 257\nTerrain.PatchSize 1e38\nTerrain.File " +
                         std::string(130, 'f') + "\n"});
    // Tabs stand in for blanks, and the last line ends in a carriage return without a line feed.
    seeds.push_back(
        {"crlf_and_tabs", "Sound.Path\tAmbient\\a00.wav\r\nSound.Radius\t5\r\nSound.Position 1/2/3\r"});
    for (const Seed& s : seeds)
        if (!platform::testing::WriteSeedFile(folder, s.name.c_str(), s.bytes)) {
            std::fprintf(stderr, "fuzz_map_files_seeds: cannot write %s\n", s.name.c_str());
            return 1;
        }
    return 0;
}
