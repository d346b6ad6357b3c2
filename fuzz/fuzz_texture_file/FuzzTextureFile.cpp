// Every input is tried under a name without extension and as a TGA (the kind found by name), and
// as a cube map.
#include <kv/d3d8/Formats.h>
#include <kv/d3dx8/ImageFile.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const char* szName : {"fuzz.bin", "fuzz.tga"}) {
        platform::d3dx::CImage image;
        std::string why;
        if (platform::d3dx::DecodeImageFile(data, size, szName, image, why)) {
            // A decoded image must hold every byte its levels claim.
            for (const platform::d3dx::CImageLevel& l : image.levels)
                if (l.data.size() < platform::d3d::LevelBytes(image.format, l.nWidth, l.nHeight))
                    __builtin_trap();
        }
    }
    // The cube reader: six faces of one chain each, every level whole.
    platform::d3dx::CImage cube;
    std::string why;
    if (platform::d3dx::DecodeCubeImageFile(data, size, cube, why) &&
        (cube.nFaces != 6 || cube.levels.size() % 6 != 0))
        __builtin_trap();
    for (const platform::d3dx::CImageLevel& l : cube.levels)
        if (l.nWidth != l.nHeight ||
            l.data.size() < platform::d3d::LevelBytes(cube.format, l.nWidth, l.nHeight))
            __builtin_trap();
    return 0;
}
