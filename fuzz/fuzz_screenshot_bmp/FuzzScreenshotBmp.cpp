// Bytes as a screenshot bitmap: the header checks, then the JPEG encoder on the rows they admit,
// into memory.
#include <kv/jpeg/JpegEncode.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/app/ScreenshotBmp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CScreenshotBmpLayout layout;
    if (!ReadScreenshotBmpHeaders(data, size, size, &layout)) return 0;
    if (layout.nPixelOffset + layout.nPixelBytes > size) __builtin_trap();  // rows must lie in the file
    platform::jpeg::CJpegSource source;
    source.pPixels = data + layout.nPixelOffset;
    source.nWidth = layout.nWidth;
    source.nHeight = layout.nHeight;
    source.nStride = layout.nStride;
    source.bBgr = true;
    source.bBottomUp = true;
    std::vector<uint8_t> jpg;
    if (!platform::jpeg::JpegEncodeToMemory(source, 90, &jpg) || jpg.size() < 4) __builtin_trap();
    return 0;
}
