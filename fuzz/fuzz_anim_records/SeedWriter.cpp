// Writes the seeds of fuzz_anim_records into the folder given on the command line: a bone, a
// link, a motion, a node morph and a morph animation in a row, cut and damaged variants.
#include <kv/crt/Stdio.h>
#include <kv/fs/Path.h>
#include <kv/testing/SeedFiles.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/kvcontent/formats/AnimWriter.h"

namespace {

// Builds one valid byte chain in memory and derives the other seeds from copies of it, by cutting
// the end or overwriting a few bytes. Chain appends its records in the order in which the fuzz
// target reads them, and main patches at fixed offsets into that layout. A change to the records
// before the motion therefore moves the offsets used in main.
std::vector<std::uint8_t> Chain() {
    std::vector<std::uint8_t> out;
    formats::BoneRecordDesc bone;
    bone.name = "Bip01";
    bone.bindMatrix[12] = 3.0f;
    formats::AppendBoneRecord(out, bone);
    formats::LinkRecordDesc link;
    link.name = "Muzzle";
    link.parentName = "Bip01";
    formats::AppendLinkRecord(out, link);
    formats::MotionRecordDesc motion;
    motion.name = "walk";
    motion.length = 1.0f;
    formats::ControllerRecordDesc controller;
    controller.name = "Bip01";
    controller.positions = {{{0, 0, 0}, 0.0f}, {{1, 0, 0}, 1.0f}};
    // The second key is a quarter turn about y: 0.7071 is both the sine and the cosine of 45
    // degrees.
    controller.rotations = {{{0, 0, 0, 1}, 0.0f}, {{0, 0.7071f, 0, 0.7071f}, 1.0f}};
    motion.controllers = {controller, std::nullopt};
    motion.values = {0.5f};
    formats::AppendMotionRecord(out, motion);
    formats::NodeMorphRecordDesc morph;
    // Deltas 0 and 3 touch the first and last vertex of the four-vertex geometry the fuzz target
    // applies the morph to.
    morph.base = {std::vector<formats::MorphDeltaDesc>{{0, {1, 0, 0}, {}}, {3, {0, 1, 0}, {}}}, std::nullopt};
    morph.name = "Face";
    morph.levels = {std::nullopt};
    formats::AppendNodeMorphRecord(out, morph);
    // The two keys hold different numbers of weights, one at time 0 and two at time 1.
    formats::AppendMorphAnimationRecord(out, {0, "blink", 1.0f, {{0.0f, {0.0f}}, {1.0f, {1.0f, 0.5f}}}});
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    if (!platform::testing::MakeSeedFolder(folder)) return 1;
    const std::vector<std::uint8_t> chain = Chain();
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> seeds = {{"chain", chain}};
    // The motion starts at byte 916, so that cut leaves the records before it whole and the motion
    // absent; the last cut leaves the final record three bytes short.
    for (std::size_t cut :
         {std::size_t{100}, std::size_t{492}, std::size_t{916}, std::size_t{1100}, chain.size() - 3})
        seeds.push_back({"cut_" + std::to_string(cut),
                         std::vector<std::uint8_t>(chain.begin(), chain.begin() + static_cast<long>(cut))});
    std::vector<std::uint8_t> unterminated = chain;
    // Fills the 128 bytes after the first four, leaving the bone's name without a terminating NUL.
    std::memset(unterminated.data() + 4, 'x', 128);
    seeds.push_back({"unterminated", unterminated});
    for (std::int32_t count : {-1, 2147483647, 70000}) {
        // A fresh copy for each count keeps the seeds to one damaged field.
        std::vector<std::uint8_t> damaged = chain;
        // The motion's controller count follows its play mode, name, length and speed.
        std::memcpy(damaged.data() + 916 + 4 + 128 + 8, &count, 4);
        seeds.push_back({"controllers_" + std::to_string(count), damaged});
    }
    for (const auto& [name, bytes] : seeds) {
        const std::string win = platform::fs::NativeToWindows(folder + "/" + name + ".bin");
        FILE* file = kv_fopen(win.c_str(), "wb");
        if (file == nullptr) return 1;
        const bool bWritten = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        // fclose comes first in the test so the file is closed even after a short write, and its
        // result reports a failed flush.
        if (std::fclose(file) != 0 || !bWritten) return 1;
    }
    return 0;
}
