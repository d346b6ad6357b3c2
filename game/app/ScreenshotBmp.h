#pragma once
// The checks a screenshot bitmap passes before its pixels are read: the layout of a 24-bit,
// uncompressed, bottom-up BMP whose pixel rows lie wholly inside the file. The file may come from
// anywhere on the disk, so every field is checked against the file's real size. Any thread.
#include <cstddef>
#include <cstdint>

// Bytes the converter reads before the checks: the 14-byte file header and the 40-byte
// information header.
inline constexpr std::size_t kScreenshotBmpHeaderBytes = 54;
// The largest width and height taken; a back buffer is far smaller.
inline constexpr std::int32_t kScreenshotBmpMaxSide = 16384;

struct CScreenshotBmpLayout {
    std::uint32_t nWidth = 0;
    std::uint32_t nHeight = 0;
    std::uint64_t nPixelOffset = 0;  // from the start of the file
    std::size_t nStride = 0;         // bytes per row: 3 x width padded to a multiple of 4
    std::size_t nPixelBytes = 0;     // nStride x nHeight
};

// Checks the first nHeaderBytes bytes of a file of nFileSize bytes: signature "BM", an
// information header of at least 40 bytes that ends before the pixel data, 24 bits per pixel, no
// compression, width and height 1 to 16384 (a negative, top-down height is refused), and the
// padded rows inside the file. True and *pLayout filled when all hold; false, *pLayout untouched,
// otherwise.
[[nodiscard]] bool ReadScreenshotBmpHeaders(const std::uint8_t* pHeaders, std::size_t nHeaderBytes,
                                            std::uint64_t nFileSize, CScreenshotBmpLayout* pLayout);
