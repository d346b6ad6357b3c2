/*
 * Draws square textures by formula and returns them as DDS bytes. Both picture writers hand a
 * pixel function to WriteSpriteDds, which calls it once per pixel, row by row, and packs the
 * results into a single level. The stock shapes turn the distance from a centre or middle line
 * into alpha over a scaled tint, while the falloff picture turns it into opaque grey.
 */
#include "tools/kvcontent/formats/SpritePictureWriter.h"

#include <kv/testing/ImageWriter.h>

#include <algorithm>
#include <cmath>

namespace formats {
namespace {

// 1 at the centre of a disc of the radius, falling to 0 at its rim; both in pixels.
float SpriteDiscWeight(float dx, float dy, float fRadius) {
    const float d = std::sqrt(dx * dx + dy * dy) / fRadius;
    return std::clamp(1.0f - d, 0.0f, 1.0f);
}

std::uint32_t SpriteTinted(std::uint32_t dwTint, float fAlpha, float fBrightness) {
    const auto channel = [&](int nShift) {
        const float v = static_cast<float>((dwTint >> nShift) & 0xFFu) * fBrightness;
        return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 255.0f));
    };
    const auto a = static_cast<std::uint32_t>(std::clamp(fAlpha * 255.0f, 0.0f, 255.0f));
    return a << 24 | channel(16) << 16 | channel(8) << 8 | channel(0);
}

}  // namespace

std::string WriteSpriteDds(std::uint32_t nSide, const SpritePixelFunction& pixel) {
    if (nSide == 0) return {};
    kvcontent::CDdsLevel level;
    level.nWidth = level.nHeight = nSide;
    level.bytes.reserve(static_cast<std::size_t>(nSide) * nSide * 4);
    for (std::uint32_t y = 0; y < nSide; ++y)
        for (std::uint32_t x = 0; x < nSide; ++x) {
            const std::uint32_t argb = pixel(x, y);
            // Lowest byte first, so each pixel is stored as blue, green, red, alpha.
            for (int k = 0; k < 4; ++k) level.bytes.push_back(static_cast<char>((argb >> (8 * k)) & 0xFF));
        }
    return kvcontent::WriteDds(21, {level});
}

std::string WriteSpritePicture(SpriteShape shape, std::uint32_t dwTint, std::uint32_t nSide) {
    const float fSide = static_cast<float>(nSide);
    return WriteSpriteDds(nSide, [=](std::uint32_t x, std::uint32_t y) {
        // Measured at pixel centres, which keeps the shapes symmetric: with a side of 16, pixels 7
        // and 8 both lie 0.5 from the middle.
        const float fx = static_cast<float>(x) + 0.5f;
        const float fy = static_cast<float>(y) + 0.5f;
        const float fHalf = fSide * 0.5f;
        switch (shape) {
            case SpriteShape::SoftDisc: return SpriteTinted(dwTint, SpriteDiscWeight(fx - fHalf, fy - fHalf, fHalf), 1.0f);
            case SpriteShape::Ring: {
                const float d = std::sqrt((fx - fHalf) * (fx - fHalf) + (fy - fHalf) * (fy - fHalf)) / fHalf;
                // Full at 0.66 of the radius and gone 1/6 to either side, so about 0.49 to 0.83
                // shows.
                return SpriteTinted(dwTint, std::clamp(1.0f - std::fabs(d - 0.66f) * 6.0f, 0.0f, 1.0f), 1.0f);
            }
            case SpriteShape::Streak: {
                const float fAcross = std::clamp(1.0f - std::fabs(fy - fHalf) / (fSide * 0.2f), 0.0f, 1.0f);
                const float fAlong = std::clamp(1.0f - std::fabs(fx - fHalf) / fHalf, 0.0f, 1.0f);
                // The square root slows the fade towards the ends: an fAlong of 0.25 still counts
                // as 0.5.
                return SpriteTinted(dwTint, fAcross * std::sqrt(fAlong), 1.0f);
            }
            case SpriteShape::Band: {
                const float fAcross = std::clamp(1.0f - std::fabs(fx - fHalf) / fHalf, 0.0f, 1.0f);
                return SpriteTinted(dwTint, fAcross, fAcross);
            }
            case SpriteShape::Atlas: {
                const float fQuarter = fHalf * 0.5f;
                // Bit 0 marks the right half and bit 1 the lower, so cell 3 is bottom right, at
                // brightness 0.4.
                const int nCell = (fx >= fHalf ? 1 : 0) + (fy >= fHalf ? 2 : 0);
                const float cx = (nCell & 1) != 0 ? fHalf + fQuarter : fQuarter;
                const float cy = (nCell & 2) != 0 ? fHalf + fQuarter : fQuarter;
                return SpriteTinted(dwTint, SpriteDiscWeight(fx - cx, fy - cy, fQuarter),
                                    1.0f - 0.2f * static_cast<float>(nCell));
            }
        }
        return 0u;
    });
}

std::string WriteFalloffPicture(bool bRadial, std::uint32_t nSide) {
    return WriteSpriteDds(nSide, [=](std::uint32_t x, std::uint32_t y) {
        // With a side of 1 or 2 every texel is border, so the division below never meets an
        // fCentre - 1 of 0 or less.
        if (x == 0 || y == 0 || x + 1 == nSide || y + 1 == nSide) return 0xFF000000u;
        const float fCentre = static_cast<float>(nSide) * 0.5f;
        const float dx = static_cast<float>(x) + 0.5f - fCentre;
        const float dy = bRadial ? static_cast<float>(y) + 0.5f - fCentre : 0.0f;
        // For a side of 64 the reach is 31 texels; a distance of 0.5 gives grey 251.
        const float f = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy) / (fCentre - 1.0f), 0.0f, 1.0f);
        const auto c = static_cast<std::uint32_t>(f * 255.0f + 0.5f);
        return 0xFF000000u | c << 16 | c << 8 | c;
    });
}

}  // namespace formats
