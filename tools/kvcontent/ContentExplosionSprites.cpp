// The explosions' and fires' pictures in Texture\sprite.fpk, each in its own tint: glowing discs for
// the fire (its colour falls to black towards the rim with its alpha, since fire is added onto the
// frame by its colour alone), a glowing ring for the fire rings on the ground, dark soft discs for
// black smoke, pale ones for grey smoke and bands for the streaks.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "tools/kvcontent/ContentRows.h"
#include "tools/kvcontent/formats/SpritePictureWriter.h"

namespace kvcontent {

namespace {

// The additive pictures: a disc, or a ring at two thirds of the radius, whose colour and alpha both
// fall to 0 away from it.
enum class GlowShape { None, Disc, Ring };

struct ExplosionPicture {
    const char* szName;
    formats::SpriteShape shape;
    std::uint32_t dwTint;
    GlowShape glow = GlowShape::None;
};

constexpr formats::SpriteShape kDisc = formats::SpriteShape::SoftDisc;
constexpr std::uint32_t kGlowSide = 32;

std::string WriteGlowPicture(GlowShape glow, std::uint32_t dwTint) {
    return formats::WriteSpriteDds(kGlowSide, [glow, dwTint](std::uint32_t x, std::uint32_t y) {
        const float fHalf = static_cast<float>(kGlowSide) * 0.5f;
        const float dx = static_cast<float>(x) + 0.5f - fHalf, dy = static_cast<float>(y) + 0.5f - fHalf;
        const float d = std::sqrt(dx * dx + dy * dy) / fHalf;
        const float w = glow == GlowShape::Ring ? std::clamp(1.0f - std::fabs(d - 0.66f) * 4.0f, 0.0f, 1.0f)
                                                : std::clamp(1.0f - d, 0.0f, 1.0f);
        const float f = w * w;
        const auto channel = [f, dwTint](int nShift) {
            return static_cast<std::uint32_t>(static_cast<float>((dwTint >> nShift) & 0xFFu) * f) << nShift;
        };
        return static_cast<std::uint32_t>(f * 255.0f) << 24 | channel(16) | channel(8) | channel(0);
    });
}

constexpr ExplosionPicture kExplosionPictures[] = {
    // The ground explosions' and the fire ball's fire, from yellow to deep orange.
    {"Sprite\\exp_gen_a.dds", kDisc, 0xFFE0A0u, GlowShape::Disc},
    {"Sprite\\exp_gen_b.dds", kDisc, 0xFFD080u, GlowShape::Disc},
    {"Sprite\\exp_gen_c.dds", kDisc, 0xFFC060u, GlowShape::Disc},
    {"Sprite\\exp_gen_d.dds", kDisc, 0xFFB050u, GlowShape::Disc},
    {"Sprite\\exp_gen_e.dds", kDisc, 0xFFA040u, GlowShape::Disc},
    {"Sprite\\exp_gen_f.dds", kDisc, 0xFF9030u, GlowShape::Disc},
    {"Temp\\exp_dirt.dds", kDisc, 0x5A4630u},
    // The grenade flash: pale smoke, the white flash and two stone chips.
    {"Sprite\\smoke_frnt.dds", kDisc, 0xC8C8C8u},
    {"Sprite\\flashexplosion.dds", kDisc, 0xFFFFF0u},
    {"Sprite\\stone_piece1.dds", kDisc, 0x707070u},
    {"Sprite\\stone_piece2.dds", kDisc, 0x808070u},
    // The fire ball and the big explosion: puffs, black smoke, jets, sparks and the fire ring.
    {"Sprite\\fire_ball_a.dds", kDisc, 0xFFA040u, GlowShape::Disc},
    {"Sprite\\fire_ball_a_blend.dds", kDisc, 0xFF8030u, GlowShape::Disc},
    {"Sprite\\fire_ball_b.dds", kDisc, 0xFFB060u, GlowShape::Disc},
    {"Sprite\\fire_ball_c.dds", kDisc, 0xFFC070u, GlowShape::Disc},
    {"Sprite\\smk_p_topsm_blk_a.dds", kDisc, 0x282828u},
    {"Sprite\\smk_p_topsm_blk_b.dds", kDisc, 0x303030u},
    {"Sprite\\smk_p_topsm_blk_c.dds", kDisc, 0x383838u},
    {"Sprite\\spark_shower_a.dds", formats::SpriteShape::Band, 0xFFC070u},
    {"Sprite\\spark_tail_a.dds", formats::SpriteShape::Band, 0xFFE8B0u},
    {"Sprite\\fire_ring_org_a.dds", kDisc, 0xFF9040u, GlowShape::Ring},
    {"Sprite\\smk_p_out_blk_a.dds", kDisc, 0x202020u},
    {"Sprite\\smk_p_out_trans_a.dds", kDisc, 0x909090u},
    {"Sprite\\smk_p_out_trans_b.dds", kDisc, 0xA0A0A0u},
    {"Sprite\\smk_p_out_trans_c.dds", kDisc, 0xB0B0B0u},
    // The vehicles' fire: black smoke and six flames.
    {"Sprite\\smk_p_top_blk_b.dds", kDisc, 0x242424u},
    {"Sprite\\smk_p_top_blk_c.dds", kDisc, 0x282828u},
    {"Sprite\\flame_lick_a.dds", kDisc, 0xFFB040u, GlowShape::Disc},
    {"Sprite\\flame_lick_b.dds", kDisc, 0xFFA038u, GlowShape::Disc},
    {"Sprite\\flame_lick_c.dds", kDisc, 0xFF9830u, GlowShape::Disc},
    {"Sprite\\flame_lick_d.dds", kDisc, 0xFFC050u, GlowShape::Disc},
    {"Sprite\\flame_lick_e.dds", kDisc, 0xFF8828u, GlowShape::Disc},
    {"Sprite\\flame_lick_f.dds", kDisc, 0xFFD060u, GlowShape::Disc},
};

}  // namespace

void AddExplosionSpriteRows(std::vector<CContentRow>& rows) {
    for (const ExplosionPicture& picture : kExplosionPictures) {
        const formats::SpriteShape shape = picture.shape;
        const std::uint32_t dwTint = picture.dwTint;
        const GlowShape glow = picture.glow;
        AddPackedPicture(rows, picture.szName, kSpritePack, [shape, dwTint, glow] {
            return glow != GlowShape::None ? WriteGlowPicture(glow, dwTint)
                                           : formats::WriteSpritePicture(shape, dwTint);
        });
    }
}

}  // namespace kvcontent
