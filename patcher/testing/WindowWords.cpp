/*
 * Turns pixels into words in one pass from left to right. ReadLightWords clips the area to the
 * picture, cuts it into runs of columns that hold light ink, and takes each run as one letter. The
 * run's height gives its scale, the scale reduces it to a small bit glyph, and MatchCapital looks
 * that up in the font table. The count of blank columns between two runs decides whether a new
 * word starts.
 */
#include "patcher/testing/WindowWords.h"

#include <algorithm>
#include <cstddef>

namespace patcher::testing {
namespace {

// The capitals A to Z of the 5 x 7 pixel font, one row of five bits a line, the high bit on the left.
constexpr uint8_t kCapitals[26][7] = {
    {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}, {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E},
    {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}, {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E},
    {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}, {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10},
    {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}, {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11},
    {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}, {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C},
    {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}, {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F},
    {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}, {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11},
    {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}, {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10},
    {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}, {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11},
    {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}, {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04},
    {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}, {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04},
    {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}, {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11},
    {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F},
};

// Alpha, the top byte, is not looked at. 0xFFC8C8C8 counts as ink and 0xFFC7FFFF does not, since
// one weak channel is enough to fail.
bool IsLightInk(uint32_t argb) {
    return ((argb >> 16) & 0xFFu) >= 0xC8u && ((argb >> 8) & 0xFFu) >= 0xC8u && (argb & 0xFFu) >= 0xC8u;
}

// The capital whose used columns show exactly the glyph of nColumns x 7 (bit 4 the left column),
// else '?'.
char MatchCapital(const uint8_t (&glyph)[7], int nColumns) {
    for (int c = 0; c < 26; ++c) {
        uint8_t used = 0;
        for (const uint8_t row : kCapitals[c]) used = static_cast<uint8_t>(used | row);
        int first = 0, last = 4;
        while (first < 5 && (used & (0x10 >> first)) == 0) ++first;
        while (last > first && (used & (0x10 >> last)) == 0) --last;
        if (last - first + 1 != nColumns) continue;
        bool bSame = true;
        for (int r = 0; r < 7 && bSame; ++r)
            bSame = static_cast<uint8_t>((kCapitals[c][r] << first) & 0x1F) == glyph[r];
        if (bSame) return static_cast<char>('A' + c);
    }
    return '?';
}

}  // namespace

std::vector<std::string> ReadLightWords(const std::vector<uint32_t>& argb, int cx, const CWordArea& area) {
    // A width of zero or less gives no rows and leaves the loop nothing to walk. The clipping
    // below must stay, because ink indexes the buffer unchecked.
    const int cy = cx > 0 ? static_cast<int>(argb.size()) / cx : 0;
    const int left = std::max(area.left, 0), top = std::max(area.top, 0);
    const int right = std::min(area.right, cx), bottom = std::min(area.bottom, cy);
    const auto ink = [&](int x, int y) {
        return IsLightInk(
            argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(cx) + static_cast<std::size_t>(x)]);
    };
    const auto columnHasInk = [&](int x) {
        for (int y = top; y < bottom; ++y)
            if (ink(x, y)) return true;
        return false;
    };
    std::vector<std::string> words;
    int nLastEnd = -1, nLastScale = 1;
    // The body advances x itself: by one over a blank column, or past the whole run of a letter.
    for (int x = left; x < right;) {
        if (!columnHasInk(x)) {
            ++x;
            continue;
        }
        const int x0 = x;
        while (x < right && columnHasInk(x)) ++x;
        const int nWidth = x - x0;
        // The bounds start inside out, so the first ink pixel sets both; a run holds at least one.
        int y0 = bottom, y1 = top;
        for (int px = x0; px < x; ++px)
            for (int y = top; y < bottom; ++y)
                if (ink(px, y)) y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
        // The glyph's scale from its height; its texels must be whole squares of ink or of none.
        const int nScale = (y1 - y0) % 7 == 0 ? (y1 - y0) / 7 : 0;
        char letter = '?';
        // The limit of five columns keeps 0x10 >> gx within a font row. Letters that touch form
        // one run, too wide to pass.
        if (nScale > 0 && nWidth % nScale == 0 && nWidth / nScale <= 5) {
            uint8_t glyph[7] = {};
            bool bSquares = true;
            for (int gy = 0; gy < 7 && bSquares; ++gy)
                for (int gx = 0; gx < nWidth / nScale && bSquares; ++gx) {
                    // The top left pixel speaks for its square; one differing pixel in the square
                    // makes the letter '?'.
                    const bool bInk = ink(x0 + gx * nScale, y0 + gy * nScale);
                    for (int dy = 0; dy < nScale && bSquares; ++dy)
                        for (int dx = 0; dx < nScale && bSquares; ++dx)
                            bSquares = ink(x0 + gx * nScale + dx, y0 + gy * nScale + dy) == bInk;
                    if (bInk) glyph[gy] = static_cast<uint8_t>(glyph[gy] | (0x10 >> gx));
                }
            if (bSquares) letter = MatchCapital(glyph, nWidth / nScale);
        }
        // A run of unreadable height has scale 0, so the previous letter's scale sets the gap. At
        // scale 2, eight blank columns stay within the word and nine start a new one.
        const int nScaleForGap = std::max(nScale, nLastScale);
        if (words.empty() || x0 - nLastEnd > 4 * nScaleForGap) words.emplace_back();
        words.back().push_back(letter);
        nLastEnd = x, nLastScale = std::max(nScale, 1);
    }
    return words;
}

}  // namespace patcher::testing
