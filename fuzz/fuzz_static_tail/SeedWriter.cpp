// Writes the seed tails of fuzz_static_tail into the folder given on the command line: a cube
// hull, a wedge, helpers, an adjacency table, all together, and damaged variants of them.
#include <kv/testing/SeedFiles.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "tools/kvcontent/formats/StaticTailWriter.h"

namespace {

// Builds seed files by filling tail descriptions, turning them into bytes with the shared writer
// and handing the named results to the seed runner. One description that joins hulls, helpers and
// adjacency gives both the full tail and the end offsets noted while it was written. Those offsets
// then say where to cut the tail and where to overwrite single 32-bit fields.
std::string Bytes(const formats::StaticTailDesc& tail, std::vector<std::size_t>* pEnds = nullptr) {
    std::vector<std::uint8_t> out;
    formats::AppendStaticTail(out, tail, pEnds);
    return std::string(out.begin(), out.end());
}

// Takes its own copy of the bytes, so the caller's tail stays intact for the next variant. An
// offset with fewer than four bytes left returns the copy unchanged, and the number is stored in
// the host's byte order.
std::string Patched(std::string bytes, std::size_t nOffset, std::int32_t n) {
    if (nOffset + 4 <= bytes.size()) std::memcpy(&bytes[nOffset], &n, 4);
    return bytes;
}

formats::BoneRecordDesc Helper(const char* szName, float x) {
    formats::BoneRecordDesc bone;
    bone.name = szName;
    bone.parentName = "NULL";
    bone.position = {x, 0, 1};
    return bone;
}

bool MakeSeeds(std::vector<platform::testing::CSeedFile>& seeds) {
    formats::StaticTailDesc cube;
    cube.name = "cube";
    cube.hulls = {formats::MakeBoxBrush({-4, -4, -4}, {4, 4, 4}, {-4, -4, -4}, {4, 4, 4})};
    cube.boxMin = {-4, -4, -4};
    cube.boxMax = {4, 4, 4};
    formats::StaticTailDesc wedge;
    wedge.kind = 1;
    wedge.name = "wedge";
    wedge.hulls = {formats::MakeWedgeBrush(6, 5)};
    wedge.hulls[0].nKind = 2;
    formats::StaticTailDesc helpers;
    helpers.name = "helpers";
    helpers.helpers = {Helper("Dummy_a", 1), Helper("Dummy_b", -3)};
    formats::StaticTailDesc adjacency;
    adjacency.name = "adjacency";
    adjacency.adjacency = {{1, -1, 2}, {0, 2, -1}, {1, 0, -1}};
    // Starts from the cube, so its box and kind stay as they are when the wedge's hull is appended
    // as a second one.
    formats::StaticTailDesc all = cube;
    all.name = "all";
    all.hulls.push_back(wedge.hulls[0]);
    all.helpers = helpers.helpers;
    all.adjacency = adjacency.adjacency;

    seeds.push_back({"cube.tail", Bytes(cube)});
    seeds.push_back({"wedge.tail", Bytes(wedge)});
    seeds.push_back({"helpers.tail", Bytes(helpers)});
    seeds.push_back({"adjacency.tail", Bytes(adjacency)});
    std::vector<std::size_t> ends;
    const std::string full = Bytes(all, &ends);
    seeds.push_back({"all.tail", full});
    // Each cut ends exactly at a recorded end: cut_0 keeps the bytes up to ends[0]. The last end
    // gets no cut.
    for (std::size_t i = 0; i + 1 < ends.size(); ++i)
        seeds.push_back({"cut_" + std::to_string(i) + ".tail", full.substr(0, ends[i])});
    // These indexes are tied to the pieces in `all` and to the order in which the writer records
    // ends; recheck them when either changes.
    const std::size_t nHullCount = ends[1];
    const std::size_t nHelperCount = ends[5];
    const std::size_t nAdjacencyCount = ends[8];
    for (std::int32_t n : {-1, std::numeric_limits<std::int32_t>::max()}) {
        seeds.push_back({"hulls_" + std::to_string(n) + ".tail", Patched(full, nHullCount, n)});
        seeds.push_back({"helpers_" + std::to_string(n) + ".tail", Patched(full, nHelperCount, n)});
        seeds.push_back({"adjacency_" + std::to_string(n) + ".tail", Patched(full, nAdjacencyCount, n)});
    }
    // The table has three rows, so valid neighbours are 0 to 2, or -1 for none; 3 is the first
    // index past the end.
    seeds.push_back({"adjacency_entry_k.tail", Patched(full, nAdjacencyCount + 4, 3)});
    seeds.push_back({"adjacency_entry_-2.tail", Patched(full, nAdjacencyCount + 8, -2)});
    seeds.push_back({"hull_planes_refused.tail", Patched(full, ends[2] + 28, 1000000)});
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    return platform::testing::RunSeedWriter(argc, argv, "fuzz_static_tail_seeds", MakeSeeds);
}
