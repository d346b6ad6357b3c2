#pragma once
// Reads the words that the patch dialogs' pictures write, from a window's pixels, as a player reads
// them: light capitals of the 5 x 7 pixel font at any whole scale, one letter a column run of ink.
#include <cstdint>
#include <string>
#include <vector>

namespace patcher::testing {

struct CWordArea {
    int left, top, right, bottom;  // pixels, right and bottom excluded
};

// The words written in light ink (every channel at least 0xC8) inside the area of the picture of
// cx pixels a row (0xAARRGGBB, rows from the top), left to right. Letters of one word stand at
// most four glyph texels apart; a wider gap starts a new word. A shape that is no capital of the
// font (a mark, a digit, a smudge) reads as '?'. Empty when the area holds no ink.
[[nodiscard]] std::vector<std::string> ReadLightWords(const std::vector<uint32_t>& argb, int cx,
                                                      const CWordArea& area);

}  // namespace patcher::testing
