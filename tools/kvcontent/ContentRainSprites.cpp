// The rain's and the sun flare's pictures in Texture\sprite.fpk: two streaky rain sheets (thin
// bright streaks down the sheet, in different columns so the two halves of the rain differ), the
// splash and the screen-drop atlases (2 x 2, every quarter its own brightness and tint, so a
// wrong quarter shows) and the flare's large soft glow.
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
// top row, v = 0) and fading toward the tail; black and clear between them.
std::string WriteRainSheet(std::uint32_t nFirst, std::uint32_t nSpacing) {
    return formats::WriteSpriteDds(kRainSheetSide, [=](std::uint32_t x, std::uint32_t y) {
        const std::uint32_t nPhase = (x + kRainSheetSide - nFirst) % nSpacing;
        const float fAcross = nPhase == 0 ? 0.8f : nPhase == 1 || nPhase == nSpacing - 1 ? 0.3f : 0.0f;
        const float fAlong = 1.0f - 0.7f * static_cast<float>(y) / static_cast<float>(kRainSheetSide - 1);
        const auto c = static_cast<std::uint32_t>(std::clamp(fAcross * fAlong, 0.0f, 1.0f) * 255.0f);
        return c << 24 | c << 16 | c << 8 | c;
    });
}

// A 2 x 2 atlas of soft discs, quarter q = column + 2 x row in its own tint.
std::string WriteQuarterAtlas(const std::uint32_t (&tints)[4]) {
    constexpr std::uint32_t kSide = 64, kHalf = kSide / 2;
    return formats::WriteSpriteDds(kSide, [&tints](std::uint32_t x, std::uint32_t y) {
        const std::uint32_t q = x / kHalf + 2 * (y / kHalf);
        const float dx = (static_cast<float>(x % kHalf) + 0.5f) / static_cast<float>(kHalf) - 0.5f;
        const float dy = (static_cast<float>(y % kHalf) + 0.5f) / static_cast<float>(kHalf) - 0.5f;
        const float a = std::clamp(1.0f - 2.2f * std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
        return static_cast<std::uint32_t>(a * 255.0f) << 24 | (tints[q] & 0xFFFFFFu);
    });
}

// The flare: white, falling off with the square of the distance from the middle, no alpha edge.
std::string WriteFlareGlow() {
    constexpr std::uint32_t kSide = 128;
    return formats::WriteSpriteDds(kSide, [](std::uint32_t x, std::uint32_t y) {
        const float dx = (static_cast<float>(x) + 0.5f) / static_cast<float>(kSide) - 0.5f;
        const float dy = (static_cast<float>(y) + 0.5f) / static_cast<float>(kSide) - 0.5f;
        const float r = std::min(1.0f, 2.0f * std::sqrt(dx * dx + dy * dy));
        const auto c = static_cast<std::uint32_t>((1.0f - r) * (1.0f - r) * 255.0f);
        return c << 24 | c << 16 | c << 8 | c;
    });
}

}  // namespace

void AddRainFlareSpriteRows(std::vector<CContentRow>& rows) {
    AddPackedPicture(rows, "Sprite\\rain_sheet_a.dds", kSpritePack, [] { return WriteRainSheet(3, 9); });
    AddPackedPicture(rows, "Sprite\\rain_sheet_b.dds", kSpritePack, [] { return WriteRainSheet(7, 13); });
    AddPackedPicture(rows, "Sprite\\rain_splash.dds", kSpritePack, [] {
        const std::uint32_t tints[4] = {0xFFFFFF, 0xC0D8FF, 0x90A8D0, 0x607090};
        return WriteQuarterAtlas(tints);
    });
    AddPackedPicture(rows, "Sprite\\OnFrontGlass_Rain.dds", kSpritePack, [] {
        const std::uint32_t tints[4] = {0xE0F0FF, 0xA0C0E0, 0xFFFFFF, 0x7090B0};
        return WriteQuarterAtlas(tints);
    });
    AddPackedPicture(rows, "Sprite\\Flare.dds", kSpritePack, &WriteFlareGlow);
}

}  // namespace kvcontent
