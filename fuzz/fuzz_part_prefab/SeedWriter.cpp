// Writes the seeds of fuzz_part_prefab into the folder given on the command line: the generated car
// parts and flags, and damaged copies the readers refuse (cuts at every record, counts of -1 and
// 2147483647, an influence index equal to the bone count, a name of 128 non-zero bytes, a prefab
// of 70,000 vertices, seat names that are not well formed, nodes with vertices but no faces or the
// reverse). The first byte picks the kind: 0 part
// mesh, 1 prefab.
#include <kv/testing/SeedFiles.h>

#include <cstring>
#include <string>
#include <vector>

#include "tools/kvcontent/formats/PartMeshWriter.h"

namespace {

// The fuzz target looks at the lowest bit of this first byte and reads the rest as the file, so an
// offset in the file is one less than in the seed.
std::string Seed(char cKind, const std::vector<std::uint8_t>& bytes) {
    return std::string(1, cKind) + std::string(bytes.begin(), bytes.end());
}

// Works on its own copy, so the good bytes can serve for the next seed. If the four bytes do not
// fit, the copy comes back unchanged.
std::vector<std::uint8_t> Patched(std::vector<std::uint8_t> bytes, std::size_t at, std::int32_t n) {
    if (at + 4 <= bytes.size()) std::memcpy(bytes.data() + at, &n, 4);
    return bytes;
}

// Cuts the file one byte before the end of each record from index 1 on, so that record is
// incomplete. With ends of 20 and 60, the one seed is "_cut_1" with 59 bytes. The ends must come
// from the same call that made the good bytes, or the cuts fall elsewhere.
void AddCuts(std::vector<platform::testing::CSeedFile>& seeds, const std::string& name, char cKind,
             const std::vector<std::uint8_t>& good, const std::vector<std::size_t>& ends) {
    for (std::size_t i = 1; i < ends.size(); ++i)
        seeds.push_back(
            {name + "_cut_" + std::to_string(i), Seed(cKind, {good.begin(), good.begin() + ends[i] - 1})});
}

// Starts from good descriptions and damages them in two ways: in the written bytes, where a count
// must contradict what follows, or in the description, where the writer should still lay out the
// remainder. Returns false only if the draw groups of the large prefab cannot be made.
bool MakeSeeds(std::vector<platform::testing::CSeedFile>& seeds) {
    const formats::PartMeshDesc body = formats::MakeDemoCarBody();
    std::vector<std::size_t> ends;
    const std::vector<std::uint8_t> good = formats::PartMeshBytes(body, &ends);
    seeds.push_back({"CAR_Demo_Body.pkf", Seed(0, good)});
    seeds.push_back({"CAR_Demo_Wheel.pkf", Seed(0, formats::PartMeshBytes(formats::MakeDemoCarWheel()))});
    seeds.push_back(
        {"1st_CAR_Demo_Body.pkf", Seed(0, formats::PartMeshBytes(formats::MakeDemoCarCockpit()))});
    AddCuts(seeds, "body", 0, good, ends);
    const std::size_t B = body.bones.size(), N = body.nodes.size();
    // The end of one record is the start of the next, so these are the places of the three counts:
    // before the bones, after B bones, and after N nodes. With B = 2 and N = 3 the indexes are 1,
    // 4 and 8. A changed record order in the writer would move them.
    for (const std::size_t nAt : {ends[1], ends[2 + B], ends[3 + B + N]})
        for (const std::int32_t nCount : {-1, 2147483647})
            seeds.push_back({"body_count_" + std::to_string(nAt) + "_" + std::to_string(nCount) + ".pkf",
                             Seed(0, Patched(good, nAt, nCount))});
    std::vector<std::uint8_t> longName = good;
    // Fills bytes 15 to 142, the whole name field, so no zero ends the name inside it.
    std::memset(&longName[15], 'N', 128);
    seeds.push_back({"name_128.pkf", Seed(0, longName)});
    formats::PartMeshDesc wheel = formats::MakeDemoCarWheel();
    // Indexes count from 0, so an index equal to the wheel's bone count is the first one out of
    // range.
    wheel.nodes[0].geometry.skin[0].influences[0].boneIndex = 1;
    seeds.push_back({"influence_out.pkf", Seed(0, formats::PartMeshBytes(wheel))});
    formats::PartMeshDesc seats = formats::MakeDemoCarCockpit();
    // In turn: no closing bracket, a letter where a number belongs, and a number too large for 32
    // bits.
    const char* names[] = {"Seat[", "Seat[1,x,25]", "Seat[999999999999]"};
    // Stops at the node count too, so a cockpit with fewer than three nodes simply carries fewer
    // of these names.
    for (std::size_t i = 0; i < seats.nodes.size() && i < 3; ++i) seats.nodes[i].name = names[i];
    seeds.push_back({"seat_names.pkf", Seed(0, formats::PartMeshBytes(seats))});
    // Node blocks with vertices and no faces, or the reverse: no arrays behind the counts.
    formats::PartMeshDesc faceless = body;
    // Strips a copy, because body is used again below for another seed.
    formats::StripNodeBlocks(faceless.nodes, true);
    seeds.push_back({"faceless_nodes.pkf", Seed(0, formats::PartMeshBytes(faceless))});
    formats::PartMeshDesc vertexless = formats::MakeDemoCarWheel();
    formats::StripNodeBlocks(vertexless.nodes, false);
    seeds.push_back({"vertexless_nodes.pkf", Seed(0, formats::PartMeshBytes(vertexless))});
    formats::PartMeshDesc older = body;
    // Only the version text differs; bones and nodes are those of the good body.
    older.version = "V.e.r.0.0.1.1.";
    seeds.push_back({"tree_version.pkf", Seed(0, formats::PartMeshBytes(older))});

    const formats::PrefabDesc flag = formats::MakeDemoFlag(1);
    std::vector<std::size_t> flagEnds;
    // Flag 1 is the base of the damaged prefabs; its bytes and record ends are kept together for
    // the cuts and count patches.
    const std::vector<std::uint8_t> flagBytes = formats::PrefabBytes(flag, &flagEnds);
    for (int nTeam = 0; nTeam < 3; ++nTeam)
        seeds.push_back({"Flag_" + std::to_string(nTeam) + ".prf",
                         Seed(1, formats::PrefabBytes(formats::MakeDemoFlag(nTeam)))});
    AddCuts(seeds, "flag", 1, flagBytes, flagEnds);
    // A prefab has one record fewer before its first count than a part mesh, so the indexes start
    // at 0. With two nodes the second count is at flagEnds[3].
    for (const std::size_t nAt : {flagEnds[0], flagEnds[1 + flag.nodes.size()]})
        for (const std::int32_t nCount : {-1, 2147483647})
            seeds.push_back({"flag_count_" + std::to_string(nAt) + "_" + std::to_string(nCount) + ".prf",
                             Seed(1, Patched(flagBytes, nAt, nCount))});
    for (const bool bFaceless : {true, false}) {
        formats::PrefabDesc empty = flag;
        formats::StripNodeBlocks(empty.nodes, bFaceless);
        seeds.push_back({bFaceless ? "flag_faceless_nodes.prf" : "flag_vertexless_nodes.prf",
                         Seed(1, formats::PrefabBytes(empty))});
    }
    formats::PrefabDesc wrongBone = flag;
    // Needs a flag of at least two nodes, the second with skin data.
    wrongBone.nodes[1].geometry.skin[0].influences[0].boneIndex = 3;
    seeds.push_back({"flag_influence_out.prf", Seed(1, formats::PrefabBytes(wrongBone))});
    formats::PrefabDesc huge;
    // Two nodes of 35,000 vertices make 70,000, more than the 65,536 a 16-bit index can number,
    // though each node alone stays below that. Only a check on the sum can notice it.
    for (int n = 0; n < 2; ++n) {
        formats::MeshNodeDesc node;
        node.name = "Big";
        node.geometry.vertices.resize(35000);
        // One face on vertices 0, 1 and 2 goes with one normal and one group of one face; the
        // three must agree so that the vertex total is the only oddity.
        node.geometry.faces = {{0, 1, 2, 0, 0, -1, 0}};
        node.geometry.faceNormals = {{0, 0, 1}};
        node.geometry.groupFaceCounts = {1};
        if (!formats::MakeDrawGroups(node.geometry, true)) return false;
        huge.nodes.push_back(node);
    }
    seeds.push_back({"vertices_70000.prf", Seed(1, formats::PrefabBytes(huge))});
    std::vector<std::uint8_t> version = flagBytes;
    // Index 14 is the fifteenth byte, hence the seed's name; the 14 characters before it are
    // unchanged.
    version[14] = 1;
    seeds.push_back({"flag_byte_15.prf", Seed(1, version)});
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    return platform::testing::RunSeedWriter(argc, argv, "fuzz_part_prefab_seeds", MakeSeeds);
}
