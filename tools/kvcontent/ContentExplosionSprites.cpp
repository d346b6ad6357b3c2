// The explosions' and fires' pictures in Texture\sprite.fpk, each a stock shape in its own tint: warm
// discs for fire, dark discs for black smoke, pale ones for grey smoke, bands for the streaks and a
// ring for the fire rings on the ground.
#include <cstdint>

#include "tools/kvcontent/ContentRows.h"
#include "tools/kvcontent/formats/SpritePictureWriter.h"

namespace kvcontent {

namespace {

struct ExplosionPicture {
    const char* szName;
    formats::SpriteShape shape;
    std::uint32_t dwTint;
};

constexpr formats::SpriteShape kDisc = formats::SpriteShape::SoftDisc;

constexpr ExplosionPicture kExplosionPictures[] = {
    // The ground explosions' and the fire ball's fire, from yellow to deep orange.
    {"Sprite\\exp_gen_a.dds", kDisc, 0xFFE0A0u},
    {"Sprite\\exp_gen_b.dds", kDisc, 0xFFD080u},
    {"Sprite\\exp_gen_c.dds", kDisc, 0xFFC060u},
    {"Sprite\\exp_gen_d.dds", kDisc, 0xFFB050u},
    {"Sprite\\exp_gen_e.dds", kDisc, 0xFFA040u},
    {"Sprite\\exp_gen_f.dds", kDisc, 0xFF9030u},
    {"Temp\\exp_dirt.dds", kDisc, 0x5A4630u},
    // The grenade flash: pale smoke, the white flash and two stone chips.
    {"Sprite\\smoke_frnt.dds", kDisc, 0xC8C8C8u},
    {"Sprite\\flashexplosion.dds", kDisc, 0xFFFFF0u},
    {"Sprite\\stone_piece1.dds", kDisc, 0x707070u},
    {"Sprite\\stone_piece2.dds", kDisc, 0x808070u},
    // The fire ball and the big explosion: puffs, black smoke, jets, sparks and the fire ring.
    {"Sprite\\fire_ball_a.dds", kDisc, 0xFFA040u},
    {"Sprite\\fire_ball_a_blend.dds", kDisc, 0xFF8030u},
    {"Sprite\\fire_ball_b.dds", kDisc, 0xFFB060u},
    {"Sprite\\fire_ball_c.dds", kDisc, 0xFFC070u},
    {"Sprite\\smk_p_topsm_blk_a.dds", kDisc, 0x282828u},
    {"Sprite\\smk_p_topsm_blk_b.dds", kDisc, 0x303030u},
    {"Sprite\\smk_p_topsm_blk_c.dds", kDisc, 0x383838u},
    {"Sprite\\spark_shower_a.dds", formats::SpriteShape::Band, 0xFFC070u},
    {"Sprite\\spark_tail_a.dds", formats::SpriteShape::Band, 0xFFE8B0u},
    {"Sprite\\fire_ring_org_a.dds", formats::SpriteShape::Ring, 0xFF9040u},
    {"Sprite\\smk_p_out_blk_a.dds", kDisc, 0x202020u},
    {"Sprite\\smk_p_out_trans_a.dds", kDisc, 0x909090u},
    {"Sprite\\smk_p_out_trans_b.dds", kDisc, 0xA0A0A0u},
    {"Sprite\\smk_p_out_trans_c.dds", kDisc, 0xB0B0B0u},
    // The vehicles' fire: black smoke and six flames.
    {"Sprite\\smk_p_top_blk_b.dds", kDisc, 0x242424u},
    {"Sprite\\smk_p_top_blk_c.dds", kDisc, 0x282828u},
    {"Sprite\\flame_lick_a.dds", kDisc, 0xFFB040u},
    {"Sprite\\flame_lick_b.dds", kDisc, 0xFFA038u},
    {"Sprite\\flame_lick_c.dds", kDisc, 0xFF9830u},
    {"Sprite\\flame_lick_d.dds", kDisc, 0xFFC050u},
    {"Sprite\\flame_lick_e.dds", kDisc, 0xFF8828u},
    {"Sprite\\flame_lick_f.dds", kDisc, 0xFFD060u},
};

}  // namespace

void AddExplosionSpriteRows(std::vector<CContentRow>& rows) {
    for (const ExplosionPicture& picture : kExplosionPictures) {
        const formats::SpriteShape shape = picture.shape;
        const std::uint32_t dwTint = picture.dwTint;
        AddPackedPicture(rows, picture.szName, kSpritePack,
                         [shape, dwTint] { return formats::WriteSpritePicture(shape, dwTint); });
    }
}

}  // namespace kvcontent
