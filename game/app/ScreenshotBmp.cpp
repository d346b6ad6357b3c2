/*
 * Assembles the header fields byte by byte from little-endian data, so alignment does not matter,
 * and derives the row layout the converter uses to size its buffer and seek.
 */
#include "game/app/ScreenshotBmp.h"

namespace {

std::uint32_t Get16(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8);
}

std::uint32_t Get32(const std::uint8_t* p) {
    return Get16(p) | (Get16(p + 2) << 16);
}

}  // namespace

bool ReadScreenshotBmpHeaders(const std::uint8_t* pHeaders, std::size_t nHeaderBytes, std::uint64_t nFileSize,
                              CScreenshotBmpLayout* pLayout) {
    if (!pHeaders || !pLayout || nHeaderBytes < kScreenshotBmpHeaderBytes ||
        nFileSize < kScreenshotBmpHeaderBytes)
        return false;
    if (pHeaders[0] != 'B' || pHeaders[1] != 'M') return false;
    const std::uint64_t nPixelOffset = Get32(pHeaders + 10);
    const std::uint64_t nInfoSize = Get32(pHeaders + 14);
    const auto nWidth = static_cast<std::int32_t>(Get32(pHeaders + 18));
    const auto nHeight = static_cast<std::int32_t>(Get32(pHeaders + 22));
    const std::uint32_t nBits = Get16(pHeaders + 28);
    const std::uint32_t nCompression = Get32(pHeaders + 30);
    // A 40-byte information header needs an offset of at least 54. The 64-bit sum cannot wrap,
    // even for the largest size field.
    if (nInfoSize < 40 || nPixelOffset < 14 + nInfoSize) return false;
    if (nBits != 24 || nCompression != 0) return false;
    if (nWidth < 1 || nWidth > kScreenshotBmpMaxSide || nHeight < 1 || nHeight > kScreenshotBmpMaxSide)
        return false;
    // Width 5 gives 15 bytes, padded to 16. The largest image takes 49152 x 16384 = 805306368
    // bytes, which fits in 32 bits.
    const std::size_t nStride = (static_cast<std::size_t>(nWidth) * 3 + 3) & ~std::size_t{3};
    const std::size_t nPixelBytes = nStride * static_cast<std::size_t>(nHeight);
    // The offset is compared first, as the unsigned subtraction would wrap if it lay past the end.
    if (nPixelOffset > nFileSize || nFileSize - nPixelOffset < nPixelBytes) return false;
    pLayout->nWidth = static_cast<std::uint32_t>(nWidth);
    pLayout->nHeight = static_cast<std::uint32_t>(nHeight);
    pLayout->nPixelOffset = nPixelOffset;
    pLayout->nStride = nStride;
    pLayout->nPixelBytes = nPixelBytes;
    return true;
}
