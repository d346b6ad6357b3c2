/*
 * Draws a line of text into a coverage map the size of the picture, then turns that map into
 * colour and packs it as a one-level DDS. The text is rasterized one byte at a time to learn its
 * full extent before any letter is placed, because centring needs the total width. The second pass
 * then reads only the map, so each texel's outline can look at its neighbours, whichever letter
 * they belong to.
 */
#include "tools/kvcontent/formats/BannerPictureWriter.h"

#include <kv/testing/ImageWriter.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "ui/font/SystemGlyph.h"

namespace formats {

namespace {

constexpr std::uint32_t kBannerBand = 0xB0141C24u;
constexpr std::uint32_t kBannerRim = 0xFFC8CCD0u;
constexpr std::uint32_t kBannerRimRows = 2;

// 0xAARRGGBB of a over b, both weighted by their alpha, a's weight w (0 .. 1).
std::uint32_t BannerMix(std::uint32_t a, std::uint32_t b, float w) {
    std::uint32_t out = 0;
    // Alpha is mixed like the colour channels. A weight within 0 to 1 keeps every result within 0
    // to 255, so no channel spills into the next; 0xB0 towards 0xFF at one third gives 202.
    for (int k = 0; k < 32; k += 8) {
        const float fa = static_cast<float>((a >> k) & 0xFF), fb = static_cast<float>((b >> k) & 0xFF);
        out |= static_cast<std::uint32_t>(fb + (fa - fb) * w + 0.5f) << k;
    }
    return out;
}

}  // namespace

std::string WriteBannerPicture(const char* szText, std::uint32_t nWidth, std::uint32_t nHeight, int nLetterHeight) {
    if (nWidth == 0 || nHeight == 0) return {};
    // The letters' coverage (0 .. 3 a texel) laid out along one line.
    LOGFONTA font{};
    // In a LOGFONT a negative height asks for the character height, without the internal leading.
    font.lfHeight = -nLetterHeight;
    font.lfWeight = FW_BOLD;
    font.lfQuality = ANTIALIASED_QUALITY;
    std::strncpy(font.lfFaceName, "Arial", LF_FACESIZE - 1);
    std::vector<CSystemGlyph> glyphs;
    int nTextWidth = 0, nTextHeight = 0;
    for (const char* p = szText; p != nullptr && *p != '\0'; ++p) {
        glyphs.emplace_back();
        RasterizeSystemGlyph(nullptr, font, p, 1, glyphs.back());
        nTextWidth += glyphs.back().width;
        nTextHeight = std::max(nTextHeight, glyphs.back().height);
    }
    const int w = static_cast<int>(nWidth), h = static_cast<int>(nHeight);
    std::vector<int> cover(static_cast<std::size_t>(w) * h, 0);
    // Negative when the text is wider than the band: 140 in a band of 100 starts at -20, so both
    // ends are cut alike by the bounds test below.
    int x0 = (w - nTextWidth) / 2;
    const int y0 = (h - nTextHeight) / 2;
    for (const CSystemGlyph& g : glyphs) {
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x) {
                const int px = x0 + x, py = y0 + y;
                if (px < 0 || px >= w || py < 0 || py >= h) continue;
                cover[static_cast<std::size_t>(py) * w + px] = g.coverage[static_cast<std::size_t>(y) * g.width + x];
            }
        x0 += g.width;
    }
    // A texel beside a covered one is the outline.
    const auto coverAt = [&](int x, int y) {
        return x < 0 || x >= w || y < 0 || y >= h ? 0 : cover[static_cast<std::size_t>(y) * w + x];
    };
    kvcontent::CDdsLevel level;
    level.nWidth = nWidth;
    level.nHeight = nHeight;
    level.bytes.reserve(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool bRim = static_cast<std::uint32_t>(y) < kBannerRimRows ||
                              static_cast<std::uint32_t>(y) >= nHeight - std::min(nHeight, kBannerRimRows);
            std::uint32_t argb = bRim ? kBannerRim : kBannerBand;
            int nNear = 0;
            // The strongest coverage within two texels sets the outline's strength, so it fades
            // with the letters' soft edges.
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) nNear = std::max(nNear, coverAt(x + dx, y + dy));
            if (!bRim && nNear > 0) argb = BannerMix(0xFF000000u, argb, static_cast<float>(nNear) / 3.0f);
            argb = BannerMix(0xFFFFFFFFu, argb, static_cast<float>(coverAt(x, y)) / 3.0f);
            // Lowest byte first, which stores each texel as blue, green, red, alpha.
            for (int k = 0; k < 4; ++k) level.bytes.push_back(static_cast<char>((argb >> (8 * k)) & 0xFF));
        }
    return kvcontent::WriteDds(21, {level});
}

}  // namespace formats
