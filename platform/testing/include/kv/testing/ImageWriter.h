#pragma once
// Image files of our own making for tests, fuzz seeds and the content generator: DDS (any format
// the device stores, with a mip chain; plain or a cube of six faces), TGA (24/32 bits, either
// origin, optional RLE), BMP (8-bit palette or 24 bits), PNG and JPEG. Pixels come in as
// 0xAARRGGBB, top row first. Each writer returns the whole file as bytes.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kvcontent {

struct CDdsLevel {
    uint32_t nWidth = 0, nHeight = 0;
    std::string bytes;  // the level in the file's format, rows packed
};

// A DDS file of D3DFORMAT nFormat (21 A8R8G8B8, 22 X8R8G8B8, 23 R5G6B5, 25 A1R5G5B5, 26 A4R4G4B4,
// 50 L8, 51 A8L8, or the DXT1/3/5 FourCC values); the levels follow the header in order.
[[nodiscard]] std::string WriteDds(uint32_t nFormat, const std::vector<CDdsLevel>& levels);
// A cube DDS of any format WriteDds takes: faces[0..5] are +X -X +Y -Y +Z -Z, each the same chain
// of square levels (one level or a mip chain). The file holds face after face, each with its whole
// chain, as the cube loader reads them. Empty when the faces differ in size or level count.
[[nodiscard]] std::string WriteCubeDds(uint32_t nFormat, const std::array<std::vector<CDdsLevel>, 6>& faces);
[[nodiscard]] std::string WriteTga(uint32_t nWidth, uint32_t nHeight, const std::vector<uint32_t>& argb,
                                   int nBits, bool bTopOrigin, bool bRle);
[[nodiscard]] std::string WriteBmp24(uint32_t nWidth, uint32_t nHeight, const std::vector<uint32_t>& argb);
// 8-bit palette BMP: palette entries 0xRRGGBB, one index per pixel.
[[nodiscard]] std::string WriteBmp8(uint32_t nWidth, uint32_t nHeight, const std::vector<uint32_t>& palette,
                                    const std::vector<uint8_t>& indices);
[[nodiscard]] std::string WritePng(uint32_t nWidth, uint32_t nHeight, const std::vector<uint32_t>& argb,
                                   bool bAlpha);
// An opaque PNG of a frame written for a person to look at: rows unfiltered and deflated at
// zlib's fastest level, so a whole frame costs milliseconds where WritePng's tight packing costs
// a good part of a second; the file is larger. Empty when argb does not hold nWidth x nHeight pixels.
[[nodiscard]] std::string WriteReviewPng(uint32_t nWidth, uint32_t nHeight, const std::vector<uint32_t>& argb);
// Baseline JPEG through libjpeg-turbo at nQuality (1..100), no chroma subsampling, fixed
// settings so equal pixels give equal bytes. Empty on failure.
[[nodiscard]] std::string WriteJpeg(uint32_t nWidth, uint32_t nHeight, const std::vector<uint32_t>& argb,
                                    int nQuality);

}  // namespace kvcontent
