#include "tools/kvcontent/PixelText.h"

#include <cctype>
#include <cstddef>
#include <cstdint>

#include "tools/kvcontent/HudPictures.h"

namespace kvcontent {
namespace {

// A 3 x 5 capital, one row of three bits a line, the high bit on the left (digits come from the
// display pictures' own digit glyphs).
constexpr std::uint8_t kLetters[26][5] = {
    {2, 5, 7, 5, 5}, {6, 5, 6, 5, 6}, {7, 4, 4, 4, 7}, {6, 5, 5, 5, 6}, {7, 4, 6, 4, 7}, {7, 4, 6, 4, 4},
    {7, 4, 5, 5, 7}, {5, 5, 7, 5, 5}, {7, 2, 2, 2, 7}, {1, 1, 1, 5, 7}, {5, 5, 6, 5, 5}, {4, 4, 4, 4, 7},
    {5, 7, 7, 5, 5}, {5, 7, 7, 7, 5}, {7, 5, 5, 5, 7}, {7, 5, 7, 4, 4}, {7, 5, 5, 7, 1}, {7, 5, 6, 5, 5},
    {7, 4, 7, 1, 7}, {7, 2, 2, 2, 2}, {5, 5, 5, 5, 7}, {5, 5, 5, 5, 2}, {5, 5, 7, 7, 5}, {5, 5, 2, 5, 5},
    {5, 5, 2, 2, 2}, {7, 1, 2, 4, 7},
};
constexpr std::uint8_t kDash[5] = {0, 0, 7, 0, 0};
constexpr std::uint8_t kColon[5] = {0, 2, 0, 2, 0};
constexpr std::uint8_t kSlash[5] = {1, 1, 2, 4, 4};
constexpr std::uint8_t kPercent[5] = {5, 1, 2, 4, 5};

// The larger font: 5 x 7 capitals and digits, one row of five bits a line, the high bit on the left.
constexpr std::uint8_t kLargeLetters[26][7] = {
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
constexpr std::uint8_t kLargeDigits[10][7] = {
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
};
constexpr std::uint8_t kLargeDash[7] = {0, 0, 0, 0x1F, 0, 0, 0};
constexpr std::uint8_t kLargeColon[7] = {0, 0x0C, 0x0C, 0, 0x0C, 0x0C, 0};
constexpr std::uint8_t kLargeSlash[7] = {0x01, 0x02, 0x02, 0x04, 0x08, 0x08, 0x10};
constexpr std::uint8_t kLargePercent[7] = {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03};

// Whether character c of the larger font drawn at nScale with its top left at (x0, y0) covers (u, v).
bool LargeCharCovers(char c, int x0, int y0, int nScale, int u, int v) {
    const unsigned char uc = static_cast<unsigned char>(c);
    const std::uint8_t* pRows = nullptr;
    if (std::isdigit(uc) != 0)
        pRows = kLargeDigits[uc - '0'];
    else if (std::isalpha(uc) != 0)
        pRows = kLargeLetters[std::toupper(uc) - 'A'];
    else if (c == '-')
        pRows = kLargeDash;
    else if (c == ':')
        pRows = kLargeColon;
    else if (c == '/')
        pRows = kLargeSlash;
    else if (c == '%')
        pRows = kLargePercent;
    if (pRows == nullptr || u < x0 || v < y0) return false;
    const int gx = (u - x0) / nScale, gy = (v - y0) / nScale;
    return gx < 5 && gy < 7 && ((pRows[gy] >> (4 - gx)) & 1) != 0;
}

// A font: its glyph width and height and how it draws a character.
struct CFont {
    int nGlyphWidth, nGlyphHeight;
    bool (*covers)(char, int, int, int, int, int);
};

// Whether character c drawn at nScale with its top left at (x0, y0) covers (u, v); a space and
// characters without a glyph cover nothing.
bool CharCovers(char c, int x0, int y0, int nScale, int u, int v) {
    if (std::isdigit(static_cast<unsigned char>(c)) != 0)
        return HudDigitCovers(c - '0', x0, y0, nScale, u, v);
    const std::uint8_t* pRows = nullptr;
    if (std::isalpha(static_cast<unsigned char>(c)) != 0)
        pRows = kLetters[std::toupper(static_cast<unsigned char>(c)) - 'A'];
    else if (c == '-')
        pRows = kDash;
    else if (c == ':')
        pRows = kColon;
    else if (c == '/')
        pRows = kSlash;
    else if (c == '%')
        pRows = kPercent;
    if (pRows == nullptr || u < x0 || v < y0) return false;
    const int gx = (u - x0) / nScale, gy = (v - y0) / nScale;
    return gx < 3 && gy < 5 && ((pRows[gy] >> (2 - gx)) & 1) != 0;
}

}  // namespace

bool PixelTextCovers(std::string_view text, int left, int top, int nWidth, int nHeight, int u, int v,
                     int nMaxScale) {
    const int n = static_cast<int>(text.size());
    if (n == 0) return false;
    // The tallest text that fits: either font at any scale up to the largest, else the small font at 1.
    const CFont fonts[2] = {{3, 5, &CharCovers}, {5, 7, &LargeCharCovers}};
    const CFont* pFont = &fonts[0];
    int nScale = 1, nTallest = 0;
    for (int s = 1; s <= (nMaxScale < 1 ? 1 : nMaxScale); ++s)
        for (const CFont& font : fonts) {
            const int w = n * (font.nGlyphWidth + 1) * s - s, h = font.nGlyphHeight * s;
            if (w <= nWidth - 4 && h <= nHeight - 2 && h > nTallest) pFont = &font, nScale = s, nTallest = h;
        }
    const int nAdvance = (pFont->nGlyphWidth + 1) * nScale, nTextHeight = pFont->nGlyphHeight * nScale;
    const int x0 = left + (nWidth - (n * nAdvance - nScale)) / 2, y0 = top + (nHeight - nTextHeight) / 2;
    if (u < x0 || v < y0 || v >= y0 + nTextHeight) return false;
    const int i = (u - x0) / nAdvance;
    return i < n && text[static_cast<std::size_t>(i)] != '_' &&
           pFont->covers(text[static_cast<std::size_t>(i)], x0 + i * nAdvance, y0, nScale, u, v);
}

}  // namespace kvcontent
