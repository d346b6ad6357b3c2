#pragma once
// The Korean interface's atlas captions: the Korean text of each English caption the atlases draw,
// drawn with the face the Korean interface fonts are baked from, so the Korean atlases read in
// Hangul where the English ones read in the pixel font.
#include <string_view>

namespace kvcontent {

// The Korean caption (UTF-8) of an English atlas caption; null where the caption stays as it is
// (the game's and the maps' names, digits, letters).
[[nodiscard]] const char* KoreanCaptionOf(std::string_view english);

// Whether the Korean caption of the English caption, centred in the box (left, top, width,
// height), covers (u, v): drawn in the Korean interface face, bold, at the tallest of a few
// heights that fits the box (the smallest, clipped, where none does). False for a caption
// without a Korean text.
[[nodiscard]] bool KoreanCaptionCovers(std::string_view english, int left, int top, int nWidth, int nHeight,
                                       int u, int v);

}  // namespace kvcontent
