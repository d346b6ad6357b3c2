#include "tools/kvcontent/AtlasScenes.h"

#include "tools/kvcontent/ColourBlend.h"
#include "tools/kvcontent/KoreanCaptions.h"
#include "tools/kvcontent/PixelText.h"

#include <algorithm>
#include <cmath>

namespace kvcontent {
namespace {

constexpr std::uint32_t kWhite = 0xFFF4F4ECu;

// A repeatable value in 0 .. 1 for the integer point and seed. The mixing wraps, so it is done on
// unsigned values (the same bits a wrapping signed product would give).
double Hash(int x, int y, int nSeed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                      static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(nSeed) * 1274126177u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<double>((h ^ (h >> 16)) & 0xFFFFu) / 65535.0;
}

// The palettes of the map views: the ground's two shades, the water, the road and the roofs.
struct CMapPalette {
    std::uint32_t nGround, nGroundOther, nWater, nRoad, nRoof;
};
constexpr CMapPalette kMapPalettes[] = {
    {0xFF4E7A3Au, 0xFF6E8A44u, 0xFF3A6EA8u, 0xFFB8A888u, 0xFF9C5A44u},  // fields and woods
    {0xFFC8B070u, 0xFFA89050u, 0xFF3A80B0u, 0xFF8C7C64u, 0xFFB06A48u},  // a dry coast
    {0xFF708858u, 0xFF8C9A70u, 0xFF4A78A0u, 0xFFC0B8A0u, 0xFF7C4C3Cu},  // hills
    {0xFFD8DCE0u, 0xFFA8B0BCu, 0xFF50708Cu, 0xFF807870u, 0xFF6A4A40u},  // snow
};

}  // namespace

std::uint32_t MapViewTexel(int nSeed, const char* szName, int nWidth, int nHeight, int u, int v) {
    if (u == 0 || v == 0 || u == nWidth - 1 || v == nHeight - 1) return 0xFF202820u;
    const bool bNamed = szName != nullptr && szName[0] != '\0';
    constexpr int kBand = 13;
    if (bNamed && v < kBand) {
        if (PixelTextCovers(szName, 1, 1, nWidth - 2, kBand - 1, u, v, 1)) return kWhite;
        return 0xFF1C2228u;
    }
    const CMapPalette& pal = kMapPalettes[static_cast<unsigned>(nSeed) % std::size(kMapPalettes)];
    const double s = nSeed * 1.7 + 0.3;
    // Water: a river winding down the picture, or on every other map a coast along the bottom.
    const double fRiver = nWidth * (0.25 + 0.5 * Hash(nSeed, 1, 7)) + 10.0 * std::sin(v * 0.09 + s);
    const double fCoast = nHeight * 0.78 + 6.0 * std::sin(u * 0.07 + s) + 3.0 * std::sin(u * 0.23 + 2 * s);
    const bool bCoast = nSeed % 2 == 1;
    const double fWaterEdge = bCoast ? v - fCoast : 4.5 - std::abs(u - fRiver);
    if (fWaterEdge > 0) return fWaterEdge < 1.5 ? BlendColour(pal.nWater, kWhite, 0.35) : pal.nWater;
    // A road across, bending gently, and the village around where it meets the middle.
    const double fRoad = nHeight * (0.45 + 0.2 * Hash(nSeed, 2, 7)) + 8.0 * std::sin(u * 0.045 + s);
    if (std::abs(v - fRoad) < 1.3) return pal.nRoad;
    const double fTownX = nWidth * (0.55 + 0.25 * Hash(nSeed, 3, 7)), fTownY = fRoad;
    const double dx = u - fTownX, dy = v - fTownY;
    if (dx * dx + dy * dy < 26.0 * 26.0) {
        const int bx = (u + 100) / 9, by = (v + 100) / 9;
        const int iu = (u + 100) % 9, iv = (v + 100) % 9;
        if (Hash(bx, by, nSeed) < 0.55 && iu >= 2 && iu <= 7 && iv >= 2 && iv <= 7)
            return iu == 2 || iv == 2 ? BlendColour(pal.nRoof, kWhite, 0.3) : pal.nRoof;
    }
    // The ground: two shades in soft patches, with dark dots of trees.
    const double fPatch =
        std::sin(u * 0.08 + s) + std::sin(v * 0.11 + 2 * s) + std::sin((u + v) * 0.05 + s * 3);
    std::uint32_t c = BlendColour(pal.nGround, pal.nGroundOther, 0.5 + fPatch / 3.0 > 0.55 ? 0.8 : 0.15);
    if (Hash(u / 3, v / 3, nSeed + 11) < 0.08 && u % 3 != 2 && v % 3 != 2)
        c = BlendColour(c, 0xFF000000u, 0.35);
    return c;
}

std::uint32_t SmokeTexel(int nFrame, int nWidth, int nHeight, int u, int v) {
    nFrame = std::clamp(nFrame, 1, 9);
    // Five round billows about the middle that drift apart as the puff spreads.
    const double fSpread = 0.6 + 0.05 * nFrame;
    const double cx = nWidth / 2.0, cy = nHeight / 2.0, fSide = std::min(nWidth, nHeight) / 2.0;
    double fDensity = 0.0;
    for (int k = 0; k < 5; ++k) {
        const double a = k * 1.2566 + 0.4;
        const double bx = cx + std::cos(a) * fSide * fSpread * 0.35,
                     by = cy + std::sin(a) * fSide * fSpread * 0.35;
        const double r = fSide * fSpread * (0.55 + 0.08 * (k % 2));
        const double d = std::hypot(u + 0.5 - bx, v + 0.5 - by) / r;
        fDensity = std::max(fDensity, 1.0 - d * d);
    }
    if (fDensity <= 0.0) return 0;
    // A grain inside; the whole puff thinner with every frame.
    fDensity *= 0.8 + 0.2 * Hash(u / 4, v / 4, 5);
    const double fAlpha = std::clamp(fDensity * (1.15 - 0.1 * nFrame), 0.0, 1.0);
    const auto nAlpha = static_cast<std::uint32_t>(std::lround(fAlpha * 230.0));
    const auto nGrey = static_cast<std::uint32_t>(230 - 8 * nFrame);
    return (nAlpha << 24) | (nGrey << 16) | (nGrey << 8) | nGrey;
}

std::uint32_t LobbyTileTexel(int nTile, unsigned nSide, unsigned x, unsigned y) {
    if (nSide == 0) return 0;
    nTile = std::clamp(nTile, 1, 4);
    const int sx = (nTile - 1) % 2 * 512 + static_cast<int>((x + 0.5) * 512 / nSide);
    const int sy = (nTile - 1) / 2 * 512 + static_cast<int>((y + 0.5) * 512 / nSide);
    // The menu bar's plate: a dark frame behind its rows (x 40 to 166, y 424 to 682).
    if (sx >= 30 && sx < 176 && sy >= 412 && sy < 694) {
        const bool bEdge = sx < 32 || sx >= 174 || sy < 414 || sy >= 692;
        return bEdge ? 0xFFB8C4D0u : 0xFF2C3844u;
    }
    // The game's name, large in the middle above the screens and small in the top left corner,
    // dark with a lighter shadow.
    const auto Name = [](int px, int py) {
        return PixelTextCovers("KORVANE", 262, 78, 500, 74, px, py, 10) ||
               PixelTextCovers("KORVANE", 20, 16, 170, 32, px, py, 4);
    };
    if (Name(sx, sy)) return 0xFF1C2C48u;
    if (Name(sx - 3, sy - 3)) return 0xFFE8EEF4u;
    // Two ranges of hills and the ground below them.
    const double fFar = 470.0 + 22.0 * std::sin(sx * 0.009 + 0.5) + 9.0 * std::sin(sx * 0.031);
    const double fNear = 560.0 + 30.0 * std::sin(sx * 0.006 + 2.0) + 8.0 * std::sin(sx * 0.027 + 1.0);
    if (sy >= fNear) return BlendColour(0xFF5E7E48u, 0xFF4A6A36u, (sy - fNear) / 200.0);
    if (sy >= fFar) return BlendColour(0xFF7C94A0u, 0xFF6C8890u, (sy - fFar) / 90.0);
    // A light sky, a little paler towards the hills, with long thin clouds.
    std::uint32_t c = BlendColour(0xFF8CB2D8u, 0xFFA4C4E2u, sy / 480.0);
    const double fCloud = std::sin(sx * 0.004 + sy * 0.05) * std::sin(sx * 0.011 + 1.3);
    if (sy % 60 < 10 && fCloud > 0.25) c = BlendColour(c, 0xFFFFFFFFu, 0.12);
    return c;
}

std::uint32_t StartUpTexel(std::uint32_t nColour, bool bKorean, unsigned nSide, unsigned x, unsigned y) {
    if (nSide == 0) return 0;
    nColour |= 0xFF000000u;
    // Drawn on a 512 x 512 plan.
    const int sx = static_cast<int>((x + 0.5) * 512 / nSide), sy = static_cast<int>((y + 0.5) * 512 / nSide);
    // A frame in the picture's own colour round it, with a light line inside.
    if (sx < 14 || sy < 14 || sx >= 498 || sy >= 498) return nColour;
    if (sx < 17 || sy < 17 || sx >= 495 || sy >= 495) return 0xFFC8D0DCu;
    // The name, large, light with a dark shadow; what the game is on a band of the picture's colour
    // below it.
    const auto Name = [](int px, int py) { return PixelTextCovers("KORVANE", 24, 120, 464, 96, px, py, 12); };
    if (Name(sx, sy)) return 0xFFF4E8C8u;
    if (Name(sx - 5, sy - 5)) return 0xFF101820u;
    constexpr const char* kWhat = "ONLINE BATTLE";
    if (sy >= 236 && sy < 276 && sx >= 56 && sx < 456) {
        const bool bText = bKorean && KoreanCaptionOf(kWhat) != nullptr
                               ? KoreanCaptionCovers(kWhat, 96, 236, 320, 40, sx, sy)
                               : PixelTextCovers(kWhat, 96, 236, 320, 40, sx, sy, 4);
        return bText ? 0xFFF4F4ECu : nColour;
    }
    // Two ranges of hills against the evening, the near one darkest, and the ground below.
    const double fFar = 350.0 + 18.0 * std::sin(sx * 0.013 + 0.7) + 7.0 * std::sin(sx * 0.041);
    const double fNear = 395.0 + 26.0 * std::sin(sx * 0.008 + 2.2) + 6.0 * std::sin(sx * 0.033 + 1.0);
    if (sy >= fNear) return BlendColour(0xFF1E2A22u, 0xFF10160Fu, (sy - fNear) / 110.0);
    if (sy >= fFar) return BlendColour(0xFF34403Eu, 0xFF2A3432u, (sy - fFar) / 45.0);
    // The sun low over the far hills, and the sky from night blue at the top to amber above them.
    const double dx = sx - 330.0, dy = sy - 352.0;
    const double fSun = std::sqrt(dx * dx + dy * dy);
    if (fSun < 30.0) return 0xFFF8D890u;
    std::uint32_t c = sy < 200 ? BlendColour(0xFF182848u, 0xFF4A5478u, sy / 200.0)
                               : BlendColour(0xFF4A5478u, 0xFFE0A060u, (sy - 200) / 150.0);
    if (fSun < 70.0) c = BlendColour(c, 0xFFF8D890u, (70.0 - fSun) / 80.0);
    return c;
}

namespace {

// Whether (x, y) lies within fRadius of the segment from (ax, ay) to (bx, by).
bool NearSegment(double x, double y, double ax, double ay, double bx, double by, double fRadius) {
    const double dx = bx - ax, dy = by - ay;
    const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    const double ex = x - (ax + t * dx), ey = y - (ay + t * dy);
    return ex * ex + ey * ey <= fRadius * fRadius;
}

// The soldier standing on the ridge, seen against the sky: helmet, head, body with its pack, legs
// apart, and the rifle held across the chest pointing up and to the right.
bool SoldierCovers(int sx, int sy) {
    const double x = sx, y = sy;
    const double hx = x - 250.0, hy = y - 426.0;
    if (hx * hx + hy * hy < 21.0 * 21.0 && y < 432.0) return true;       // helmet
    if (hx * hx + (hy - 12.0) * (hy - 12.0) < 15.0 * 15.0) return true;  // head
    if (x >= 228 && x < 272 && y >= 446 && y < 540) return true;         // body
    if (x >= 212 && x < 232 && y >= 452 && y < 520) return true;         // pack
    if (NearSegment(x, y, 240, 536, 222, 626, 10.0)) return true;        // legs
    if (NearSegment(x, y, 262, 536, 284, 626, 10.0)) return true;
    if (NearSegment(x, y, 232, 512, 352, 440, 5.0)) return true;  // rifle
    if (NearSegment(x, y, 262, 470, 300, 492, 8.0)) return true;  // arms
    return NearSegment(x, y, 244, 470, 286, 500, 8.0);
}

// The car on the ridge to the right: its body, cabin and gun, and two round wheels.
bool CarCovers(int sx, int sy) {
    const double x = sx, y = sy;
    if (x >= 720 && x < 900 && y >= 530 && y < 572) return true;
    if (x >= 760 && x < 860 && y >= 500 && y < 532) return true;
    if (NearSegment(x, y, 810, 500, 880, 476, 4.0)) return true;
    for (const double cx : {752.0, 868.0}) {
        const double dx = x - cx, dy = y - 574.0;
        if (dx * dx + dy * dy < 24.0 * 24.0) return true;
    }
    return false;
}

}  // namespace

std::uint32_t SplashTileTexel(int nTile, unsigned nSide, unsigned x, unsigned y) {
    if (nSide == 0) return 0;
    const int nIndex = std::clamp(nTile, 1, 4) - 1;
    return SplashPlanTexel(nIndex % 2 * 512 + static_cast<int>((x + 0.5) * 512 / nSide),
                           nIndex / 2 * 512 + static_cast<int>((y + 0.5) * 512 / nSide));
}

std::uint32_t SplashPlanTexel(int sx, int sy) {
    constexpr std::uint32_t kShape = 0xFF0C0E12u;
    // The game's name in gold with a dark shadow, and the banner hanging under it.
    const auto Name = [](int px, int py) {
        return PixelTextCovers("KORVANE", 152, 48, 720, 112, px, py, 16);
    };
    if (Name(sx, sy)) return BlendColour(0xFFF8DC78u, 0xFFD8A040u, (sy - 48) / 112.0);
    if (Name(sx - 6, sy - 6)) return 0xFF0A0C14u;
    if (sx >= 452 && sx < 524 && sy >= 172 && sy < 316) {
        const bool bEdge = sx < 456 || sx >= 520 || sy < 176 || sy >= 312;
        return bEdge ? 0xFFD8B060u : BlendColour(0xFF6A2020u, 0xFF4A1414u, (sy - 172) / 144.0);
    }
    // The ridge in the front with the soldier and the car on it, and the word under them.
    const double fRidge = 600.0 + 26.0 * std::sin(sx * 0.005 + 0.6) + 7.0 * std::sin(sx * 0.023);
    if (PixelTextCovers("STARTING", 312, 680, 400, 40, sx, sy, 5)) return 0xFFE8E4D8u;
    if (sy >= fRidge) return BlendColour(0xFF1A1C18u, 0xFF0A0B09u, (sy - fRidge) / 160.0);
    if (SoldierCovers(sx, sy) || CarCovers(sx, sy)) return kShape;
    // The far hills in the haze, and the sky from night at the top to the dawn over the hills,
    // the sun half risen behind them.
    const double fHills = 520.0 + 20.0 * std::sin(sx * 0.009 + 1.7) + 9.0 * std::sin(sx * 0.037);
    if (sy >= fHills) return BlendColour(0xFF3C3850u, 0xFF2A2838u, (sy - fHills) / 80.0);
    const double dx = sx - 640.0, dy = sy - 530.0;
    const double fSun = std::sqrt(dx * dx + dy * dy);
    if (fSun < 56.0) return 0xFFFFE8B0u;
    std::uint32_t c = sy < 300 ? BlendColour(0xFF0C1630u, 0xFF3A4674u, sy / 300.0)
                               : BlendColour(0xFF3A4674u, 0xFFF0A058u, (sy - 300) / 230.0);
    if (fSun < 160.0) c = BlendColour(c, 0xFFFFD890u, (160.0 - fSun) / 180.0);
    // A few stars high in the night, pale blue in the dawn rather than white.
    if (sy < 200 && Hash(sx / 3, sy / 3, 7) > 0.996) c = BlendColour(c, 0xFFB8C8F0u, 0.8);
    return c;
}

namespace {

// Whether (u, v) lies in the five-pointed star about (x, y) of that outer radius, a point upwards.
bool StarCovers(const CSignStar& star, int u, int v) {
    constexpr double kPi = 3.14159265358979323846;
    const double dx = u + 0.5 - star.x, dy = v + 0.5 - star.y;
    const double r = std::sqrt(dx * dx + dy * dy);
    if (r > star.nRadius) return false;
    // The angle from the upward point, folded into one half-arm (0 to 36 degrees).
    double a = std::atan2(dx, -dy);
    if (a < 0.0) a += 2.0 * kPi;
    const double fArm = 2.0 * kPi / 5.0;
    double f = std::fmod(a, fArm);
    if (f > fArm / 2.0) f = fArm - f;
    // The edge from the point (angle 0, outer radius) to the notch (36 degrees, inner radius): the
    // texel is inside when it lies on the centre's side of it.
    const double fInner = star.nRadius * 0.42;
    const double px = 0.0, py = star.nRadius;
    const double qx = fInner * std::sin(fArm / 2.0), qy = fInner * std::cos(fArm / 2.0);
    const double x = r * std::sin(f), y = r * std::cos(f);
    const double fSide = (qx - px) * (y - py) - (qy - py) * (x - px);
    const double fCentreSide = (qx - px) * (0.0 - py) - (qy - py) * (0.0 - px);
    return (fSide > 0.0) == (fCentreSide > 0.0);
}

}  // namespace

std::uint32_t ChannelBoardTexel(const CSignBoard* pBoards, int nBoards, const CSignStar* pStars, int nStars,
                                int nWidth, int nHeight, int u, int v) {
    if (u <= 0 || v <= 0 || u >= nWidth - 1 || v >= nHeight - 1) return 0xFF0C1C34u;  // the outline
    // The boards: a white rim two texels wide round the enamel, a little lighter at the top.
    for (int i = 0; i < nBoards; ++i) {
        const CSignBoard& b = pBoards[i];
        const int bu = u - b.x, bv = v - b.y;
        if (bu < 0 || bv < 0 || bu >= b.nWidth || bv >= b.nHeight) continue;
        // The corners rounded off: the night shows there.
        const int cu = std::min(bu, b.nWidth - 1 - bu), cv = std::min(bv, b.nHeight - 1 - bv);
        if (cu + cv < 3) break;
        if (cu == 0 || cv == 0) return 0xFF0C1C34u;
        if (cu <= 2 || cv <= 2) return 0xFFE8ECF0u;
        return BlendColour(0xFF2A62BCu, 0xFF1A4698u, static_cast<double>(bv) / b.nHeight);
    }
    for (int i = 0; i < nStars; ++i)
        if (StarCovers(pStars[i], u, v))
            return BlendColour(0xFFF0C040u, 0xFFC89020u,
                               (v - pStars[i].y + pStars[i].nRadius) / (2.0 * pStars[i].nRadius));
    // The post, steel grey, behind the board's left part, down into the ground.
    const int nPost = nBoards > 0 ? pBoards[0].x + pBoards[0].nWidth / 6 : nWidth * 3 / 10;
    if (u >= nPost - 4 && u < nPost + 4) return u < nPost - 1 ? 0xFF9AA6BCu : 0xFF6A7690u;
    // Two ranges of hills, the nearer darker, under a night sky lightening towards them, with stars.
    const double fFar = nHeight * 0.74 + 9.0 * std::sin(u * 0.045 + 0.7) + 4.0 * std::sin(u * 0.13);
    const double fNear = nHeight * 0.86 + 7.0 * std::sin(u * 0.03 + 2.1) + 3.0 * std::sin(u * 0.11 + 1.0);
    if (v >= fNear) return BlendColour(0xFF24488Au, 0xFF1C3C7Cu, (v - fNear) / 40.0);
    if (v >= fFar) return BlendColour(0xFF3A62A8u, 0xFF2E5698u, (v - fFar) / 30.0);
    // Lightening no further than white letters read on at 4.5 : 1.
    const std::uint32_t c = BlendColour(0xFF143C8Cu, 0xFF3A6AB0u, v / fFar);
    if (Hash(u, v, 41) > 0.994 && v < fFar - 20) return BlendColour(c, 0xFFD8E4FFu, 0.7);
    return c;
}

}  // namespace kvcontent
