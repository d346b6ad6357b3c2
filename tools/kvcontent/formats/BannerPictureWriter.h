#pragma once
// A title banner: a text in white letters with a dark outline, centred on a translucent dark band
// with a light rim along its top and bottom edges, as an A8R8G8B8 DDS of one level. The letters
// come from the system font through the same glyph drawing the font files use. The round intro
// shows a map's banner ("MapName.dds" of the map's folder).
#include <cstdint>
#include <string>

namespace formats {

// nWidth x nHeight (both above 0); letters nLetterHeight pixels high, in a bold face. A text wider
// than the band is cut at the band's edges. Empty for a size of 0.
[[nodiscard]] std::string WriteBannerPicture(const char* szText, std::uint32_t nWidth, std::uint32_t nHeight,
                                             int nLetterHeight);

}  // namespace formats
