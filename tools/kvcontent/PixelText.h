#pragma once
// Short texts drawn into the generated pictures with two pixel fonts, 3 x 5 and 5 x 7: capitals,
// digits, the dash, the colon, the slash, the percent sign and the space, each glyph pixel a square of nScale
// texels.
#include <string_view>

namespace kvcontent {

// Whether the text centred in the box (left, top, width, height) covers (u, v): drawn in the font
// and at the scale (up to nMaxScale) that give the tallest text fitting the box less two texels
// each side, else in the small font at scale 1; letters read as capitals and underscores as spaces.
[[nodiscard]] bool PixelTextCovers(std::string_view text, int left, int top, int nWidth, int nHeight, int u,
                                   int v, int nMaxScale = 2);

}  // namespace kvcontent
