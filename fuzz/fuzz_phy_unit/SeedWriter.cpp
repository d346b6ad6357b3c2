// Writes the seed files of fuzz_phy_unit into the folder given on the command line: the demo car
// and the variants the unit loader must refuse or build safely.
#include <kv/testing/SeedFiles.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tools/kvcontent/formats/PhysicsFileWriter.h"

namespace {

// Writes the part set and then the info block, the order of a whole unit file. The string is built
// from iterators, so zero bytes inside the data are kept.
std::string Bytes(const formats::PhyPartSetRecord& set, const formats::PhyInfoRecord& info) {
    std::vector<std::uint8_t> out;
    formats::AppendPhyPartSet(out, set);
    formats::AppendPhyInfo(out, info);
    return std::string(out.begin(), out.end());
}

// Fills the list that RunSeedWriter passes in: the intact demo car first, then one file per
// variant. It does no file work itself.
bool MakeSeeds(std::vector<platform::testing::CSeedFile>& seeds) {
    const formats::PhyPartSetRecord car = formats::DemoCarPartSet();
    const formats::PhyInfoRecord info = formats::DemoCarInfo();
    seeds.push_back({"demo_car.phy", Bytes(car, info)});
    // NaN fails every ordered comparison, so a check written as "refuse if radius <= 0" would let
    // it through; infinity likewise passes a plain "greater than zero" test.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The two floats are NaN and infinity, in that order. They come in as arguments because a
    // lambda that captured them would not convert to this function pointer.
    struct Variant {
        const char* szName;
        void (*apply)(formats::PhyPartSetRecord&, formats::PhyInfoRecord&, float, float);
    };
    // Each entry departs from the demo car in one respect, and its name becomes the file name, so
    // names must be unique. The fixed indices, up to parts[5], rely on the demo car's contents.
    const Variant variants[] = {
        {"radius_zero", [](auto& s, auto&, float, float) { s.meshes[1].geoms[0].fRadius = 0.0f; }},
        {"radius_minus_one", [](auto& s, auto&, float, float) { s.meshes[1].geoms[0].fRadius = -1.0f; }},
        {"radius_nan", [](auto& s, auto&, float n, float) { s.meshes[1].geoms[0].fRadius = n; }},
        {"length_inf", [](auto& s, auto&, float, float i) { s.meshes[0].geoms[0].fLength = i; }},
        {"box_side_zero",
         [](auto& s, auto&, float, float) {
             // The kind is changed along with the size, so that the zero middle side belongs to a
             // box.
             s.meshes[0].geoms[0].nKind = 4;
             s.meshes[0].geoms[0].size = {1.0f, 0.0f, 1.0f};
         }},
        {"rest_matrix_nan", [](auto& s, auto&, float n, float) { s.parts[0].matrix[0] = n; }},
        {"anchor_nan", [](auto& s, auto&, float n, float) { s.joints[0].point1[2] = n; }},
        {"parent_cycle",
         [](auto& s, auto&, float, float) {
             // Adds the first joint again with its ends swapped: if it links part A to part B, the
             // new one links B to A and closes a loop. The joint is copied into a local before the
             // vector grows.
             formats::PhyJointRecord back = s.joints[0];
             std::swap(back.nPart1, back.nPart2);
             s.joints.push_back(back);
         }},
        {"joint_kind_zero", [](auto& s, auto&, float, float) { s.joints[0].words[0] = 0; }},
        {"joint_kind_six", [](auto& s, auto&, float, float) { s.joints[1].words[0] = 6; }},
        {"parts_without_shapes",
         [](auto& s, auto&, float, float) {
             // With -1 in every part no mesh is referred to, though the meshes themselves stay in
             // the file.
             for (auto& part : s.parts) part.nMesh = -1;
         }},
        {"eleven_seats",
         [](auto&, auto& i, float, float) {
             while (i.seats.size() < 11) i.seats.push_back(i.seats[0]);
         }},
        {"mesh_outside", [](auto& s, auto&, float, float) { s.parts[0].strName2 = "..\\..\\x.ASE"; }},
        {"hinge_axes_parallel",
         [](auto& s, auto&, float, float) { s.joints[0].axes[2] = s.joints[0].axes[0]; }},
        {"ball_joint",
         [](auto& s, auto&, float, float) {
             // The ball and universal seeds share 5 in words[0] and differ only in words[2], 1
             // here and 2 there; the hinge seed uses 3 with 1.
             s.joints[0].words[0] = 5;
             s.joints[0].words[2] = 1;
         }},
        {"universal_joint",
         [](auto& s, auto&, float, float) {
             s.joints[0].words[0] = 5;
             s.joints[0].words[2] = 2;
         }},
        {"hinge_joint",
         [](auto& s, auto&, float, float) {
             s.joints[0].words[0] = 3;
             s.joints[0].words[2] = 1;
         }},
        {"mass_zero", [](auto& s, auto&, float, float) { s.parts[0].nValue = 0; }},
        {"rest_last_column", [](auto& s, auto&, float, float) { s.parts[5].matrix[15] = 1e-20f; }},
        {"cylinder_no_length",
         [](auto& s, auto&, float, float) {
             // Only the length is zeroed. The radius keeps its demo value, so the length alone is
             // at fault.
             s.meshes[1].geoms[0].nKind = 3;
             s.meshes[1].geoms[0].fLength = 0.0f;
         }},
        {"shape_kind_unknown", [](auto& s, auto&, float, float) { s.meshes[0].geoms[0].nKind = 9; }},
        {"shape_far_out", [](auto& s, auto&, float, float) { s.meshes[0].geoms[0].matrix[12] = 1e30f; }},
        {"rest_not_rotation", [](auto& s, auto&, float, float) { s.parts[1].matrix[0] = 0.0f; }},
        {"info_nan", [](auto&, auto& i, float n, float) { i.values[12] = n; }},
        {"info_no_softness", [](auto&, auto& i, float, float) { i.values[0] = i.values[1] = 0.0f; }},
        {"joint_without_first_part", [](auto& s, auto&, float, float) { s.joints[1].nPart1 = -1; }},
        {"joint_without_second_part", [](auto& s, auto&, float, float) { s.joints[2].nPart2 = -1; }},
    };
    // Every variant starts again from the untouched car and info, so the parent_cycle joint, for
    // example, does not appear in later seeds.
    for (const Variant& v : variants) {
        formats::PhyPartSetRecord set = car;
        formats::PhyInfoRecord copy = info;
        // Both values are plain floats, so swapping them would still compile but would put
        // infinity into the NaN seeds and the reverse.
        v.apply(set, copy, nan, inf);
        seeds.push_back({std::string(v.szName) + ".phy", Bytes(set, copy)});
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    return platform::testing::RunSeedWriter(argc, argv, "fuzz_phy_unit_seeds", &MakeSeeds);
}
