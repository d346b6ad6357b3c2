#pragma once
// Baseline JPEG encoding: the given quality, every component sampled 1x1 (no chroma subsampling),
// YCbCr output, the integer DCT and the standard Huffman tables, so the same pixels always give
// the same bytes. Encoder errors come back as false; nothing is written then. Any thread.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::jpeg {

// How the rows of an image lie in memory.
struct CJpegSource {
    const uint8_t* pPixels = nullptr;  // nHeight rows of nStride bytes
    uint32_t nWidth = 0;
    uint32_t nHeight = 0;
    std::size_t nStride = 0;  // bytes from one row to the next; at least nWidth * 3
    bool bBgr = false;        // triples in blue, green, red order (else red, green, blue)
    bool bBottomUp = false;   // the first row in memory is the bottom of the image
};

// The largest side the encoder takes.
inline constexpr uint32_t kMaxJpegSide = 65500;

// Encodes the image into *pOut (replaced). False, with *pOut empty, when the source is empty,
// its stride too short, a side above kMaxJpegSide, nQuality outside 1..100, or the encoder fails.
[[nodiscard]] bool JpegEncodeToMemory(const CJpegSource& source, int nQuality, std::vector<uint8_t>* pOut);

}  // namespace platform::jpeg

// The screenshot form: nHeight rows of 24-bit blue, green, red triples as a bitmap stores them
// (bottom row first, each row nPaddedStride bytes), encoded into the file szPath (a Windows path
// relative to the calling thread's folder). True when the whole file was written; false leaves no
// file behind.
[[nodiscard]] bool JpegEncodeBgrBottomUp(const uint8_t* pRows, uint32_t nWidth, uint32_t nHeight,
                                         std::size_t nPaddedStride, int nQuality, const char* szPath);
