// Writes the bar bitmap of the skinned controls' tests into the (absolute) folder given: 475x13
// pixels, 24 bits, a gradient whose every column has a colour of its own, so a test can tell
// which source column landed where.
#include "SkinTestBar.h"

#include <kv/testing/ImageWriter.h>
#include <kv/testing/SeedFiles.h>

#include <vector>

int main(int argc, char** argv) {
    return platform::testing::RunSeedWriter(argc, argv, "kv_patcher_skin_test_files", [](auto& files) {
        std::vector<uint32_t> argb(static_cast<std::size_t>(kSkinBarWidth) * kSkinBarHeight);
        for (int y = 0; y < kSkinBarHeight; ++y)
            for (int x = 0; x < kSkinBarWidth; ++x)
                argb[static_cast<std::size_t>(y * kSkinBarWidth + x)] = 0xFF000000u | SkinBarColumnRgb(x);
        files.push_back({"skin-bar.bmp", kvcontent::WriteBmp24(kSkinBarWidth, kSkinBarHeight, argb)});
        return true;
    });
}
