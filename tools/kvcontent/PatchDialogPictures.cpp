#include "tools/kvcontent/PatchDialogPictures.h"

#include "tools/kvcontent/AtlasScenes.h"
#include "tools/kvcontent/ColourBlend.h"
#include "tools/kvcontent/PixelText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace kvcontent {
namespace {

constexpr std::uint32_t kDlgInk = 0xFFF4F4ECu;      // words and marks
constexpr std::uint32_t kDlgShadow = 0xFF0C1016u;   // under the titles
constexpr std::uint32_t kDlgOutline = 0xFF0C0F14u;  // round each picture
constexpr std::uint32_t kDlgBody = 0xFF22282Eu;     // the dialogs' lower part
constexpr std::uint32_t kDlgPanel = 0xFF1B1B1Bu;    // what the status lines paint behind their text
constexpr std::uint32_t kDlgPanelEdge = 0xFF4A5662u;

// The colour's channels scaled by nPercent (above 100 towards white), opaque.
std::uint32_t DlgShade(std::uint32_t c, int nPercent) {
    return nPercent <= 100 ? BlendColour(0xFF000000u, c, nPercent / 100.0)
                           : BlendColour(c, 0xFFFFFFFFu, (nPercent - 100) / 100.0);
}

// A word in the 5 x 7 capitals, one texel a glyph texel, with its top left at (x0, y0).
bool DlgWordCovers(std::string_view word, int x0, int y0, int u, int v) {
    const int nWidth = static_cast<int>(word.size()) * 6 - 1;
    return PixelTextCovers(word, x0 - 2, y0 - 1, nWidth + 4, 9, u, v, 1);
}

// A title in the 5 x 7 capitals at twice their size, with its top left at (x0, y0).
bool DlgTitleCovers(std::string_view title, int x0, int y0, int u, int v) {
    const int nWidth = static_cast<int>(title.size()) * 12 - 2;
    return PixelTextCovers(title, x0 - 2, y0 - 1, nWidth + 4, 16, u, v, 2);
}

// A title, light with a dark shadow down and right; 0 where neither covers (u, v).
std::uint32_t DlgTitleTexel(std::string_view title, int x0, int y0, int u, int v) {
    if (DlgTitleCovers(title, x0, y0, u, v)) return kDlgInk;
    if (DlgTitleCovers(title, x0, y0, u - 2, v - 2)) return kDlgShadow;
    return 0;
}

// The marks that go before a button's word: a square (stop) or a triangle pointing ahead (start),
// 7 x 7 with the top left at (x0, y0).
enum class EDlgMark { None, Square, Triangle };

bool DlgMarkCovers(EDlgMark mark, int x0, int y0, int u, int v) {
    const int du = u - x0, dv = v - y0;
    if (du < 0 || dv < 0 || du >= 7 || dv >= 7) return false;
    if (mark == EDlgMark::Square) return du >= 1 && dv >= 1 && du <= 5 && dv <= 5;
    if (mark == EDlgMark::Triangle) return du <= 2 * (3 - std::abs(dv - 3));
    return false;
}

// A button's face: a dark outline, a bevel (raised, or sunken when pressed) and a face lighter at
// the top than at the bottom.
std::uint32_t DlgButtonFace(std::uint32_t tint, bool bPressed, int w, int h, int u, int v) {
    if (u == 0 || v == 0 || u == w - 1 || v == h - 1) return DlgShade(tint, 30);
    const bool bLight = u == 1 || v == 1, bDark = u == w - 2 || v == h - 2;
    if (bLight && !bDark) return DlgShade(tint, bPressed ? 60 : 160);
    if (bDark && !bLight) return DlgShade(tint, bPressed ? 160 : 60);
    return BlendColour(DlgShade(tint, 112), DlgShade(tint, 88), static_cast<double>(v) / std::max(h - 1, 1));
}

// A push button: its mark and word in the middle (one texel down and right when pressed), each
// with a dark shadow.
std::uint32_t DlgWordButton(std::string_view word, EDlgMark mark, std::uint32_t tint, bool bPressed, int w,
                            int h, int u, int v) {
    const int nMark = mark == EDlgMark::None ? 0 : 7 + 5;
    const int nWord = static_cast<int>(word.size()) * 6 - 1;
    const int nShift = bPressed ? 1 : 0;
    const int x0 = (w - nMark - nWord) / 2 + nShift, y0 = (h - 7) / 2 + nShift;
    const auto covers = [&](int px, int py) {
        return DlgMarkCovers(mark, x0, y0, px, py) || DlgWordCovers(word, x0 + nMark, y0, px, py);
    };
    const bool bInside = u > 1 && v > 1 && u < w - 2 && v < h - 2;
    if (bInside && covers(u, v)) return kDlgInk;
    if (bInside && covers(u - 1, v - 1)) return DlgShade(tint, 40);
    return DlgButtonFace(tint, bPressed, w, h, u, v);
}

// The small title bar buttons: a cross, a bar along the bottom, a note.
std::uint32_t DlgMarkButton(EPatchPicture picture, std::uint32_t tint, bool bPressed, int w, int h, int u,
                            int v) {
    const int du = u - (bPressed ? 1 : 0), dv = v - (bPressed ? 1 : 0);
    bool bMark = false;
    switch (picture) {
        case EPatchPicture::CloseNormal:
        case EPatchPicture::CloseHover:
            // Two strokes two texels thick, corner to corner.
            bMark = du >= 4 && dv >= 4 && du <= w - 5 && dv <= h - 5 &&
                    (du - dv == 0 || du - dv == 1 || du + dv - (w - 1) == 0 || du + dv - (w - 1) == -1);
            break;
        case EPatchPicture::MinimiseNormal:
        case EPatchPicture::MinimiseHover:
            bMark = du >= 4 && du <= w - 5 && dv >= h - 6 && dv <= h - 5;
            break;
        default: {
            // A quaver: a round head low on the left, its stem and its flag.
            const double hx = du - 5.0, hy = dv - 9.0;
            bMark = hx * hx / 5.0 + hy * hy / 3.0 <= 1.0 || (du == 7 && dv >= 2 && dv <= 9) ||
                    (dv >= 2 && dv <= 3 && du >= 7 && du <= 9) || (du == 10 && dv >= 3 && dv <= 5);
            break;
        }
    }
    const bool bInside = u > 1 && v > 1 && u < w - 2 && v < h - 2;
    if (bInside && bMark) return kDlgInk;
    return DlgButtonFace(tint, bPressed, w, h, u, v);
}

// The landscape of the start-up splash, the plan's area from (sx0, sy0) fScale texels a picture
// texel, each picture texel the mean of four samples.
std::uint32_t DlgLandscape(double sx0, double sy0, double fScale, int u, int v) {
    int r = 0, g = 0, b = 0;
    for (const double fy : {0.25, 0.75})
        for (const double fx : {0.25, 0.75}) {
            const std::uint32_t c = SplashPlanTexel(static_cast<int>(sx0 + (u + fx) * fScale),
                                                    static_cast<int>(sy0 + (v + fy) * fScale));
            r += static_cast<int>((c >> 16) & 0xFFu), g += static_cast<int>((c >> 8) & 0xFFu),
                b += static_cast<int>(c & 0xFFu);
        }
    return 0xFF000000u | static_cast<std::uint32_t>(r / 4) << 16 | static_cast<std::uint32_t>(g / 4) << 8 |
           static_cast<std::uint32_t>(b / 4);
}

// A sunken slot round a control: dark on the top and left edge, light on the bottom and right.
std::uint32_t DlgSlot(int left, int top, int right, int bottom, std::uint32_t inside, int u, int v) {
    if (u == left || v == top) return 0xFF101418u;
    if (u == right - 1 || v == bottom - 1) return 0xFF56606Au;
    return inside;
}

bool DlgWithin(int left, int top, int right, int bottom, int u, int v) {
    return u >= left && v >= top && u < right && v < bottom;
}

// The updater: a blue title bar with the program's name (its music, minimise and close buttons sit
// at its right), the soldier and the car on the ridge at dawn with the game's name, a dark panel
// behind the three status lines (20, 230 to 470, 285), a slot round the bar (60, 300 to 475, 315)
// and a plate round the stop and start buttons (434, 336, 52 x 21).
std::uint32_t DlgUpdaterBackground(int w, int h, int u, int v) {
    if (u == 0 || v == 0 || u == w - 1 || v == h - 1) return kDlgOutline;
    if (v < 30) {
        if (const std::uint32_t c = DlgTitleTexel("KORVANE UPDATER", 12, 8, u, v)) return c;
        if (v == 1) return 0xFF7CA4D8u;
        if (v == 29) return 0xFF101820u;
        return BlendColour(0xFF4C7CBCu, 0xFF24447Au, (v - 2) / 26.0);
    }
    if (v < 220) {
        const int bu = u - 1, bv = v - 30;
        if (PixelTextCovers("KORVANE", 300, 20, 190, 40, bu, bv, 4))
            return BlendColour(0xFFF8DC78u, 0xFFD8A040u, (bv - 26) / 28.0);
        if (PixelTextCovers("KORVANE", 300, 20, 190, 40, bu - 3, bv - 3, 4)) return 0xFF0A0C14u;
        return DlgLandscape(150.0, 372.0, 1.6, bu, bv);
    }
    if (v == 220) return 0xFF6A7684u;
    if (v == 221) return 0xFF0E1216u;
    if (DlgWithin(14, 225, 476, 291, u, v))
        return u == 14 || v == 225 || u == 475 || v == 290 ? kDlgPanelEdge : kDlgPanel;
    if (DlgWithin(57, 297, 478, 318, u, v)) return DlgSlot(57, 297, 478, 318, 0xFF404040u, u, v);
    if (DlgWithin(429, 331, 491, 362, u, v)) return DlgSlot(429, 331, 491, 362, 0xFF161A1Eu, u, v);
    return BlendColour(kDlgBody, 0xFF1A1F24u, (v - 222) / 145.0);
}

// The launcher: the sun rising over the far hills with the program's name across the sky, and
// under it one dark panel holding the status line (16, 55 to 316, 70) and the bar (17, 72 to 322,
// 85), beside a plate round the cancel button (334, 68, 52 x 21).
std::uint32_t DlgLauncherBackground(int w, int h, int u, int v) {
    if (u == 0 || v == 0 || u == w - 1 || v == h - 1) return kDlgOutline;
    if (v < 50) {
        if (const std::uint32_t c = DlgTitleTexel("KORVANE LAUNCHER", 12, 10, u, v)) return c;
        return DlgLandscape(312.0, 476.0, 1.5, u - 1, v - 1);
    }
    if (v == 50) return 0xFF6A7684u;
    if (v == 51) return 0xFF0E1216u;
    if (DlgWithin(12, 53, 327, 90, u, v))
        return u == 12 || v == 53 || u == 326 || v == 89 ? kDlgPanelEdge : kDlgPanel;
    if (DlgWithin(329, 63, 391, 94, u, v)) return DlgSlot(329, 63, 391, 94, 0xFF161A1Eu, u, v);
    return kDlgBody;
}

// The bar: blue, lighter at the top, with faint slanted stripes.
std::uint32_t DlgProgressBar(int h, int u, int v) {
    if (v == 0) return 0xFFA8D8FFu;
    std::uint32_t c = BlendColour(0xFF50B0F4u, 0xFF1A58A4u, static_cast<double>(v) / std::max(h - 1, 1));
    if ((u + v) / 5 % 2 == 0) c = DlgShade(c, 110);
    return c;
}

// The icons: a rounded plate in the program's colour with a gold rim, the game's initial, and an
// arrow down (the updater brings the game) or up (the launcher brings the updater).
std::uint32_t DlgIcon(bool bUpdater, int w, int h, int u, int v) {
    const int nRadius = 6;
    const int cx = std::clamp(u, nRadius, w - 1 - nRadius), cy = std::clamp(v, nRadius, h - 1 - nRadius);
    const double d = std::hypot(u - cx, v - cy);
    if (d > nRadius + 0.5) return 0x00000000u;
    if (d > nRadius - 1.5 || u == 0 || v == 0 || u == w - 1 || v == h - 1) return 0xFFD8B060u;
    if (PixelTextCovers("K", 3, 4, 19, 23, u, v, 3)) return kDlgInk;
    const int du = u - 24, dv = bUpdater ? v - 6 : 25 - v;  // along the arrow from its tail
    const std::uint32_t arrow = bUpdater ? 0xFF70D070u : 0xFFF0A040u;
    if (dv >= 0 && dv < 11 && du >= -1 && du <= 1) return arrow;
    if (dv >= 11 && dv < 18 && std::abs(du) <= 17 - dv) return arrow;
    return bUpdater ? BlendColour(0xFF2A4C84u, 0xFF182C50u, v / 31.0)
                    : BlendColour(0xFF5A3A6Au, 0xFF32203Cu, v / 31.0);
}

// Tints of the buttons: stop red, start green, cancel slate; the small ones in the title bar's blue.
constexpr std::uint32_t kStopTint = 0xFF9A3A30u, kStopHoverTint = 0xFFC85444u;
constexpr std::uint32_t kStartTint = 0xFF2E7A3Cu, kStartHoverTint = 0xFF44A454u;
constexpr std::uint32_t kCancelTint = 0xFF56606Eu;
constexpr std::uint32_t kCloseTint = 0xFF9A3A30u, kCloseHoverTint = 0xFFD05A48u;
constexpr std::uint32_t kSmallTint = 0xFF3A5C90u, kSmallHoverTint = 0xFF5A84C4u;

}  // namespace

