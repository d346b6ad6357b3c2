// Writes the seed images of fuzz_texture_file (our own writer's DDS, cube DDS, TGA, BMP, PNG and
// JPEG files) into the folder given on the command line.
#include <kv/crt/Stdio.h>
#include <kv/d3d8/Formats.h>
#include <kv/fs/Path.h>
#include <kv/testing/SeedFiles.h>

#include <kv/testing/ImageWriter.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Makes small images in several formats from one shared 8 x 8 pixel pattern and writes each to the
// seed folder. The DDS helpers build a chain of square levels down to 1 x 1, while the other
// formats come straight from the image writer. The program stops at the first file it can't write,
// leaving the earlier ones in place.
std::string Dds(D3DFORMAT f, const std::vector<uint32_t>& px, UINT s) {
    std::vector<kvcontent::CDdsLevel> levels;
    // Size 8 gives levels 8, 4, 2 and 1; halving 1 gives 0, which ends the loop.
    for (UINT w = s; w >= 1; w /= 2) {
        kvcontent::CDdsLevel l{w, w, std::string(platform::d3d::LevelBytes(f, w, w), '\x5A')};
        // Compressed formats skip the encoder and keep the 0x5A filler as their block data. Others
        // encode the first w * w entries of px, not a scaled-down picture, so px must hold at
        // least s * s pixels.
        if (!platform::d3d::IsDxtFormat(f))
            (void)platform::d3d::EncodeFromArgb(f, px.data(), w, w, reinterpret_cast<BYTE*>(l.bytes.data()),
                                                platform::d3d::RowPitch(f, w));
        levels.push_back(std::move(l));
    }
    return kvcontent::WriteDds(f, levels);
}

// A cube map: six faces of the same chain.
std::string CubeDds(D3DFORMAT f, const std::vector<uint32_t>& px, UINT s) {
    std::array<std::vector<kvcontent::CDdsLevel>, 6> faces;
    for (auto& face : faces)
        for (UINT w = s; w >= 1; w /= 2) {
            kvcontent::CDdsLevel l{w, w, std::string(platform::d3d::LevelBytes(f, w, w), '\x5A')};
            if (!platform::d3d::IsDxtFormat(f))
                (void)platform::d3d::EncodeFromArgb(f, px.data(), w, w,
                                                    reinterpret_cast<BYTE*>(l.bytes.data()),
                                                    platform::d3d::RowPitch(f, w));
            face.push_back(std::move(l));
        }
    return kvcontent::WriteCubeDds(f, faces);
}

}  // namespace

int main(int argc, char** argv) {
    // The count is tested first, so argv[1] is read only when it exists; an empty argument also
    // fails the slash test.
    if (argc != 2 || argv[1][0] != '/') {
        std::fprintf(stderr, "usage: fuzz_texture_file_seeds <absolute folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    if (!platform::testing::MakeSeedFolder(folder)) {
        std::fprintf(stderr, "fuzz_texture_file_seeds: cannot create %s\n", folder.c_str());
        return 1;
    }
    std::vector<uint32_t> px(8 * 8);
    // Neighbouring pixels differ in every colour channel: pixel 1 is 0x80050A0F. From pixel 51 on
    // the product carries into the alpha byte, so pixel 63 is 0x813D79B1.
    for (size_t i = 0; i < px.size(); ++i) px[i] = 0x80000000u | static_cast<uint32_t>(i * 0x050A0F);
    std::vector<uint32_t> palette(16, 0x336699);
    // One index per pixel of the 8 x 8 image, each below the palette's 16 entries.
    std::vector<uint8_t> indices(64, 3);
    const std::pair<const char*, std::string> seeds[] = {
        {"argb.dds", Dds(D3DFMT_A8R8G8B8, px, 8)},
        {"r565.dds", Dds(D3DFMT_R5G6B5, px, 8)},
        {"l8.dds", Dds(D3DFMT_L8, px, 4)},
        {"dxt1.dds", Dds(D3DFMT_DXT1, px, 8)},
        {"dxt5.dds", Dds(D3DFMT_DXT5, px, 8)},
        {"cube_argb.dds", CubeDds(D3DFMT_A8R8G8B8, px, 4)},
        {"cube_dxt1.dds", CubeDds(D3DFMT_DXT1, px, 8)},
        {"rle32.tga", kvcontent::WriteTga(8, 8, px, 32, false, true)},
        {"top24.tga", kvcontent::WriteTga(8, 8, px, 24, true, false)},
        {"b24.bmp", kvcontent::WriteBmp24(8, 8, px)},
        {"b8.bmp", kvcontent::WriteBmp8(8, 8, palette, indices)},
        {"a.png", kvcontent::WritePng(8, 8, px, true)},
        {"q.jpg", kvcontent::WriteJpeg(8, 8, px, 80)},
    };
    for (const auto& [szName, bytes] : seeds) {
        const std::string path = platform::fs::NativeToWindows(folder + "/" + szName);
        FILE* f = kv_fopen(path.c_str(), "wb");
        // A short write counts as a failure just like a failed open, and the file is closed only
        // if it was opened.
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
            std::fprintf(stderr, "fuzz_texture_file_seeds: cannot write %s\n", path.c_str());
            if (f) std::fclose(f);
            return 1;
        }
        std::fclose(f);
    }
    return 0;
}
