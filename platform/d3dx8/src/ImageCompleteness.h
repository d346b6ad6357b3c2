#pragma once
// Whether a TGA or BMP file holds all the pixel data its header promises. The decoder behind them
// reads past the end as zeros, so a cut-short file would load with invented pixels; these checks
// run first and the loader refuses what they find short.
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::d3dx {

// True when every pixel of the TGA image is present: uncompressed data of width × height pixels
// after the header, ID field and colour map, or RLE packets that cover every pixel without a run
// or raw packet reaching past the end. False with szWhy otherwise.
[[nodiscard]] bool TgaIsComplete(const std::uint8_t* p, std::size_t n, std::string& strWhy);

// True when the BMP's uncompressed rows (the last without its padding) lie inside the file after
// the pixel-data offset. Compressed BMPs are left to the decoder. False with szWhy otherwise.
[[nodiscard]] bool BmpIsComplete(const std::uint8_t* p, std::size_t n, std::string& strWhy);

}  // namespace platform::d3dx
