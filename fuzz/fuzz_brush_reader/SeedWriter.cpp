// Writes the seed brush records of fuzz_brush_reader into the folder given on the command line:
// a box, a wedge, the 130-sided prism, and damaged variants of them.
#include <kv/crt/Stdio.h>
#include <kv/fs/Path.h>
#include <kv/testing/SeedFiles.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "tools/kvcontent/formats/BrushWriter.h"

namespace {

// Turns brush descriptions into record bytes and writes them under their seed names. Damage is
// done at two levels: main edits the planes of a description before Bytes serialises it, while
// WithCount and Patched make records whose stored count or floats disagree with a sound brush. The
// finished list is written in one loop, which ends the program with code 1 at the first file that
// fails.
struct CSeed {
    std::string strName;
    std::vector<std::uint8_t> bytes;
};

std::vector<std::uint8_t> Bytes(const formats::BrushRecord& record) {
    std::vector<std::uint8_t> out;
    formats::AppendBrushRecord(out, record);
    return out;
}

// Passes nCount on as the stored plane count while the record keeps its own planes, so the two can
// disagree.
std::vector<std::uint8_t> WithCount(const formats::BrushRecord& record, std::int32_t nCount) {
    std::vector<std::uint8_t> out;
    formats::AppendBrushRecord(out, record, nCount);
    return out;
}

// Works on its own copy, so wedgeBytes can serve several seeds. nOffset must leave four bytes
// inside the vector, since nothing here checks it.
std::vector<std::uint8_t> Patched(std::vector<std::uint8_t> bytes, std::size_t nOffset, float f) {
    std::memcpy(&bytes[nOffset], &f, sizeof f);
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] != '/') {
        std::fprintf(stderr, "usage: fuzz_brush_reader_seeds <absolute folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    if (!platform::testing::MakeSeedFolder(folder)) {
        std::fprintf(stderr, "fuzz_brush_reader_seeds: cannot create %s\n", folder.c_str());
        return 1;
    }
    const formats::BrushRecord box = formats::MakeBoxBrush({-16, -8, -32}, {16, 8, 32}, {0, 0, 0}, {1, 1, 1});
    const formats::BrushRecord wedge = formats::MakeWedgeBrush(40, 30);
    const formats::BrushRecord prism = formats::MakePrismBrush(130, 100, 20);
    // Without its last plane the wedge is no longer closed on that side.
    formats::BrushRecord open = wedge;
    open.planes.pop_back();
    // Repeats a plane the box already has, so two planes coincide exactly.
    formats::BrushRecord twice = box;
    twice.planes.push_back(box.planes[1]);
    formats::BrushRecord zero = wedge;
    zero.planes[2].normal = {0, 0, 0};
    // Comparisons such as < and > are false for NaN, so a range test written with them may not
    // notice it, while infinity does compare as out of range.
    const float kNan = std::numeric_limits<float>::quiet_NaN();
    const float kInf = std::numeric_limits<float>::infinity();
    // Offset of the plane with index 1: the header and one whole plane come before it. Within a
    // plane the distance is patched at byte 4 and the normal at byte 8, whereas the box patch at
    // byte 4 counts from the start of the record and lands in the header.
    const std::size_t kPlane1 = formats::kBrushHeaderBytes + formats::kBrushPlaneBytes;
    const std::vector<std::uint8_t> wedgeBytes = Bytes(wedge);

    std::vector<CSeed> seeds = {
        {"box.brush", Bytes(box)},
        {"wedge.brush", wedgeBytes},
        {"prism130.brush", Bytes(prism)},
        {"open_wedge.brush", Bytes(open)},
        {"duplicate_planes.brush", Bytes(twice)},
        {"zero_normal.brush", Bytes(zero)},
        {"nan_normal.brush", Patched(wedgeBytes, kPlane1 + 8, kNan)},
        {"inf_distance.brush", Patched(wedgeBytes, kPlane1 + 4, kInf)},
        {"nan_box.brush", Patched(wedgeBytes, 4, kNan)},
        {"count_minus_one.brush", WithCount(wedge, -1)},
        {"count_max.brush", WithCount(wedge, std::numeric_limits<std::int32_t>::max())},
        {"count_one_more.brush", WithCount(wedge, static_cast<std::int32_t>(wedge.planes.size() + 1))},
        {"cut_in_header.brush", std::vector<std::uint8_t>(wedgeBytes.begin(), wedgeBytes.begin() + 17)},
        {"cut_in_plane.brush", std::vector<std::uint8_t>(wedgeBytes.begin(), wedgeBytes.end() - 5)},
    };
    for (const CSeed& seed : seeds) {
        const std::string path = platform::fs::NativeToWindows(folder + "/" + seed.strName);
        FILE* f = kv_fopen(path.c_str(), "wb");
        // A null f skips the write, and the branch closes f only if it was opened, so both
        // failures share one message.
        if (!f || std::fwrite(seed.bytes.data(), 1, seed.bytes.size(), f) != seed.bytes.size()) {
            std::fprintf(stderr, "fuzz_brush_reader_seeds: cannot write %s\n", path.c_str());
            if (f) std::fclose(f);
            return 1;
        }
        std::fclose(f);
    }
    return 0;
}