std::uint32_t PatchPictureTexel(EPatchPicture picture, int nWidth, int nHeight, int u, int v) {
    const int w = nWidth, h = nHeight;
    switch (picture) {
        case EPatchPicture::UpdaterBackground:
            return DlgUpdaterBackground(w, h, u, v);
        case EPatchPicture::LauncherBackground:
            return DlgLauncherBackground(w, h, u, v);
        case EPatchPicture::ProgressBar:
            return DlgProgressBar(h, u, v);
        case EPatchPicture::StopNormal:
            return DlgWordButton("STOP", EDlgMark::Square, kStopTint, false, w, h, u, v);
        case EPatchPicture::StopHover:
            return DlgWordButton("STOP", EDlgMark::Square, kStopHoverTint, false, w, h, u, v);
        case EPatchPicture::StartNormal:
            return DlgWordButton("START", EDlgMark::Triangle, kStartTint, false, w, h, u, v);
        case EPatchPicture::StartHover:
            return DlgWordButton("START", EDlgMark::Triangle, kStartHoverTint, false, w, h, u, v);
        case EPatchPicture::CancelNormal:
            return DlgWordButton("CANCEL", EDlgMark::None, kCancelTint, false, w, h, u, v);
        case EPatchPicture::CancelPressed:
            return DlgWordButton("CANCEL", EDlgMark::None, DlgShade(kCancelTint, 75), true, w, h, u, v);
        case EPatchPicture::CloseNormal:
            return DlgMarkButton(picture, kCloseTint, false, w, h, u, v);
        case EPatchPicture::CloseHover:
            return DlgMarkButton(picture, kCloseHoverTint, false, w, h, u, v);
        case EPatchPicture::MinimiseNormal:
        case EPatchPicture::MusicNormal:
            return DlgMarkButton(picture, kSmallTint, false, w, h, u, v);
        case EPatchPicture::MinimiseHover:
            return DlgMarkButton(picture, kSmallHoverTint, false, w, h, u, v);
        case EPatchPicture::MusicPressed:
            return DlgMarkButton(picture, DlgShade(kSmallTint, 75), true, w, h, u, v);
        case EPatchPicture::UpdaterIcon:
        case EPatchPicture::LauncherIcon:
            return DlgIcon(picture == EPatchPicture::UpdaterIcon, w, h, u, v);
    }
    return kDlgBody;
}

}  // namespace kvcontent
