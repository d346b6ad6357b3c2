// The guns' pictures in Texture\sprite.fpk: the muzzle flashes (bright star-shaped discs for the
// flash square, side streaks for the flash along the barrel, three variants each), the cannon's
// grey smoke puffs and its white flash.
#include <algorithm>
#include <cmath>

#include "tools/kvcontent/ContentRows.h"
#include "tools/kvcontent/formats/SpritePictureWriter.h"

namespace kvcontent {
namespace {

constexpr std::uint32_t kGunSpriteSide = 32;

// A bright disc with nPoints rays: white-yellow in the middle, the rays reaching the rim, black
// (nothing added) outside.
std::string WriteStarDisc(int nPoints, float fTwist) {
    return formats::WriteSpriteDds(kGunSpriteSide, [=](std::uint32_t x, std::uint32_t y) {
        const float fHalf = static_cast<float>(kGunSpriteSide) * 0.5f;
        const float dx = (static_cast<float>(x) + 0.5f - fHalf) / fHalf;
        const float dy = (static_cast<float>(y) + 0.5f - fHalf) / fHalf;
        const float r = std::sqrt(dx * dx + dy * dy);
        const float fRay = std::pow(
            std::fabs(std::cos(static_cast<float>(nPoints) * 0.5f * std::atan2(dy, dx) + fTwist)), 6.0f);
        const float fReach = 0.45f + 0.55f * fRay;  // the disc's edge, further out along a ray
        const float a = std::clamp(1.0f - r / fReach, 0.0f, 1.0f);
        const auto c = static_cast<std::uint32_t>(std::clamp(a * 2.0f, 0.0f, 1.0f) * 255.0f);
        const auto blue = static_cast<std::uint32_t>(std::clamp(a * 1.5f, 0.0f, 1.0f) * 170.0f);
        return c << 24 | c << 16 | (c * 235u / 255u) << 8 | blue;
    });
}

// The flashes are drawn adding their colour (not blended by alpha), so their pictures carry the
// shape in the colour itself: black where nothing shows. The side flash's quad runs v along the
// barrel (0 at the muzzle, 1 ahead of it) and u across it: the streak runs down the picture from
// its top row, brightest there, narrow across.
std::string WriteAddedStreak() {
    return formats::WriteSpriteDds(kGunSpriteSide, [](std::uint32_t x, std::uint32_t y) {
        const float fSide = static_cast<float>(kGunSpriteSide);
        const float fAcross = std::clamp(
            1.0f - std::fabs(static_cast<float>(x) + 0.5f - fSide * 0.5f) / (fSide * 0.18f), 0.0f, 1.0f);
        const float fAlong = std::clamp(1.0f - (static_cast<float>(y) + 0.5f) / fSide, 0.0f, 1.0f);
        const float a = fAcross * std::sqrt(fAlong);
        const auto c = static_cast<std::uint32_t>(a * 255.0f);
        return c << 24 | c << 16 | (c * 220u / 255u) << 8 | (c * 140u / 255u);
    });
}

std::string WriteAddedGlow() {
    return formats::WriteSpriteDds(kGunSpriteSide, [](std::uint32_t x, std::uint32_t y) {
        const float fHalf = static_cast<float>(kGunSpriteSide) * 0.5f;
        const float dx = (static_cast<float>(x) + 0.5f - fHalf) / fHalf;
        const float dy = (static_cast<float>(y) + 0.5f - fHalf) / fHalf;
        const float a = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
        const auto c = static_cast<std::uint32_t>(a * a * 255.0f);
        return c << 24 | c << 16 | (c * 244u / 255u) << 8 | (c * 208u / 255u);
    });
}

}  // namespace

void AddGunSpriteRows(std::vector<CContentRow>& rows) {
    AddPackedPicture(rows, "Sprite\\muzzleflash_f_b.dds", kSpritePack, [] { return WriteStarDisc(4, 0.0f); });
    AddPackedPicture(rows, "Sprite\\muzzleflash_f_c.dds", kSpritePack, [] { return WriteStarDisc(5, 0.3f); });
    AddPackedPicture(rows, "Sprite\\muzzleflash_f_d.dds", kSpritePack, [] { return WriteStarDisc(6, 0.6f); });
    for (const char* szName : {"Sprite\\muzzleflash_ppsh_a.dds", "Sprite\\muzzleflash_ppsh_b.dds",
                               "Sprite\\muzzleflash_ppsh_c.dds"})
        AddPackedPicture(rows, szName, kSpritePack, [] { return WriteAddedStreak(); });
    for (const char* szName :
         {"Sprite\\smk_p_none_wht_a.dds", "Sprite\\smk_p_none_wht_b.dds", "Sprite\\smk_p_none_wht_c.dds"})
        AddPackedPicture(rows, szName, kSpritePack, [] {
            return formats::WriteSpritePicture(formats::SpriteShape::SoftDisc, 0xA0A0A0u);
        });
    AddPackedPicture(rows, "Sprite\\flash_a.dds", kSpritePack, [] { return WriteAddedGlow(); });
}

}  // namespace kvcontent
