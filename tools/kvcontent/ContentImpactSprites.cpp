// The pictures of the bullet impacts, the blood and the vehicles' and water's effects in
// Texture\sprite.fpk. Pictures the effects tint through their vertex colours (debris, blood, dust,
// spray) are near white, so the effect's colour shows; the additive ones (the metal flash and the
// afterburner) carry their shape in the colour itself, black where nothing is added.
#include <algorithm>
#include <cmath>

#include "tools/kvcontent/ContentRows.h"
#include "tools/kvcontent/formats/SpritePictureWriter.h"

namespace kvcontent {
namespace {

constexpr std::uint32_t kImpactSpriteSide = 32;

// A hot glow for additive drawing: white in the middle through the tint to black at the rim.
std::string WriteAddedHotGlow(std::uint32_t dwTint, float fCore) {
    return formats::WriteSpriteDds(kImpactSpriteSide, [=](std::uint32_t x, std::uint32_t y) {
        const float fHalf = static_cast<float>(kImpactSpriteSide) * 0.5f;
        const float dx = (static_cast<float>(x) + 0.5f - fHalf) / fHalf;
        const float dy = (static_cast<float>(y) + 0.5f - fHalf) / fHalf;
        const float a = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
        const float w = std::clamp(a * fCore, 0.0f, 1.0f);  // how white: the middle only
        const auto channel = [&](int nShift) {
            const float t = static_cast<float>((dwTint >> nShift) & 0xFFu) / 255.0f;
            return static_cast<std::uint32_t>(std::clamp(a * (t + (1.0f - t) * w), 0.0f, 1.0f) * 255.0f);
        };
        const std::uint32_t c = static_cast<std::uint32_t>(a * 255.0f);
        return c << 24 | channel(16) << 16 | channel(8) << 8 | channel(0);
    });
}

// The flame cone's picture: along v (the tube's length) from the hot nozzle to nothing at the tip,
// brightest around the middle of u (the way round), for additive drawing.
std::string WriteAfterBurnerPicture() {
    return formats::WriteSpriteDds(kImpactSpriteSide, [](std::uint32_t x, std::uint32_t y) {
        const float fSide = static_cast<float>(kImpactSpriteSide);
        const float fAlong = 1.0f - (static_cast<float>(y) + 0.5f) / fSide;
        const float fRound = 0.75f + 0.25f * std::cos((static_cast<float>(x) + 0.5f) / fSide * 12.566371f);
        const float a = std::clamp(fAlong * fRound, 0.0f, 1.0f);
        const auto c = static_cast<std::uint32_t>(a * 255.0f);
        return c << 24 | c << 16 | (c * 170u / 255u) << 8 | (c * 80u / 255u);
    });
}

void AddSoftDisc(std::vector<CContentRow>& rows, const char* szName, std::uint32_t dwTint) {
    AddPackedPicture(rows, szName, kSpritePack,
                     [dwTint] { return formats::WriteSpritePicture(formats::SpriteShape::SoftDisc, dwTint); });
}

}  // namespace

void AddImpactWaterSpriteRows(std::vector<CContentRow>& rows) {
    // The metal flash: three hot stars of slightly different warmth.
    AddPackedPicture(rows, "Sprite\\spark_static_a.dds", kSpritePack, [] { return WriteAddedHotGlow(0xFFC060u, 2.0f); });
    AddPackedPicture(rows, "Sprite\\spark_static_b.dds", kSpritePack, [] { return WriteAddedHotGlow(0xFFA040u, 1.6f); });
    AddPackedPicture(rows, "Sprite\\spark_static_c.dds", kSpritePack, [] { return WriteAddedHotGlow(0xFFE090u, 2.4f); });
    // The dust debris, tinted by the level's light through their colour.
    AddSoftDisc(rows, "Sprite\\smk_wht_a.dds", 0xF4F0E8u);
    AddSoftDisc(rows, "Sprite\\smk_wht_b.dds", 0xE8E2D8u);
    AddSoftDisc(rows, "Sprite\\smk_wht_c.dds", 0xDCD6CCu);
    // The blood's core and drops, near white so the blood red shows.
    AddSoftDisc(rows, "Sprite\\blood_core.dds", 0xFFE0E0u);
    AddSoftDisc(rows, "Sprite\\blood_drop.dds", 0xFFD8D8u);
    AddPackedPicture(rows, "Sprite\\after_burner.dds", kSpritePack, [] { return WriteAfterBurnerPicture(); });
    // The boat's wake band and bow spray.
    AddPackedPicture(rows, "Sprite\\ship_shallow_water.dds", kSpritePack,
                     [] { return formats::WriteSpritePicture(formats::SpriteShape::Band, 0xF0F8FFu); });
    AddSoftDisc(rows, "Sprite\\ship_splash_water.dds", 0xF4FAFFu);
    // The rotor's dust (tinted sandy by its colour) and spray, and its rings on the water.
    AddSoftDisc(rows, "Sprite\\dustwind.dds", 0xFFFFFFu);
    AddSoftDisc(rows, "Sprite\\waterwind.dds", 0xF8FCFFu);
    AddPackedPicture(rows, "Sprite\\splash_water_wake3.dds", kSpritePack,
                     [] { return formats::WriteSpritePicture(formats::SpriteShape::Ring, 0xFFFFFFu); });
    // The water splash: its ring, its droplets and its upright columns.
    AddPackedPicture(rows, "Sprite\\splash_water_wake1.dds", kSpritePack,
                     [] { return formats::WriteSpritePicture(formats::SpriteShape::Ring, 0xF4FAFFu); });
    AddSoftDisc(rows, "Sprite\\splash_water_piece.dds", 0xECF6FFu);
    AddPackedPicture(rows, "Sprite\\splash_water.dds", kSpritePack,
                     [] { return formats::WriteSpritePicture(formats::SpriteShape::Band, 0xF0F8FFu); });
}

}  // namespace kvcontent
