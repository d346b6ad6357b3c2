#include "tools/kvcontent/HudPictures.h"

#include "tools/kvcontent/KoreanCaptions.h"
#include "tools/kvcontent/PixelText.h"

#include <cmath>
#include <cstddef>

namespace kvcontent {
namespace {

constexpr std::uint32_t kHudClear = 0x00000000u;
constexpr std::uint32_t kHudWhite = 0xFFFFFFFFu;

// A 3 x 5 glyph, one row of three bits a line, the high bit on the left.
struct CGlyph {
    std::uint8_t rows[5];
};
constexpr CGlyph kDigitGlyphs[11] = {
    {{7, 5, 5, 5, 7}}, {{2, 6, 2, 2, 7}}, {{7, 1, 7, 4, 7}}, {{7, 1, 7, 1, 7}},
    {{5, 5, 7, 1, 1}}, {{7, 4, 7, 1, 7}}, {{7, 4, 7, 5, 7}}, {{7, 1, 2, 2, 2}},
    {{7, 5, 7, 5, 7}}, {{7, 5, 7, 1, 7}}, {{0, 6, 7, 5, 5}},  // the unit sign, a small "m"
};
constexpr CGlyph kGlyphN = {{5, 7, 7, 7, 5}};
constexpr CGlyph kGlyphE = {{7, 4, 6, 4, 7}};
constexpr CGlyph kGlyphS = {{7, 4, 7, 1, 7}};
constexpr CGlyph kGlyphW = {{5, 5, 7, 7, 5}};

// Whether the glyph drawn at nScale with its top left at (x0, y0) covers (u, v).
bool GlyphCovers(const CGlyph& glyph, int x0, int y0, int nScale, int u, int v) {
    if (u < x0 || v < y0) return false;
    const int gx = (u - x0) / nScale;
    const int gy = (v - y0) / nScale;
    if (gx >= 3 || gy >= 5) return false;
    return ((glyph.rows[gy] >> (2 - gx)) & 1) != 0;
}

struct CCell {
    int u, v, w, h;
    bool Contains(int x, int y) const { return x >= u && x < u + w && y >= v && y < v + h; }
    bool OnBorder(int x, int y, int nThick) const {
        return Contains(x, y) &&
               (x < u + nThick || y < v + nThick || x >= u + w - nThick || y >= v + h - nThick);
    }
};

std::uint32_t DigitsTexel(int u, int v) {
    for (int g = 0; g < 11; ++g) {
        const CCell cell{7 * (g % 4), 10 * (g / 4), 7, 10};
        if (!cell.Contains(u, v)) continue;
        return GlyphCovers(kDigitGlyphs[g], cell.u + 1, cell.v, 2, u, v) ? kHudWhite : kHudClear;
    }
    return kHudClear;
}

std::uint32_t LabelsTexel(int u, int v) {
    constexpr std::uint32_t kBands[3] = {0xFF80C0FFu, 0xFFFF6060u, 0xFFFFC040u};  // team 0, team 1, nobody
    const int nBand = v / 64;
    if (nBand > 2) return kHudClear;
    const std::uint32_t nColour = kBands[nBand];
    const int nColumn = u / 16;
    const int nRow = (v % 64) / 16;
    const CCell cell{nColumn * 16, nBand * 64 + nRow * 16, 16, 16};
    if (cell.OnBorder(u, v, 1)) return nColour;
    const int n = nRow * 16 + nColumn + 1;  // 1 to 64
    const int x0 = cell.u + (n < 10 ? 5 : 1);
    const int y0 = cell.v + 3;
    if (n >= 10 && GlyphCovers(kDigitGlyphs[n / 10], x0, y0, 2, u, v)) return kHudWhite;
    if (GlyphCovers(kDigitGlyphs[n % 10], n < 10 ? x0 : x0 + 8, y0, 2, u, v)) return kHudWhite;
    return (nColour & 0x00FFFFFFu) | 0x40000000u;
}

std::uint32_t LockOnTexel(int u, int v) {
    const CCell aiming{1, 1, 41, 41};
    const CCell locked{1, 44, 126, 62};
    return aiming.OnBorder(u, v, 2) || locked.OnBorder(u, v, 2) ? kHudWhite : kHudClear;
}

// The bomb site's marker: a round bomb with its lit fuse on a dark disc inside a white ring, all
// outlined dark so that it stands out on sky and grass alike. The overlay draws it 41 pixels wide
// and tints it white while the site waits and red once a bomb lies there; so the ring and the
// spark are near white, to take either tint whole, and the bomb is dark in both.
constexpr std::uint32_t kMarkerOutline = 0xFF181818u;
constexpr std::uint32_t kMarkerRing = 0xFFF4F4F4u;
constexpr std::uint32_t kMarkerInside = 0xA0101010u;
constexpr std::uint32_t kMarkerBody = 0xFF2C2C2Cu;
constexpr std::uint32_t kMarkerShine = 0xFF8C98B0u;  // cool: the sky in the metal
constexpr std::uint32_t kMarkerCollar = 0xFF707070u;
constexpr std::uint32_t kMarkerFuse = 0xFFD8C8A0u;
constexpr std::uint32_t kMarkerSpark = 0xFFFFF4C0u;

// The distance from (x, y) to the segment from (ax, ay) to (bx, by).
float SegmentDistance(float x, float y, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    const float fLength2 = dx * dx + dy * dy;
    float t = fLength2 > 0.0f ? ((x - ax) * dx + (y - ay) * dy) / fLength2 : 0.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return std::hypot(x - (ax + t * dx), y - (ay + t * dy));
}

std::uint32_t BombMarkerTexel(int u, int v) {
    const float x = static_cast<float>(u) + 0.5f, y = static_cast<float>(v) + 0.5f;
    const float r = std::hypot(x - 64.0f, y - 64.0f);
    if (r >= 62.0f) return kHudClear;
    if (r >= 58.0f) return kMarkerOutline;
    if (r >= 47.0f) return kMarkerRing;
    if (r >= 44.0f) return kMarkerOutline;
    // The spark at the fuse's end: a bright core with four long rays and four short ones.
    const float sx = x - 86.0f, sy = y - 28.0f;
    const float fSpark = std::hypot(sx, sy);
    if (fSpark < 4.5f) return kMarkerSpark;
    if ((std::fabs(sx) < 1.6f || std::fabs(sy) < 1.6f) && fSpark < 11.0f) return kMarkerSpark;
    if (std::fabs(std::fabs(sx) - std::fabs(sy)) < 2.0f && fSpark < 8.0f) return kMarkerSpark;
    // The fuse from the collar up to the spark, the collar on the body's upper right.
    if (SegmentDistance(x, y, 74.0f, 46.0f, 84.0f, 31.0f) < 2.4f) return kMarkerFuse;
    const float cx = x - 71.0f, cy = y - 50.0f;  // the collar, turned 45 degrees like the fuse
    if (std::fabs(cx + cy) < 7.0f && std::fabs(cx - cy) < 11.0f) return kMarkerCollar;
    // The body, lit from the upper left.
    const float bx = x - 58.0f, by = y - 70.0f;
    if (std::hypot(bx, by) < 25.0f) return std::hypot(bx + 9.0f, by + 9.0f) < 6.0f ? kMarkerShine : kMarkerBody;
    return kMarkerInside;
}

// The lobby menu bar's rows by atlas row (v / 36): what each opens. The row at v 216 opens
// nothing and heads the rows under it.
constexpr const char* kMenuCaptions[7] = {"LOGIN", "OPTIONS", "QUIT", "SHOP", "TRAINING", "HELP", "MENU"};

std::uint32_t MenuButtonTexel(int u, int v, bool bKorean) {
    if (u >= 252 || v >= 252) return kHudClear;
    const bool bSelected = u >= 126;
    const int nRow = v / 36;
    const CCell button{bSelected ? 126 : 0, nRow * 36, 126, 36};
    if (button.OnBorder(u, v, 1)) return bSelected ? kHudWhite : 0xFFA0A0A0u;
    // A hue per row, brighter when selected.
    const std::uint32_t r = static_cast<std::uint32_t>(40 + 30 * nRow), g = 90,
                        b = static_cast<std::uint32_t>(220 - 25 * nRow);
    const std::uint32_t nScale = bSelected ? 2 : 1;
    auto channel = [nScale](std::uint32_t c) { return c * nScale > 255 ? 255u : c * nScale; };
    // The caption in a pale tint of the row's hue, so the row keeps its colour around it; dark on
    // the brighter selected row.
    const bool bCaption =
        bKorean ? KoreanCaptionCovers(kMenuCaptions[nRow], button.u, button.v, button.w, button.h, u, v)
                : PixelTextCovers(kMenuCaptions[nRow], button.u, button.v, button.w, button.h, u, v, 2);
    if (bCaption)
        return bSelected ? 0xFF142030u
                         : 0xFF000000u | ((0x60u + r / 2) << 16) | ((0x90u + g / 2) << 8) | 0xFFu;
    return 0xE0000000u | (channel(r) << 16) | (channel(g) << 8) | channel(b);
}

// The display's announcement pictures in the same atlas: 212 x 95 cells two a row from the top
// (pictures 0 to 3), picture 4 as a 212 x 190 cell at (0, 190) and the lag warning's 212 x 95 cell at
// (212, 342). Each is a panel in its own hue, outlined, with its number written large in the middle
// (the lag warning, a red panel, shows barred stripes instead), so a reviewer sees which one is up.
constexpr std::uint32_t kAnnouncementHues[5] = {0xFFFFC040u, 0xFF40C0FFu, 0xFF60FF60u, 0xFFFF60C0u,
                                                0xFFFFFFFFu};
constexpr std::uint32_t kLagWarningRed = 0xFFFF3030u;
constexpr int kAnnouncementDigitScale = 10;

// The texel of an announcement panel of the hue: its outline, a dim fill, and the digit (or, for
// a negative digit, diagonal stripes) centred.
std::uint32_t AnnouncementTexel(const CCell& cell, std::uint32_t nHue, int nDigit, int u, int v) {
    if (cell.OnBorder(u, v, 3)) return nHue;
    if (nDigit >= 0) {
        const int x0 = cell.u + (cell.w - 3 * kAnnouncementDigitScale) / 2;
        const int y0 = cell.v + (cell.h - 5 * kAnnouncementDigitScale) / 2;
        if (GlyphCovers(kDigitGlyphs[nDigit], x0, y0, kAnnouncementDigitScale, u, v)) return nHue;
    } else if (((u - cell.u) + (v - cell.v)) % 24 < 8) {
        return nHue;
    }
    return (nHue & 0x00FFFFFFu) | 0x50000000u;
}

bool AnnouncementTexel(int u, int v, std::uint32_t* pTexel) {
    for (int k = 0; k < 4; ++k) {
        const CCell cell{212 * (k % 2), 95 * (k / 2), 212, 95};
        if (cell.Contains(u, v)) {
            *pTexel = AnnouncementTexel(cell, kAnnouncementHues[k], k, u, v);
            return true;
        }
    }
    const CCell tall{0, 190, 212, 190};
    if (tall.Contains(u, v)) {
        *pTexel = AnnouncementTexel(tall, kAnnouncementHues[4], 4, u, v);
        return true;
    }
    const CCell lag{212, 342, 212, 95};
    if (lag.Contains(u, v)) {
        *pTexel = AnnouncementTexel(lag, kLagWarningRed, -1, u, v);
        return true;
    }
    return false;
}

std::uint32_t SightTexel(int u, int v) {
    constexpr std::uint32_t kSightGreen = 0xFF40FF40u;
    constexpr std::uint32_t kSightFill = 0x4040FF40u;
    if (std::uint32_t nTexel = 0; AnnouncementTexel(u, v, &nTexel)) return nTexel;
    // Glyph cells: the ladder labels (u 212 + 15 k, v 438), the gauge digits (u 272 + 15 d, v 319).
    for (int k = 0; k < 8; ++k) {
        const CCell cell{212 + 15 * k, 438, 15, 14};
        if (cell.Contains(u, v))
            return GlyphCovers(kDigitGlyphs[k], cell.u + 4, cell.v + 2, 2, u, v) ? kSightGreen : kHudClear;
    }
    for (int d = 0; d < 10; ++d) {
        const CCell cell{272 + 15 * d, 319, 15, 14};
        if (cell.Contains(u, v))
            return GlyphCovers(kDigitGlyphs[d], cell.u + 4, cell.v + 2, 2, u, v) ? kSightGreen : kHudClear;
    }
    // The compass letters: N, NE, E, SE, S, SW, W, NW in 26 x 14 cells from u 212 at v 466.
    const CGlyph* letters[8][2] = {{&kGlyphN, nullptr},  {&kGlyphN, &kGlyphE}, {&kGlyphE, nullptr},
                                   {&kGlyphS, &kGlyphE}, {&kGlyphS, nullptr},  {&kGlyphS, &kGlyphW},
                                   {&kGlyphW, nullptr},  {&kGlyphN, &kGlyphW}};
    for (int i = 0; i < 8; ++i) {
        const CCell cell{212 + 26 * i, 466, 26, 14};
        if (!cell.Contains(u, v)) continue;
        const bool bTwo = letters[i][1] != nullptr;
        const int x0 = cell.u + (bTwo ? 5 : 10);
        if (GlyphCovers(*letters[i][0], x0, cell.v + 2, 2, u, v)) return kSightGreen;
        if (bTwo && GlyphCovers(*letters[i][1], x0 + 8, cell.v + 2, 2, u, v)) return kSightGreen;
        return kHudClear;
    }
    // The heading tape: a tick every 30 texels (one compass step) along a thin base line.
    const CCell tape{225, 453, 182, 12};
    if (tape.Contains(u, v)) return ((u - 225) % 30 == 0 || v == 464) ? kSightGreen : kHudClear;
    // The panel parts drawn as outlined, faintly filled boxes; the ladder bars as solid lines.
    const CCell bars[3] = {{272, 285, 164, 11}, {272, 296, 164, 11}, {272, 307, 164, 11}};
    for (const CCell& bar : bars)
        if (bar.Contains(u, v))
            return (v == bar.v + 5 && (u < bar.u + 60 || u >= bar.u + 104)) ? kSightGreen : kHudClear;
    const CCell boxes[] = {
        {383, 254, 41, 30}, {425, 0, 18, 250}, {479, 0, 18, 250}, {425, 342, 81, 24}, {425, 367, 81, 24}};
    for (const CCell& box : boxes) {
        if (box.OnBorder(u, v, 1)) return kSightGreen;
        if (box.Contains(u, v)) return kSightFill;
    }
    return kHudClear;
}

}  // namespace

bool HudDigitCovers(int nDigit, int x0, int y0, int nScale, int u, int v) {
    if (nDigit < 0 || nDigit > 9 || nScale < 1) return false;
    return GlyphCovers(kDigitGlyphs[nDigit], x0, y0, nScale, u, v);
}

unsigned HudPictureSide(EHudPicture picture) {
    switch (picture) {
        case EHudPicture::Digits:
            return 32;
        case EHudPicture::ControlLabels:
            return 256;
        case EHudPicture::LockOnFrames:
            return 128;
        case EHudPicture::MenuButtons:
            return 256;
        case EHudPicture::AircraftSight:
            return 512;
        case EHudPicture::BombMarker:
            return 128;
    }
    return 0;
}

std::uint32_t HudPictureTexel(EHudPicture picture, unsigned nSide, unsigned x, unsigned y, bool bKorean) {
    const unsigned nAtlas = HudPictureSide(picture);
    if (nSide == 0 || nAtlas == 0) return kHudClear;
    const int u = static_cast<int>(x * nAtlas / nSide);
    const int v = static_cast<int>(y * nAtlas / nSide);
    switch (picture) {
        case EHudPicture::Digits:
            return DigitsTexel(u, v);
        case EHudPicture::ControlLabels:
            return LabelsTexel(u, v);
        case EHudPicture::LockOnFrames:
            return LockOnTexel(u, v);
        case EHudPicture::MenuButtons:
            return MenuButtonTexel(u, v, bKorean);
        case EHudPicture::AircraftSight:
            return SightTexel(u, v);
        case EHudPicture::BombMarker:
            return BombMarkerTexel(u, v);
    }
    return kHudClear;
}

}  // namespace kvcontent
