// Writes the seeds of fuzz_static_mesh_file into the folder given on the command line: the
// generated meshes and damaged copies (cuts, bad counts, an adjacency of the wrong size, a wrong
// or unterminated version text, a tree list of 70,000 vertices). The first byte of each picks the
// kind: 0 ".smf", 1 ".tmf".
#include <kv/testing/SeedFiles.h>

#include <cstring>
#include <string>
#include <vector>

#include "tools/kvcontent/formats/StaticMeshWriter.h"

namespace {

std::string Seed(char cKind, const std::string& bytes) {
    return std::string(1, cKind) + bytes;
}

std::string Patched(std::string bytes, std::size_t at, std::int32_t n) {
    if (at + 4 <= bytes.size()) std::memcpy(&bytes[at], &n, 4);
    return bytes;
}

bool MakeSeeds(std::vector<platform::testing::CSeedFile>& seeds) {
    std::vector<std::size_t> smfEnds, tmfEnds;
    const std::string crate = formats::WriteSmf(formats::MakeDemoCrateSmf(), &smfEnds);
    const std::string pine = formats::WriteTmf(formats::MakeDemoPineTmf(), &tmfEnds);
    seeds.push_back({"kv_crate.smf", Seed(0, crate)});
    seeds.push_back({"kv_pane.smf", Seed(0, formats::WriteSmf(formats::MakeDemoPaneSmf()))});
    seeds.push_back({"kv_ladder.smf", Seed(0, formats::WriteSmf(formats::MakeDemoLadderSmf()))});
    seeds.push_back({"kv_pine.tmf", Seed(1, pine)});
    for (std::size_t i : {std::size_t{2}, std::size_t{3}, smfEnds.size() - 3})
        seeds.push_back({"cut_" + std::to_string(i) + ".smf", Seed(0, crate.substr(0, smfEnds[i] + 2))});
    for (std::size_t i : {std::size_t{3}, std::size_t{5}, tmfEnds.size() - 2})
        seeds.push_back({"cut_" + std::to_string(i) + ".tmf", Seed(1, pine.substr(0, tmfEnds[i] + 2))});
    seeds.push_back({"nodes_negative.smf", Seed(0, Patched(crate, smfEnds[1], -1))});
    seeds.push_back({"nodes_max.tmf", Seed(1, Patched(pine, tmfEnds[2], 2147483647))});
    formats::SmfDesc adjacency = formats::MakeDemoCrateSmf();
    adjacency.tail.adjacency.assign(11, {-1, -1, -1});
    seeds.push_back({"adjacency_11.smf", Seed(0, formats::WriteSmf(adjacency))});
    formats::SmfDesc version = formats::MakeDemoCrateSmf();
    version.version[14] = 'x';
    seeds.push_back({"version_unterminated.smf", Seed(0, formats::WriteSmf(version))});
    formats::TmfDesc big = formats::MakeDemoPineTmf();
    formats::MeshNodeDesc node = big.passThrough[0];
    node.geometry.vertices.resize(35000, node.geometry.vertices[0]);
    node.geometry.channels[0]->coordinates.resize(35000, {0, 0, 0});
    node.geometry.channels[0]->vertexMap.resize(35000, 0);
    big.passThrough = {node, node};
    seeds.push_back({"list_70000.tmf", Seed(1, formats::WriteTmf(big))});
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    return platform::testing::RunSeedWriter(argc, argv, "fuzz_static_mesh_file_seeds", MakeSeeds);
}
