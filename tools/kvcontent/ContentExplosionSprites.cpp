// The explosions' and fires' pictures in Texture\sprite.fpk. The fire is added onto the frame by its
// colour alone, so its pictures are flames on black: an upright hot body with a small yellow core,
// red and orange tongues licking up from it and holes of black between and above them, so a view
// from inside a blast shows flames rather than one flat tint, over grass as over grey. The smoke is puffy
// with soft, broken edges and never opaque, so the sky shows through thin smoke; the thrown dirt is a scatter
// of clods in a faint haze, not a disc. Beside them a glowing ring for the fire rings on the ground and bands
// for the streaks. Every picture is drawn from a fixed seed, so the content is the same on every run.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "tools/kvcontent/ContentRows.h"
#include "tools/kvcontent/formats/SpritePictureWriter.h"

namespace kvcontent {

namespace {

enum class Look { Stock, Fire, FireRing, Smoke, Dirt };

struct ExplosionPicture {
    const char* szName;
    formats::SpriteShape shape;
    std::uint32_t dwTint;
    Look look = Look::Stock;
    std::uint32_t nSeed = 0;
};

constexpr formats::SpriteShape kDisc = formats::SpriteShape::SoftDisc;
constexpr std::uint32_t kTexturedSide = 64;
constexpr float kSmokeMaxAlpha = 0.6f;  // the thickest smoke still lets 40 % of what is behind through

float Hash01(std::int32_t x, std::int32_t y, std::uint32_t nSeed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                      static_cast<std::uint32_t>(y) * 668265263u + nSeed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFFu) / 65535.0f;
}

// Smooth value noise on a lattice of cells that wraps every nPeriod cells, in [0, 1].
float ValueNoise(float x, float y, std::int32_t nPeriod, std::uint32_t nSeed) {
    const float fx = std::floor(x), fy = std::floor(y);
    const auto cell = [nPeriod](float f, int d) {
        return ((static_cast<std::int32_t>(f) + d) % nPeriod + nPeriod) % nPeriod;
    };
    const float tx = x - fx, ty = y - fy;
    const float sx = tx * tx * (3.0f - 2.0f * tx), sy = ty * ty * (3.0f - 2.0f * ty);
    const float a = Hash01(cell(fx, 0), cell(fy, 0), nSeed), b = Hash01(cell(fx, 1), cell(fy, 0), nSeed);
    const float c = Hash01(cell(fx, 0), cell(fy, 1), nSeed), d = Hash01(cell(fx, 1), cell(fy, 1), nSeed);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// Four octaves of value noise over the picture (u and v in [0, 1]), in [0, 1].
float Fractal(float u, float v, std::uint32_t nSeed) {
    float fSum = 0.0f, fWeight = 0.5f, fTotal = 0.0f;
    std::int32_t nCells = 4;
    for (int n = 0; n < 4; ++n) {
        fSum += fWeight * ValueNoise(u * static_cast<float>(nCells), v * static_cast<float>(nCells), nCells,
                                     nSeed + static_cast<std::uint32_t>(n) * 101u);
        fTotal += fWeight;
        fWeight *= 0.5f;
        nCells *= 2;
    }
    return fSum / fTotal;
}

std::uint32_t Argb(float a, float r, float g, float b) {
    const auto byte = [](float f) {
        return static_cast<std::uint32_t>(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f);
    };
    return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

// The flame colour of a heat in [0, 1]: black, deep red, red-orange, orange and a yellow core. The
// fire is added onto the frame by its colour times itself, so green stays low until the core: added
// onto grass or sky, flames still read red and orange rather than washing it to a flat yellow.
void FlameColour(float fHeat, float rgb[3]) {
    static constexpr float kStops[5][3] = {{0.0f, 0.0f, 0.0f},
                                           {0.5f, 0.03f, 0.0f},
                                           {0.85f, 0.12f, 0.0f},
                                           {1.0f, 0.32f, 0.03f},
                                           {1.0f, 0.8f, 0.35f}};
    const float f = std::clamp(fHeat, 0.0f, 1.0f) * 4.0f;
    const int n = std::min(static_cast<int>(f), 3);
    const float t = f - static_cast<float>(n);
    for (int c = 0; c < 3; ++c) rgb[c] = kStops[n][c] + (kStops[n + 1][c] - kStops[n][c]) * t;
}

// Flames: a ring keeps the heat to a ragged band at two thirds of the radius. Otherwise the picture
// stands upright (a sprite's v rises up the screen): a hot body low in the middle from which tongues,
// noise stretched upwards, lick to ragged tips, with black between them and above them, so a blast
// seen from inside shows separate flames with the sky between their tips. Colour and alpha both fall
// to 0 at the rim; the tint's warmth shades the ramp.
std::string WriteFirePicture(std::uint32_t dwTint, std::uint32_t nSeed, bool bRing) {
    const float fWarm = static_cast<float>((dwTint >> 8) & 0xFFu) / 255.0f;  // green: yellow vs deep
    return formats::WriteSpriteDds(kTexturedSide, [=](std::uint32_t x, std::uint32_t y) {
        const float u = (static_cast<float>(x) + 0.5f) / kTexturedSide,
                    v = (static_cast<float>(y) + 0.5f) / kTexturedSide;
        const float dx = u * 2.0f - 1.0f, dy = v * 2.0f - 1.0f;
        const float d = std::sqrt(dx * dx + dy * dy);
        const float fRag = Fractal(u, v, nSeed);
        float fHeat = 0.0f;
        if (bRing) {
            const float fBody = std::clamp(1.0f - std::fabs(d - 0.66f) / (0.12f + 0.18f * fRag), 0.0f, 1.0f);
            const float fDetail = Fractal(u * 0.5f + 0.25f, v * 0.5f + 0.25f, nSeed + 7u);
            const float fGap = std::clamp((fDetail - 0.42f) / 0.16f, 0.0f, 1.0f);
            fHeat = std::pow(fBody, 0.7f) * fGap;
        } else {
            // The body: an oval low in the picture, its rim ragged.
            const float bx = dx / 0.75f, by = (dy + 0.3f) / 0.55f;
            const float fBody =
                std::clamp(1.0f - std::sqrt(bx * bx + by * by) / (0.7f + 0.3f * fRag), 0.0f, 1.0f);
            // Tongues: stripes of noise stretched upwards, narrowing and thinning towards the top.
            const float fRise =
                std::clamp((dy + 0.5f) / 1.4f, 0.0f, 1.0f);  // 0 low in the body, 1 at the top
            const float fStripe = Fractal(u * 1.5f + 0.3f, v * 0.3f + 0.1f, nSeed + 7u);
            const float fWidth = std::clamp(1.0f - std::fabs(dx) / (0.85f - 0.5f * fRise), 0.0f, 1.0f);
            const float fTongue = std::clamp((fStripe - 0.35f - 0.3f * fRise) / 0.2f, 0.0f, 1.0f) * fWidth *
                                  (1.0f - fRise) * std::clamp((0.95f - dy) / 0.2f, 0.0f, 1.0f);
            // Black holes break the body too.
            const float fHole =
                std::clamp((Fractal(u + 0.4f, v + 0.7f, nSeed + 19u) - 0.3f) / 0.15f, 0.0f, 1.0f);
            fHeat = std::max((std::pow(fBody, 0.45f) + 0.3f * fBody * fBody) * fHole, 0.8f * fTongue);
        }
        const float fFlicker = Fractal(u * 0.7f + 0.1f, v * 0.7f + 0.2f, nSeed + 13u);
        fHeat = std::clamp(fHeat * (0.7f + 0.6f * fFlicker), 0.0f, 1.0f) * (0.85f + 0.15f * fWarm);
        float rgb[3];
        FlameColour(fHeat, rgb);
        const float fAlpha = std::clamp(fHeat * 1.6f, 0.0f, 1.0f);
        return Argb(fAlpha, rgb[0], rgb[1], rgb[2]);
    });
}

// Smoke: a puff of billows whose alpha rises from a broken rim to at most fMaxAlpha, the tint a
// little lighter on the billows' tops.
std::string WriteSmokePicture(std::uint32_t dwTint, std::uint32_t nSeed, float fMaxAlpha) {
    return formats::WriteSpriteDds(kTexturedSide, [=](std::uint32_t x, std::uint32_t y) {
        const float u = (static_cast<float>(x) + 0.5f) / kTexturedSide,
                    v = (static_cast<float>(y) + 0.5f) / kTexturedSide;
        const float dx = u * 2.0f - 1.0f, dy = v * 2.0f - 1.0f;
        const float d = std::sqrt(dx * dx + dy * dy);
        const float fBillow = Fractal(u, v, nSeed);
        const float fRim = 0.6f + 0.4f * fBillow;
        const float fBody = std::clamp(1.0f - d / fRim, 0.0f, 1.0f);
        const float fAlpha =
            fMaxAlpha * std::clamp(fBody * (0.4f + 1.2f * fBillow) * 1.6f - 0.1f, 0.0f, 1.0f);
        const float fShade = 0.8f + 0.35f * Fractal(u + 0.5f, v + 0.5f, nSeed + 3u);
        const auto channel = [&](int nShift) {
            return static_cast<float>((dwTint >> nShift) & 0xFFu) / 255.0f * fShade;
        };
        return Argb(fAlpha, channel(16), channel(8), channel(0));
    });
}

// Thrown dirt: a dozen small opaque clods of the tint, each with a ragged edge, in a faint haze of dust
// that thins to nothing at the rim.
std::string WriteDirtPicture(std::uint32_t dwTint, std::uint32_t nSeed) {
    struct Clod {
        float x, y, r;
    };
    std::array<Clod, 12> clods{};
    for (std::size_t n = 0; n < clods.size(); ++n) {
        const auto i = static_cast<std::int32_t>(n);
        const float a = Hash01(i, 1, nSeed) * 6.2831853f, rho = 0.15f + 0.6f * Hash01(i, 2, nSeed);
        clods[n] = {0.5f + 0.5f * rho * std::cos(a), 0.5f + 0.5f * rho * std::sin(a),
                    0.012f + 0.015f * Hash01(i, 3, nSeed)};
    }
    return formats::WriteSpriteDds(kTexturedSide, [=](std::uint32_t x, std::uint32_t y) {
        const float u = (static_cast<float>(x) + 0.5f) / kTexturedSide,
                    v = (static_cast<float>(y) + 0.5f) / kTexturedSide;
        const float dx = u * 2.0f - 1.0f, dy = v * 2.0f - 1.0f;
        float fAlpha =
            0.06f * std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f) * Fractal(u, v, nSeed);
        for (const Clod& c : clods) {
            const float fEdge = c.r * (0.75f + 0.5f * Fractal(u, v, nSeed + 11u));
            const float fd = std::sqrt((u - c.x) * (u - c.x) + (v - c.y) * (v - c.y));
            fAlpha = std::max(fAlpha, std::clamp((fEdge - fd) / 0.025f, 0.0f, 1.0f));
        }
        const float fShade = 0.75f + 0.5f * Fractal(u * 2.0f, v * 2.0f, nSeed + 5u);
        const auto channel = [&](int nShift) {
            return static_cast<float>((dwTint >> nShift) & 0xFFu) / 255.0f * fShade;
        };
        return Argb(fAlpha, channel(16), channel(8), channel(0));
    });
}

constexpr ExplosionPicture kExplosionPictures[] = {
    // The ground explosions' and the fire ball's fire, from yellow to deep orange.
    {"Sprite\\exp_gen_a.dds", kDisc, 0xFFE0A0u, Look::Fire, 1u},
    {"Sprite\\exp_gen_b.dds", kDisc, 0xFFD080u, Look::Fire, 2u},
    {"Sprite\\exp_gen_c.dds", kDisc, 0xFFC060u, Look::Fire, 3u},
    {"Sprite\\exp_gen_d.dds", kDisc, 0xFFB050u, Look::Fire, 4u},
    {"Sprite\\exp_gen_e.dds", kDisc, 0xFFA040u, Look::Fire, 5u},
    {"Sprite\\exp_gen_f.dds", kDisc, 0xFF9030u, Look::Fire, 6u},
    {"Temp\\exp_dirt.dds", kDisc, 0x5A4630u, Look::Dirt, 7u},
    // The grenade flash: pale smoke, the white flash and two stone chips.
    {"Sprite\\smoke_frnt.dds", kDisc, 0xC8C8C8u, Look::Smoke, 8u},
    {"Sprite\\flashexplosion.dds", kDisc, 0xFFFFF0u},
    {"Sprite\\stone_piece1.dds", kDisc, 0x707070u},
    {"Sprite\\stone_piece2.dds", kDisc, 0x808070u},
    // The fire ball and the big explosion: puffs, black smoke, jets, sparks and the fire ring.
    {"Sprite\\fire_ball_a.dds", kDisc, 0xFFA040u, Look::Fire, 9u},
    {"Sprite\\fire_ball_a_blend.dds", kDisc, 0xFF8030u, Look::Fire, 10u},
    {"Sprite\\fire_ball_b.dds", kDisc, 0xFFB060u, Look::Fire, 11u},
    {"Sprite\\fire_ball_c.dds", kDisc, 0xFFC070u, Look::Fire, 12u},
    {"Sprite\\smk_p_topsm_blk_a.dds", kDisc, 0x505050u, Look::Smoke, 13u},
    {"Sprite\\smk_p_topsm_blk_b.dds", kDisc, 0x505050u, Look::Smoke, 14u},
    {"Sprite\\smk_p_topsm_blk_c.dds", kDisc, 0x505050u, Look::Smoke, 15u},
    {"Sprite\\spark_shower_a.dds", formats::SpriteShape::Band, 0xFFC070u},
    {"Sprite\\spark_tail_a.dds", formats::SpriteShape::Band, 0xFFE8B0u},
    {"Sprite\\fire_ring_org_a.dds", kDisc, 0xFF9040u, Look::FireRing, 16u},
    {"Sprite\\smk_p_out_blk_a.dds", kDisc, 0x505050u, Look::Smoke, 17u},
    {"Sprite\\smk_p_out_trans_a.dds", kDisc, 0x909090u, Look::Smoke, 18u},
    {"Sprite\\smk_p_out_trans_b.dds", kDisc, 0xA0A0A0u, Look::Smoke, 19u},
    {"Sprite\\smk_p_out_trans_c.dds", kDisc, 0xB0B0B0u, Look::Smoke, 20u},
    // The vehicles' fire: black smoke and six flames.
    {"Sprite\\smk_p_top_blk_b.dds", kDisc, 0x505050u, Look::Smoke, 21u},
    {"Sprite\\smk_p_top_blk_c.dds", kDisc, 0x505050u, Look::Smoke, 22u},
    {"Sprite\\flame_lick_a.dds", kDisc, 0xFFB040u, Look::Fire, 23u},
    {"Sprite\\flame_lick_b.dds", kDisc, 0xFFA038u, Look::Fire, 24u},
    {"Sprite\\flame_lick_c.dds", kDisc, 0xFF9830u, Look::Fire, 25u},
    {"Sprite\\flame_lick_d.dds", kDisc, 0xFFC050u, Look::Fire, 26u},
    {"Sprite\\flame_lick_e.dds", kDisc, 0xFF8828u, Look::Fire, 27u},
    {"Sprite\\flame_lick_f.dds", kDisc, 0xFFD060u, Look::Fire, 28u},
};

}  // namespace

void AddExplosionSpriteRows(std::vector<CContentRow>& rows) {
    for (const ExplosionPicture& picture : kExplosionPictures) {
        const ExplosionPicture p = picture;
        AddPackedPicture(rows, p.szName, kSpritePack, [p] {
            switch (p.look) {
                case Look::Fire:
                    return WriteFirePicture(p.dwTint, p.nSeed, false);
                case Look::FireRing:
                    return WriteFirePicture(p.dwTint, p.nSeed, true);
                case Look::Smoke:
                    return WriteSmokePicture(p.dwTint, p.nSeed, kSmokeMaxAlpha);
                case Look::Dirt:
                    return WriteDirtPicture(p.dwTint, p.nSeed);
                case Look::Stock:
                    break;
            }
            return formats::WriteSpritePicture(p.shape, p.dwTint);
        });
    }
}

std::string WriteFractalSmokePicture(std::uint32_t dwTint, std::uint32_t nSeed) {
    return WriteSmokePicture(dwTint, nSeed, kSmokeMaxAlpha);
}

}  // namespace kvcontent
