// Writes the seeds of fuzz_char_mesh into the folder given on the command line: the generated
// soldier, arms and hit volumes, and damaged copies the readers refuse (cuts, huge and negative
// counts, a count past the bytes left after the records before it, channel counts out of range, an
// influence naming no bone, a morph flag without its record, a name without terminator, nodes with
// vertices but no faces or the reverse). The first byte of each picks the file kind: 0 ".chf", 1 ".cvf".
#include <kv/testing/SeedFiles.h>

#include <cstring>
#include <string>
#include <vector>

#include "tools/kvcontent/formats/CharMeshWriter.h"

namespace {

std::string Seed(char cKind, const std::vector<std::uint8_t>& bytes) {
    return std::string(1, cKind) + std::string(bytes.begin(), bytes.end());
}

std::vector<std::uint8_t> Patched(std::vector<std::uint8_t> bytes, std::size_t at, std::int32_t n) {
    if (at + 4 <= bytes.size()) std::memcpy(bytes.data() + at, &n, 4);
    return bytes;
}

bool MakeSeeds(std::vector<platform::testing::CSeedFile>& seeds) {
    const formats::CharMeshDesc soldier = formats::MakeThirdPersonChar();
    std::vector<std::size_t> ends;
    const std::vector<std::uint8_t> good = formats::CharMeshBytes(soldier, &ends);
    const std::size_t B = soldier.bones.size(), N = soldier.nodes.size(), M = soldier.motions.size();
    seeds.push_back({"3rd_motion.chf", Seed(0, good)});
    seeds.push_back({"1st_motion01.chf", Seed(0, formats::CharMeshBytes(formats::MakeFirstPersonChar()))});
    seeds.push_back({"two_bone_arm.chf", Seed(0, formats::CharMeshBytes(formats::MakeTwoBoneArm(1.0f)))});
    const std::vector<std::uint8_t> volumes = formats::HitVolumeBytes(formats::MakeThirdPersonHitVolumes());
    seeds.push_back({"3rd_motion.cvf", Seed(1, volumes)});
    seeds.push_back({"cut.cvf", Seed(1, {volumes.begin(), volumes.end() - 5})});
    seeds.push_back({"count_max.cvf", Seed(1, Patched(volumes, 0, 2147483647))});
    for (std::size_t i : {std::size_t{1}, 2 + B, 4 + B + N + M, ends.size() - 2})
        seeds.push_back(
            {"cut_" + std::to_string(i) + ".chf", Seed(0, {good.begin(), good.begin() + ends[i] + 3})});
    seeds.push_back({"bones_max.chf", Seed(0, Patched(good, ends[0], 2147483647))});
    seeds.push_back({"nodes_negative.chf", Seed(0, Patched(good, ends[1 + B], -1))});
    seeds.push_back({"channels_6.chf", Seed(0, Patched(good, ends[3 + B + N + M], 6))});
    seeds.push_back({"channels_negative.chf", Seed(0, Patched(good, ends[3 + B + N + M], -1))});
    formats::CharMeshDesc influence = soldier;
    influence.nodes[0].geometry.skin[0].influences[0].boneIndex = static_cast<std::int32_t>(B);
    seeds.push_back({"influence_out.chf", Seed(0, formats::CharMeshBytes(influence))});
    formats::CharMeshDesc flag = soldier;
    flag.morphSlots = {std::nullopt};
    flag.morphAnimations.clear();
    std::vector<std::uint8_t> flagged = formats::CharMeshBytes(flag);
    flagged[flagged.size() - 6] = 1;
    seeds.push_back({"morph_flag_without_record.chf", Seed(0, flagged)});
    std::vector<std::uint8_t> longName = good;
    std::memset(&longName[ends[1] + 4], 'A', 128);
    seeds.push_back({"bone_name_128.chf", Seed(0, longName)});
    // A node block with vertices and no faces, or the reverse, stores no arrays behind its counts.
    for (const bool bFaceless : {true, false}) {
        formats::CharMeshDesc empty = soldier;
        formats::StripNodeBlocks(empty.nodes, bFaceless);
        seeds.push_back({bFaceless ? "faceless_nodes.chf" : "vertexless_nodes.chf",
                         Seed(0, formats::CharMeshBytes(empty))});
    }
    // A link count (records of 424 bytes) that the file holds as a whole but not after the nodes
    // and motions.
    seeds.push_back(
        {"links_past_the_rest.chf",
         Seed(0, Patched(good, ends[4 + B + N + M],
                         static_cast<std::int32_t>((good.size() - ends[4 + B + N + M]) / 424 + 1)))});
    formats::CharMeshDesc newer = soldier;
    newer.version = "V.e.r.0.0.0.2.";
    seeds.push_back({"newer_version.chf", Seed(0, formats::CharMeshBytes(newer))});
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    return platform::testing::RunSeedWriter(argc, argv, "fuzz_char_mesh_seeds", MakeSeeds);
}
