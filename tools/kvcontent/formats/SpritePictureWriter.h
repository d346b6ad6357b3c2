#pragma once
// The pictures of the sprites and effects: square A8R8G8B8 DDS files drawn by a pixel function, and
// four stock shapes (a soft disc, a ring, a streak and a 2 x 2 atlas of discs) in a tint of the
// caller's, so a picture bound to the wrong effect shows in its colour. The content generator's
// level sprites and effect pictures and the effect tests use it.
#include <cstdint>
#include <functional>
#include <string>

namespace formats {

// One pixel, 0xAARRGGBB, of column x and row y (row 0 at the top).
using SpritePixelFunction = std::function<std::uint32_t(std::uint32_t x, std::uint32_t y)>;

// A DDS of format 21 (A8R8G8B8), nSide x nSide, one level. Empty for a side of 0.
[[nodiscard]] std::string WriteSpriteDds(std::uint32_t nSide, const SpritePixelFunction& pixel);

enum class SpriteShape {
    SoftDisc,  // opaque in the middle, fading to transparent at the rim
    Ring,      // a soft band at two thirds of the radius, clear inside and out
    Streak,    // a soft horizontal bar, brightest along the middle row
    Atlas,     // four soft discs, one per quarter, the quarters' brightness 100, 80, 60 and 40 %
    Band,      // a soft vertical band down the middle column, the same on every row; colour and alpha
               // both fall to 0 at the left and right edges, so an additive ribbon glows along its middle
};
// The shape's alpha over the tint's red, green and blue (0xRRGGBB; the top byte is ignored).
[[nodiscard]] std::string WriteSpritePicture(SpriteShape shape, std::uint32_t dwTint, std::uint32_t nSide = 16);

// A light's falloff picture: opaque grey, white at the centre falling linearly to black where a
// one-texel black border begins (the lights sample it with clamped addressing, so beyond the
// picture stays dark). Radial: by the distance from the centre; otherwise by the column alone,
// the same on every row.
[[nodiscard]] std::string WriteFalloffPicture(bool bRadial, std::uint32_t nSide = 64);

}  // namespace formats
