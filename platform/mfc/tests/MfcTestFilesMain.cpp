// Writes the pictures of the window tests into the (absolute) folder given: a 500x367 background,
// two 52x21 buttons in their normal and pressed looks, each of one colour, and a 32x32 icon.
#include <kv/testing/ImageWriter.h>
#include <kv/testing/SeedFiles.h>

#include <string>
#include <vector>

namespace {

std::vector<uint32_t> Solid(uint32_t w, uint32_t h, uint32_t argb) {
    return std::vector<uint32_t>(static_cast<std::size_t>(w) * h, argb);
}

bool MakeMfcTestFiles(std::vector<platform::testing::CSeedFile>& files) {
    std::vector<uint32_t> background = Solid(500, 367, 0xFF303848);
    for (uint32_t y = 0; y < 367; ++y)
        for (uint32_t x = 0; x < 500; ++x)
            if (x < 3 || y < 3 || x >= 497 || y >= 364) background[y * 500 + x] = 0xFF8090A0;
    files.push_back({"background.bmp", kvcontent::WriteBmp24(500, 367, background)});
    files.push_back({"button-a.bmp", kvcontent::WriteBmp24(52, 21, Solid(52, 21, 0xFF20A040))});
    files.push_back({"button-a-down.bmp", kvcontent::WriteBmp24(52, 21, Solid(52, 21, 0xFFE04020))});
    files.push_back({"button-b.bmp", kvcontent::WriteBmp24(52, 21, Solid(52, 21, 0xFF2040C0))});
    files.push_back({"button-b-down.bmp", kvcontent::WriteBmp24(52, 21, Solid(52, 21, 0xFFE0D020))});
    files.push_back({"program.png", kvcontent::WritePng(32, 32, Solid(32, 32, 0xC0E08020), true)});
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    return platform::testing::RunSeedWriter(argc, argv, "kv_mfc_test_files", MakeMfcTestFiles);
}
