// Texture\decal.fpk: the 24 decal pictures, 64 x 64 with soft alpha. Each surface group has its own
// colour and each variant its own mark (a round mark for "a", a cross for "b"), so a decal drawn
// with the wrong group or variant shows; the blood marks are red, the burn mark black.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "tools/kvcontent/ContentRows.h"
#include "tools/kvcontent/formats/SpritePictureWriter.h"

namespace kvcontent {

namespace {

constexpr std::uint32_t kDecalSide = 64;

struct DecalPicture {
    const char* szName;
    std::uint32_t dwColour;  // 0xRRGGBB
    bool bCross;             // the "b" variant's mark
};

// Soft alpha: full inside the mark, falling to 0 at its rim; 0 at the picture's border.
std::uint32_t DecalPicturePixel(const DecalPicture& picture, std::uint32_t x, std::uint32_t y) {
    const float c = (static_cast<float>(kDecalSide) - 1.0f) * 0.5f;
    const float dx = (static_cast<float>(x) - c) / c;
    const float dy = (static_cast<float>(y) - c) / c;
    float fCover = 0.0f;
    if (picture.bCross) {
        const float fArm = std::min(std::fabs(dx), std::fabs(dy));
        const float fReach = std::max(std::fabs(dx), std::fabs(dy));
        fCover = std::clamp((0.35f - fArm) / 0.2f, 0.0f, 1.0f) * std::clamp((0.95f - fReach) / 0.2f, 0.0f, 1.0f);
    } else {
        const float r = std::sqrt(dx * dx + dy * dy);
        fCover = std::clamp((0.9f - r) / 0.35f, 0.0f, 1.0f);
    }
    const auto alpha = static_cast<std::uint32_t>(fCover * 255.0f);
    return alpha << 24 | (picture.dwColour & 0xFFFFFFu);
}

constexpr std::uint32_t kBloodRed = 0xA00000u;
constexpr std::uint32_t kBurnBlack = 0x101010u;
constexpr std::uint32_t kGlassCyan = 0x60E0F0u;
constexpr std::uint32_t kMetalBlue = 0x4060C0u;
constexpr std::uint32_t kWoodOrange = 0xC07020u;
constexpr std::uint32_t kConcreteGrey = 0x909090u;
constexpr std::uint32_t kDirtGreen = 0x40A040u;

constexpr DecalPicture kDecalPictures[] = {
    {"Decal\\Blood01.dds", kBloodRed, false},          {"Decal\\Blood02.dds", kBloodRed, true},
    {"Decal\\Blood03.dds", kBloodRed, false},          {"Decal\\unit_exp.dds", kBurnBlack, false},
    {"Decal\\b_glass_a.dds", kGlassCyan, false},       {"Decal\\b_glass_b.dds", kGlassCyan, true},
    {"Decal\\b_metal_a.dds", kMetalBlue, false},       {"Decal\\b_metal_b.dds", kMetalBlue, true},
    {"Decal\\b_wood_a.dds", kWoodOrange, false},       {"Decal\\b_wood_b.dds", kWoodOrange, true},
    {"Decal\\b_concrete_a.dds", kConcreteGrey, false}, {"Decal\\b_concrete_b.dds", kConcreteGrey, true},
    {"Decal\\b_dirt_a.dds", kDirtGreen, false},        {"Decal\\b_dirt_b.dds", kDirtGreen, true},
    {"Decal\\c_glass_a.dds", kGlassCyan, false},       {"Decal\\c_glass_b.dds", kGlassCyan, true},
    {"Decal\\c_metal_a.dds", kMetalBlue, false},       {"Decal\\c_metal_b.dds", kMetalBlue, true},
    {"Decal\\c_wood_a.dds", kWoodOrange, false},       {"Decal\\c_wood_b.dds", kWoodOrange, true},
    {"Decal\\c_concrete_a.dds", kConcreteGrey, false}, {"Decal\\c_concrete_b.dds", kConcreteGrey, true},
    {"Decal\\c_dirt_a.dds", kDirtGreen, false},        {"Decal\\c_dirt_b.dds", kDirtGreen, true},
};

}  // namespace

void AddDecalRows(std::vector<CContentRow>& rows) {
    for (const DecalPicture& picture : kDecalPictures)
        AddPackedPicture(rows, picture.szName, kDecalPack, [picture] {
            return formats::WriteSpriteDds(kDecalSide, [picture](std::uint32_t x, std::uint32_t y) {
                return DecalPicturePixel(picture, x, y);
            });
        });
}

}  // namespace kvcontent
