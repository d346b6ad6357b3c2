// Writes the seed files of fuzz_phy_file into the folder given on the command line: the demo car,
// its info block alone in every version, the car with records of all four mount lists, and
// damaged variants (cuts, bad counts and indices, values the mount records refuse).
#include <kv/crt/Stdio.h>
#include <kv/fs/Path.h>
#include <kv/testing/SeedFiles.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/kvcontent/formats/PhysicsFileWriter.h"

namespace {

// One file to write: its name relative to the target folder and its complete contents.
struct CSeed {
    std::string strName;
    std::vector<std::uint8_t> bytes;
};

// Joins the two blocks in the order the fuzz target reads them: the info block is read from where
// the part set ended, so swapping the calls would make every whole-car seed unreadable as such.
std::vector<std::uint8_t> Bytes(const formats::PhyPartSetRecord& set, const formats::PhyInfoRecord& info) {
    std::vector<std::uint8_t> out;
    formats::AppendPhyPartSet(out, set);
    formats::AppendPhyInfo(out, info);
    return out;
}

}  // namespace

// Builds every seed in memory first and writes them in one loop at the end. Exit code 2 means
// wrong usage, 1 a folder or file that could not be written, 0 that all files are there.
int main(int argc, char** argv) {
    // An empty argument is refused here as well, since its first character is the terminator and
    // not a slash.
    if (argc != 2 || argv[1][0] != '/') {
        std::fprintf(stderr, "usage: fuzz_phy_file_seeds <absolute folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    if (!platform::testing::MakeSeedFolder(folder)) {
        std::fprintf(stderr, "fuzz_phy_file_seeds: cannot create %s\n", folder.c_str());
        return 1;
    }
    // The intact car is the base of every variant. Both records are const, and each variant
    // changes its own copy.
    const formats::PhyPartSetRecord car = formats::DemoCarPartSet();
    const formats::PhyInfoRecord carInfo = formats::DemoCarInfo();
    const std::vector<std::uint8_t> carBytes = Bytes(car, carInfo);
    std::vector<CSeed> seeds = {{"CAR_Demo.phy", carBytes}};
    // Each version gives two files. The info block alone suits the fuzz target's second pass,
    // which rewinds and reads an info block from the first byte; the whole car suits the first
    // pass, where the block follows a part set.
    for (int nVersion = 1; nVersion <= 4; ++nVersion) {
        formats::PhyInfoRecord info = carInfo;
        info.strVersionText = "PHYV000" + std::to_string(nVersion);
        std::vector<std::uint8_t> bytes;
        formats::AppendPhyInfo(bytes, info);
        seeds.push_back({"info_v" + std::to_string(nVersion) + ".phy", bytes});
        seeds.push_back({"car_v" + std::to_string(nVersion) + ".phy", Bytes(car, info)});
    }
    // Records of all four mount lists, in both versions that carry them.
    formats::PhyInfoRecord mountInfo = carInfo;
    // Mount records go into a separate copy, so seeds built from carInfo stay without these
    // additions.
    formats::AddDemoMountRecords(mountInfo);
    for (const char* szVersion : {"PHYV0003", "PHYV0004"}) {
        formats::PhyInfoRecord info = mountInfo;
        info.strVersionText = szVersion;
        seeds.push_back({std::string("mounts_") + szVersion + ".phy", Bytes(car, info)});
    }
    const std::vector<std::uint8_t> mountBytes = Bytes(car, mountInfo);
    // Dropping the last 300 bytes ends the file early while the counts written before the cut
    // still stand. The demo data must stay longer than 300 bytes for this iterator to be valid.
    seeds.push_back(
        {"mounts_cut.phy", std::vector<std::uint8_t>(mountBytes.begin(), mountBytes.end() - 300)});
    // Keeps only the first nCut bytes, from a 5-byte stub to a file lacking just its last three.
    // The length becomes part of the file name, so the cuts must differ or one file overwrites
    // another. Each must also fit within carBytes.
    for (std::size_t nCut : {std::size_t{5}, std::size_t{200}, carBytes.size() / 2, carBytes.size() - 3}) {
        seeds.push_back(
            {"cut_" + std::to_string(nCut) + ".phy",
             std::vector<std::uint8_t>(carBytes.begin(), carBytes.begin() + static_cast<long>(nCut))});
    }
    // A named edit of one pair of records. The plain function pointer accepts only lambdas without
    // captures, so an edit works on its two arguments alone.
    struct Damage {
        const char* szName;
        void (*apply)(formats::PhyPartSetRecord&, formats::PhyInfoRecord&);
    };
    // Edits for the plain car. The count fields are set apart from the vectors: part_count_max,
    // for example, changes the stated number and adds no part. Indices such as parts[2] and
    // joints[3] rely on the demo car having that many entries.
    const Damage damages[] = {
        {"mesh_count_minus_one", [](auto& s, auto&) { s.nMeshCountField = -1; }},
        {"part_count_max", [](auto& s, auto&) { s.nPartCountField = INT32_MAX; }},
        {"joint_count_past_end", [](auto& s, auto&) { s.nJointCountField = 1000; }},
        {"geom_count_max", [](auto& s, auto&) { s.meshes[0].nGeomCountField = INT32_MAX; }},
        {"no_collision_count_minus_one", [](auto& s, auto&) { s.parts[1].nNoCollisionCountField = -1; }},
        {"mesh_index_out", [](auto& s, auto&) { s.parts[2].nMesh = 5; }},
        {"joint_part_out", [](auto& s, auto&) { s.joints[3].nPart2 = 5; }},
        {"no_collision_index_out", [](auto& s, auto&) { s.parts[1].noCollision = {5}; }},
        {"long_names",
         [](auto& s, auto& i) {
             s.parts[0].strName = std::string(128, 'P');
             i.bodies[0].strName = std::string(256, 'B');
         }},
        {"body_count_max", [](auto&, auto& i) { i.nBodyCountField = INT32_MAX; }},
        {"seat_count_minus_one", [](auto&, auto& i) { i.nSeatCountField = -1; }},
        {"link_count_past_end", [](auto&, auto& i) { i.nLinkCountField = 3; }},
        {"muzzle_count_max", [](auto&, auto& i) { i.bodies[0].weapons[0].nMuzzleCountField = INT32_MAX; }},
        {"axis_joint_count_past_end", [](auto&, auto& i) { i.bodies[0].axes[0].nJointCountField = 5000; }},
        {"v3_floater",
         [](auto&, auto& i) {
             // The version text is changed together with the count, because the mount lists are
             // carried only by versions 3 and 4. No floater record is added to match the count of
             // 1.
             i.strVersionText = "PHYV0003";
             i.mountCountFields[0] = 1;
         }},
    };
    // These edits index spheres, wings, thrusters and animators directly, so they must run on
    // mountInfo, where AddDemoMountRecords has added records.
    const Damage mountDamages[] = {
        {"sphere_radius_zero", [](auto&, auto& i) { i.spheres[0].fRadius = 0.0f; }},
        {"sphere_density_negative", [](auto&, auto& i) { i.spheres[0].fDensity = -1.0f; }},
        {"wing_rate_nan", [](auto&, auto& i) { i.wings[0].controller.rate[0] = NAN; }},
        {"thruster_max_inf", [](auto&, auto& i) { i.thrusters[0].fMax = INFINITY; }},
        {"engine_count_max", [](auto&, auto& i) { i.mountCountFields[3] = INT32_MAX; }},
        {"actuator_count_past_end", [](auto&, auto& i) { i.mountCountFields[1] = 3; }},
        {"mount_long_names",
         [](auto&, auto& i) {
             i.animators[0].strNode = std::string(256, 'N');
             i.wings[0].strBody = std::string(256, 'W');
         }},
    };
    // Fresh copies in each round keep the damages from adding up, so a seed carries one named
    // defect.
    for (const Damage& damage : mountDamages) {
        formats::PhyPartSetRecord set = car;
        formats::PhyInfoRecord info = mountInfo;
        damage.apply(set, info);
        seeds.push_back({std::string(damage.szName) + ".phy", Bytes(set, info)});
    }
    for (const Damage& damage : damages) {
        formats::PhyPartSetRecord set = car;
        formats::PhyInfoRecord info = carInfo;
        damage.apply(set, info);
        seeds.push_back({std::string(damage.szName) + ".phy", Bytes(set, info)});
    }
    // The first failure ends the run and leaves the files already written in place.
    for (const CSeed& seed : seeds) {
        // kv_fopen is given a Windows-style path, so the native folder path is converted first.
        const std::string path = platform::fs::NativeToWindows(folder + "/" + seed.strName);
        FILE* f = kv_fopen(path.c_str(), "wb");
        // The null test comes first, so fwrite never gets a null stream. A short write counts as a
        // failure just like a failed open.
        if (!f || std::fwrite(seed.bytes.data(), 1, seed.bytes.size(), f) != seed.bytes.size()) {
            std::fprintf(stderr, "fuzz_phy_file_seeds: cannot write %s\n", path.c_str());
            if (f) std::fclose(f);
            return 1;
        }
        std::fclose(f);
    }
    return 0;
}
