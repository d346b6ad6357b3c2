// Bytes as a bitmap file through CBitmapFile, then SampleBitmap on a 16 x 16 grid of u and v over
// what was read.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "models/deco/BitmapFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    bytes.push_back(0);  // fmemopen wants a buffer even for an empty file; the size leaves it out
    FILE* pFile = fmemopen(bytes.data(), size == 0 ? 1 : size, "rb");
    if (pFile == nullptr) return 0;
    if (size == 0) (void)std::fgetc(pFile);
    CBitmapFile bitmap;
    const bool bRead = size > 0 && bitmap.Read(pFile);
    std::fclose(pFile);
    if (!bRead) return 0;
    float fSum = 0.0f;
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 16; ++j)
            fSum += SampleBitmap(bitmap.width, bitmap.height, static_cast<float>(i) / 16.0f,
                                 static_cast<float>(j) / 16.0f, bitmap.pixels.get(), bitmap.bitsPerPixel / 8);
    if (!(fSum >= 0.0f && fSum <= 256.0f)) __builtin_trap();  // a density stays within 0 ... 1
    return 0;
}
