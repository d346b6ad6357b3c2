// The rain's and the sun flare's pictures in Texture\sprite.fpk: two streaky rain sheets (thin
// bright streaks down the sheet, in different columns so the two halves of the rain differ), the
// splash and the screen-drop atlases (2 x 2, every quarter its own brightness and tint, so a
// wrong quarter shows) and the flare's sun with its faint halo.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "tools/kvcontent/ContentRows.h"
#include "tools/kvcontent/formats/SpritePictureWriter.h"

namespace kvcontent {

namespace {

constexpr std::uint32_t kRainSheetSide = 64;

// Streaks every nSpacing columns from nFirst, a soft two-texel core, brightest at the head (the
// top row, v = 0) and fading toward the tail; black and clear between them. The sheets are drawn
// adding the square of their colour, so a core of 0.38 adds a seventh of white: a thin grey-white
// line over the scene, which many sheets on top of each other do not turn into a white wall.
std::string WriteRainSheet(std::uint32_t nFirst, std::uint32_t nSpacing) {
    return formats::WriteSpriteDds(kRainSheetSide, [=](std::uint32_t x, std::uint32_t y) {
        const std::uint32_t nPhase = (x + kRainSheetSide - nFirst) % nSpacing;
        const float fAcross = nPhase == 0 ? 0.38f : nPhase == 1 || nPhase == nSpacing - 1 ? 0.14f : 0.0f;
        const float fAlong = 1.0f - 0.7f * static_cast<float>(y) / static_cast<float>(kRainSheetSide - 1);
        const auto c = static_cast<std::uint32_t>(std::clamp(fAcross * fAlong, 0.0f, 1.0f) * 255.0f);
        return c << 24 | c << 16 | c << 8 | c;
    });
}

// A 2 x 2 atlas of soft discs, quarter q = column + 2 x row in its own tint, the disc's alpha at
// most fAlpha. bAdded: the picture is drawn adding its colour (alpha plays no part), so the colour
// itself fades with the disc; otherwise it is blended by its alpha over the scene.
std::string WriteQuarterAtlas(const std::uint32_t (&tints)[4], float fAlpha, bool bAdded) {
    constexpr std::uint32_t kSide = 64, kHalf = kSide / 2;
    return formats::WriteSpriteDds(kSide, [&tints, fAlpha, bAdded](std::uint32_t x, std::uint32_t y) {
        const std::uint32_t q = x / kHalf + 2 * (y / kHalf);
        const float dx = (static_cast<float>(x % kHalf) + 0.5f) / static_cast<float>(kHalf) - 0.5f;
        const float dy = (static_cast<float>(y % kHalf) + 0.5f) / static_cast<float>(kHalf) - 0.5f;
        const float a = std::clamp(1.0f - 2.2f * std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f) * fAlpha;
        std::uint32_t c = tints[q] & 0xFFFFFFu;
        if (bAdded) {
            const auto scale = [a](std::uint32_t v) {
                return static_cast<std::uint32_t>(static_cast<float>(v) * a);
            };
            c = scale(c >> 16 & 0xFFu) << 16 | scale(c >> 8 & 0xFFu) << 8 | scale(c & 0xFFu);
        }
        return static_cast<std::uint32_t>(a * 255.0f) << 24 | c;
    });
}

// The flare: a small white sun with a faint wide halo around it, black (nothing added) at the
// rim. It is drawn 1000 pixels across adding the square of its colour, so only the core reaches
// white and the halo lightens the sky by a few levels.
std::string WriteFlareGlow() {
    constexpr std::uint32_t kSide = 128;
    return formats::WriteSpriteDds(kSide, [](std::uint32_t x, std::uint32_t y) {
        const float dx = (static_cast<float>(x) + 0.5f) / static_cast<float>(kSide) - 0.5f;
        const float dy = (static_cast<float>(y) + 0.5f) / static_cast<float>(kSide) - 0.5f;
        const float r = std::min(1.0f, 2.0f * std::sqrt(dx * dx + dy * dy));
        const float fCore = std::exp(-(r / 0.035f) * (r / 0.035f));
        const float fHalo = 0.22f * std::exp(-(r / 0.22f) * (r / 0.22f)) * (1.0f - r);
        const auto c = static_cast<std::uint32_t>(std::clamp(fCore + fHalo, 0.0f, 1.0f) * 255.0f);
        return c << 24 | c << 16 | c << 8 | c;
    });
}

}  // namespace

void AddRainFlareSpriteRows(std::vector<CContentRow>& rows) {
    AddPackedPicture(rows, "Sprite\\rain_sheet_a.dds", kSpritePack, [] { return WriteRainSheet(3, 9); });
    AddPackedPicture(rows, "Sprite\\rain_sheet_b.dds", kSpritePack, [] { return WriteRainSheet(7, 13); });
    AddPackedPicture(rows, "Sprite\\rain_splash.dds", kSpritePack, [] {
        const std::uint32_t tints[4] = {0xA8B4C0, 0x90A4B8, 0x7890A8, 0x607890};
        return WriteQuarterAtlas(tints, 1.0f, true);
    });
    AddPackedPicture(rows, "Sprite\\OnFrontGlass_Rain.dds", kSpritePack, [] {
        // Drops on the glass: mostly clear, lightening what lies behind them.
        const std::uint32_t tints[4] = {0xE0F0FF, 0xA0C0E0, 0xF0F8FF, 0x7090B0};
        return WriteQuarterAtlas(tints, 0.35f, false);
    });
    AddPackedPicture(rows, "Sprite\\Flare.dds", kSpritePack, &WriteFlareGlow);
}

}  // namespace kvcontent
