// Writes the seed nodes of fuzz_mesh_node into the folder given on the command line: nodes made
// with the mesh writers (empty, faceless, skinned, two channels, list and strip groups, three
// levels with one absent, nested materials) and damaged copies the reader refuses.
#include <kv/testing/SeedFiles.h>

#include <cstring>
#include <string>
#include <vector>

#include "tools/kvcontent/formats/MeshWriter.h"

namespace {

// Serialises a node description into the stored form that the fuzzer's Read takes.
std::string Bytes(const formats::MeshNodeDesc& node) {
    std::vector<std::uint8_t> out;
    formats::AppendMeshNode(out, node);
    return std::string(out.begin(), out.end());
}

// The draw groups are made from the finished quad block, so its channels and skinning must be
// settled first.
formats::GeometryBlockDesc Drawn(bool bChannel0, bool bChannel1, bool bSkinned, bool bLists) {
    formats::GeometryBlockDesc block = formats::MakeQuadBlock(bChannel0, bChannel1, bSkinned);
    (void)formats::MakeDrawGroups(block, bLists);
    return block;
}

// Builds a tree by recursion: each level above depth 0 gets one enabled and one disabled child, so
// depth 2 makes 1 + 2 + 4 = 7 records. A disabled record has no texture name.
formats::MaterialRecordDesc Material(std::uint8_t bEnabled, const char* szName, int nDepth) {
    formats::MaterialRecordDesc material;
    material.enabled = bEnabled;
    material.name = szName;
    material.textureName = bEnabled ? "tex.dds" : "";
    if (nDepth > 0)
        material.subs = {Material(1, "sub (/R/S)", nDepth - 1), Material(0, "container", nDepth - 1)};
    return material;
}

// Overwrites four bytes in host byte order. The text is taken by value, so the original stays
// usable for further variants; an offset without room for four bytes leaves the copy unchanged.
std::string Patched(std::string bytes, std::size_t at, std::int32_t n) {
    if (at + 4 <= bytes.size()) std::memcpy(bytes.data() + at, &n, 4);
    return bytes;
}

// Valid nodes are built first, and damaged ones are then derived from them. The offsets 256 and
// 260 patched into the skinned node depend on the writer's layout, so they must move if the size
// of anything written before them changes.
bool MakeSeeds(std::vector<platform::testing::CSeedFile>& seeds) {
    // The vertices stay while the faces go; the vertexless block below is the reverse.
    formats::GeometryBlockDesc faceless = formats::MakeQuadBlock(true, false, false);
    faceless.faces.clear();
    formats::GeometryBlockDesc vertexless = formats::MakeQuadBlock(false, false, false);
    vertexless.vertices.clear();
    const std::string skinned =
        Bytes({"skinned", "Bip01", Drawn(true, true, true, false), Material(0, "Multi", 2), {}});
    // The absent level lies between two present ones, so the reader has to go on after a gap.
    const std::string lods =
        Bytes({"levels",
               "NULL",
               Drawn(true, false, false, false),
               Material(1, "bark AT", 0),
               {Drawn(false, false, false, false), std::nullopt, Drawn(true, false, false, true)}});
    const std::string levelCount =
        Bytes({"levels", "NULL", {}, Material(1, "m", 0), {}});  // ends in the count
    // Each pass wraps the chain in one more parent, so 33 passes put the innermost material 33
    // levels below the outermost, 34 records in all.
    formats::MaterialRecordDesc deep = Material(1, "deepest", 0);
    for (int i = 0; i < 33; ++i) {
        formats::MaterialRecordDesc level = Material(0, "level", 0);
        level.subs = {deep};
        deep = level;
    }
    formats::GeometryBlockDesc badStrip = Drawn(true, true, false, true);
    // The index is changed after the groups are built, so the counts around it still agree and the
    // index alone is bad.
    badStrip.drawGroups[0][0][0].indices[0] = 6;
    seeds = {
        {"empty.dmf", Bytes({"empty", "NULL", {}, {}, {}})},
        {"faceless.dmf", Bytes({"Bip01 Pelvis", "Bip01", faceless, Material(1, "kept", 1), {}})},
        {"vertexless.dmf", Bytes({"odd", "NULL", vertexless, Material(1, "kept", 0), {vertexless}})},
        {"skinned_two_channels.dmf", skinned},
        {"lists_two_channels.dmf",
         Bytes({"glass", "", Drawn(true, true, false, true), Material(1, "glass AB", 0), {}})},
        {"strips_no_channel.dmf", Bytes({"plain", "NULL", Drawn(false, false, false, false), {}, {}})},
        {"three_levels.dmf", lods},
        {"cut.dmf", skinned.substr(0, skinned.size() / 2)},
        {"vertices_70000.dmf", Patched(skinned, 256, 70000)},
        {"vertices_negative.dmf", Patched(skinned, 256, -1)},
        {"faces_max.dmf", Patched(skinned, 260, 2147483647)},
        {"levels_max.dmf", Patched(levelCount, levelCount.size() - 4, 2147483647)},
        {"nested_33.dmf", Bytes({"deep", "NULL", {}, deep, {}})},
        {"strip_index_out.dmf", Bytes({"strip", "NULL", badStrip, {}, {}})},
    };
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    return platform::testing::RunSeedWriter(argc, argv, "fuzz_mesh_node_seeds", MakeSeeds);
}
