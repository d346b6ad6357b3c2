// Texture\sprite.fpk: the pictures of the particle effects, one row each, every one drawn by the
// sprite-picture writer in its own tint. Each effect adds its pictures here.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/kvcontent/ContentRows.h"
#include "tools/kvcontent/formats/SpritePictureWriter.h"

namespace kvcontent {

namespace {
// The hit arrow of the damage feedback: a white arrow pointing up in the middle of the picture,
// transparent elsewhere.
std::uint32_t DamageArrowPicturePixel(std::uint32_t x, std::uint32_t y) {
    const int dx = static_cast<int>(x) - 256;
    const int nY = static_cast<int>(y);
    const bool bHead = nY >= 32 && nY < 192 && 4 * std::abs(dx) < 3 * (nY - 32);
    const bool bShaft = nY >= 192 && nY < 448 && std::abs(dx) < 28;
    return bHead || bShaft ? 0xFFFFFFFFu : 0x00FFFFFFu;
}
// A bullet or cannon trace: the tint glowing along the middle row and falling to black at the top
// and bottom edges, brightest at the head (the right edge, u = 1) and dimmer toward the tail, with
// the colour already weighted for additive drawing.
std::string WriteTracePicture(std::uint32_t dwTint) {
    constexpr std::uint32_t kSide = 32;
    return formats::WriteSpriteDds(kSide, [dwTint](std::uint32_t x, std::uint32_t y) {
        const float fHalf = static_cast<float>(kSide) * 0.5f;
        const float fAcross =
            std::clamp(1.0f - std::fabs(static_cast<float>(y) + 0.5f - fHalf) / fHalf, 0.0f, 1.0f);
        const float fAlong = 0.2f + 0.8f * (static_cast<float>(x) + 0.5f) / static_cast<float>(kSide);
        const float a = fAcross * fAlong;
        const auto channel = [&](int nShift) {
            return static_cast<std::uint32_t>(static_cast<float>((dwTint >> nShift) & 0xFFu) * a) << nShift;
        };
        return static_cast<std::uint32_t>(a * 255.0f) << 24 | channel(16) | channel(8) | channel(0);
    });
}
}  // namespace

void AddPackedPicture(std::vector<CContentRow>& rows, const char* szName, const char* szPack,
                      std::function<std::string()> make) {
    rows.push_back({"Texture", szName, szPack, EContentRole::Texture, [make](std::string& bytes) {
                        bytes = make();
                        return !bytes.empty();
                    }});
}

void AddSpriteRows(std::vector<CContentRow>& rows) {
    // The single smoke effect's puff: a soft grey disc.
    AddPackedPicture(rows, "Sprite\\smk.dds", kSpritePack,
                     [] { return formats::WriteSpritePicture(formats::SpriteShape::SoftDisc, 0xB0B0B0u); });
    // The trail ribbon's picture: a white band that glows along the ribbon's middle.
    AddPackedPicture(rows, "Sprite\\Trace_a.dds", kSpritePack,
                     [] { return formats::WriteSpritePicture(formats::SpriteShape::Band, 0xFFFFFFu); });
    // The projectile's smoke trail and the ground explosions' smoke: three translucent white billowing
    // puffs of slightly different brightness, tinted by the particles' colour.
    AddPackedPicture(rows, "Sprite\\smk_p_fractal_twht_a.dds", kSpritePack,
                     [] { return WriteFractalSmokePicture(0xFFFFFFu, 31u); });
    AddPackedPicture(rows, "Sprite\\smk_p_fractal_twht_b.dds", kSpritePack,
                     [] { return WriteFractalSmokePicture(0xEEEEEEu, 32u); });
    AddPackedPicture(rows, "Sprite\\smk_p_fractal_twht_c.dds", kSpritePack,
                     [] { return WriteFractalSmokePicture(0xDCDCDCu, 33u); });
    // The spark-smoke device's sparks: a thin warm streak along each spark's ribbon.
    AddPackedPicture(rows, "Sprite\\spark_tail_b.dds", kSpritePack,
                     [] { return formats::WriteSpritePicture(formats::SpriteShape::Band, 0xFFE0A0u); });
    // The dirt plume's bands and dust, and the black smoke's puff (pools nothing starts).
    AddPackedPicture(rows, "Sprite\\dirtplume_modelf.dds", kSpritePack,
                     [] { return formats::WriteSpritePicture(formats::SpriteShape::Streak, 0x806040u); });
    AddPackedPicture(rows, "Sprite\\ultra_smoke1.dds", kSpritePack,
                     [] { return formats::WriteSpritePicture(formats::SpriteShape::SoftDisc, 0x9A8A70u); });
    AddPackedPicture(rows, "Sprite\\smk_p_top_blk_a.dds", kSpritePack,
                     [] { return formats::WriteSpritePicture(formats::SpriteShape::SoftDisc, 0x202020u); });
    // The shots' bullet and cannon traces: a warm white and an orange streak along the ribbon.
    AddPackedPicture(rows, "Sprite\\e_BulletTrace.dds", kSpritePack,
                     [] { return WriteTracePicture(0xFFF0C0u); });
    AddPackedPicture(rows, "Sprite\\e_CannonTrace.dds", kSpritePack,
                     [] { return WriteTracePicture(0xFFA040u); });
    AddGunSpriteRows(rows);
    AddExplosionSpriteRows(rows);
    AddImpactWaterSpriteRows(rows);
    AddRainFlareSpriteRows(rows);
    // The damage feedback's blood splash (a red disc with a soft rim) and its hit arrow.
    AddPackedPicture(rows, "Sprite\\BloodSplat1.dds", kSpritePack, [] {
        return formats::WriteSpritePicture(formats::SpriteShape::SoftDisc, 0xFF2010u, 256);
    });
    AddPackedPicture(rows, "UI\\Temp\\Damaged1.dds", kSpritePack,
                     [] { return formats::WriteSpriteDds(512, &DamageArrowPicturePixel); });
    // The projected lights' falloffs: radial across the view, and along the view depth (the same on
    // every row; the lights sample the middle row).
    AddPackedPicture(rows, "Sprite\\AttenuationXY.dds", kSpritePack,
                     [] { return formats::WriteFalloffPicture(true); });
    AddPackedPicture(rows, "Sprite\\AttenuationZ.dds", kSpritePack,
                     [] { return formats::WriteFalloffPicture(false); });
}

}  // namespace kvcontent
