#include "tools/kvcontent/AtlasPictures.h"

#include "tools/kvcontent/AtlasScenes.h"
#include "tools/kvcontent/HudPictures.h"
#include "tools/kvcontent/ItemIcons.h"
#include "tools/kvcontent/KoreanCaptions.h"
#include "tools/kvcontent/PixelText.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iterator>
#include <vector>

namespace kvcontent {
namespace {

constexpr std::uint32_t kAtlasClear = 0x00000000u;
constexpr std::uint32_t kDialogBody = 0xFF262E2Au;
constexpr std::uint32_t kMarkColour = 0xFFF4F4ECu;  // the tick, the cross, the arrows and the numbers
constexpr std::uint32_t kShadow = 0xFF101418u;      // under a clear label's marks

// The tint's colour channels scaled by nPercent (above 100 towards white), alpha kept.
std::uint32_t Shade(std::uint32_t nTint, int nPercent) {
    std::uint32_t nOut = nTint & 0xFF000000u;
    for (int nShift = 0; nShift <= 16; nShift += 8) {
        const int c = static_cast<int>((nTint >> nShift) & 0xFFu);
        const int v = nPercent <= 100 ? c * nPercent / 100 : c + (255 - c) * (nPercent - 100) / 100;
        nOut |= static_cast<std::uint32_t>(std::clamp(v, 0, 255)) << nShift;
    }
    return nOut;
}

// The bevel: light on the top and left inner line, dark on the bottom and right one.
std::uint32_t Bevel(const CAtlasCell& c, int u, int v, bool bRaised) {
    const bool bLight = u == 1 || v == 1;
    const bool bDark = u == c.nWidth - 2 || v == c.nHeight - 2;
    if (bLight && !bDark) return Shade(c.nTint, bRaised ? 160 : 60);
    if (bDark && !bLight) return Shade(c.nTint, bRaised ? 60 : 160);
    return c.nTint;
}

std::uint32_t WellTexel(const CAtlasCell& c, int u, int v) {
    if (u == 1 || v == 1) return Shade(c.nTint, 50);
    return c.nTint;
}

std::uint32_t DialogTexel(const CAtlasCell& c, int u, int v) {
    if (v < c.nBand - 1) {
        // The title bar: lighter towards its top, a light line under the outline.
        if (v == 1) return Shade(c.nTint, 150);
        return Shade(c.nTint, 100 + 30 * (c.nBand - v) / std::max(c.nBand, 1));
    }
    if (v == c.nBand - 1) return Shade(c.nTint, 50);
    if (u == 1 || u == c.nWidth - 2 || v == c.nHeight - 2) return Shade(c.nTint, 120);
    return kDialogBody;
}

// Whether (u, v) lies on the tick of a check box: a short stroke down to the right, then a long one up.
bool OnTick(const CAtlasCell& c, int u, int v) {
    const int x0 = 4, y0 = c.nHeight / 2, x1 = c.nWidth / 2 - 1, y1 = c.nHeight - 4, x2 = c.nWidth - 4,
              y2 = 3;
    if (u >= x0 && u <= x1) return std::abs(v - (y0 + (u - x0) * (y1 - y0) / std::max(x1 - x0, 1))) <= 1;
    if (u > x1 && u <= x2) return std::abs(v - (y1 - (u - x1) * (y1 - y2) / std::max(x2 - x1, 1))) <= 1;
    return false;
}

bool OnCross(const CAtlasCell& c, int u, int v) {
    const int nInset = std::min(c.nWidth, c.nHeight) / 4 + 1;
    if (u < nInset || v < nInset || u >= c.nWidth - nInset || v >= c.nHeight - nInset) return false;
    const int du = u - nInset, dv = v - nInset, nSpan = c.nWidth - 2 * nInset - 1;
    return std::abs(du - dv) <= 1 || std::abs(du + dv - nSpan) <= 1;
}

// A triangle of half the cell's smaller side pointing the arrow's way, centred.
bool OnArrow(const CAtlasCell& c, int u, int v) {
    const int nHalf = std::min(c.nWidth, c.nHeight) / 4;
    const int du = u - c.nWidth / 2, dv = v - c.nHeight / 2;
    int nAlong = 0, nAcross = 0;  // along: from the tip backwards
    switch (c.eLook) {
        case EAtlasLook::ArrowUp:
            nAlong = dv + nHalf / 2, nAcross = du;
            break;
        case EAtlasLook::ArrowDown:
            nAlong = -dv + nHalf / 2, nAcross = du;
            break;
        case EAtlasLook::ArrowLeft:
            nAlong = du + nHalf / 2, nAcross = dv;
            break;
        default:
            nAlong = -du + nHalf / 2, nAcross = dv;
            break;
    }
    return nAlong >= 0 && nAlong <= nHalf && std::abs(nAcross) <= nAlong;
}

bool OnNumber(const CAtlasCell& c, int u, int v) {
    const int nNumber = std::clamp(c.nNumber, 0, 99);
    const int nDigits = nNumber >= 10 ? 2 : 1;
    const int nScale = c.nWidth >= 4 * nDigits * 4 + 2 && c.nHeight >= 5 * 2 + 2 ? 2 : 1;
    const int x0 = (c.nWidth - (4 * nDigits - 1) * nScale) / 2, y0 = (c.nHeight - 5 * nScale) / 2;
    if (nDigits == 2 && HudDigitCovers(nNumber / 10, x0, y0, nScale, u, v)) return true;
    return HudDigitCovers(nNumber % 10, nDigits == 2 ? x0 + 4 * nScale : x0, y0, nScale, u, v);
}

// The caption in the box: in Korean for a Korean atlas where the caption has a Korean text,
// else in the pixel font.
bool CaptionCovers(const char* szCaption, bool bKorean, int left, int top, int nWidth, int nHeight, int u,
                   int v, int nMaxScale) {
    if (bKorean && KoreanCaptionOf(szCaption) != nullptr)
        return KoreanCaptionCovers(szCaption, left, top, nWidth, nHeight, u, v);
    return PixelTextCovers(szCaption, left, top, nWidth, nHeight, u, v, nMaxScale);
}

// The icon and the caption: the icon alone fills the cell; with a caption it takes the upper part
// and the caption the lower, where the cell is tall enough for both, else the caption alone shows.
bool OnMark(const CAtlasCell& c, int u, int v, bool bKorean) {
    const bool bIcon = c.eIcon != EAtlasIcon::None,
               bCaption = c.szCaption != nullptr && c.szCaption[0] != '\0';
    if (!bCaption) return AtlasIconCovers(c.eIcon, c.nWidth, c.nHeight, u, v);
    // A single character (a digit) is drawn as large as the cell holds it.
    const int nMaxScale =
        c.szCaption[1] == '\0' ? std::max(2, c.nHeight / 9) : std::clamp(c.nHeight / 20, 2, 4);
    if (!bIcon || c.nHeight < 36)
        return CaptionCovers(c.szCaption, bKorean, 0, 0, c.nWidth, c.nHeight, u, v, nMaxScale);
    const int nSplit = c.nHeight * 2 / 3;
    return (v < nSplit && AtlasIconCovers(c.eIcon, c.nWidth, nSplit, u, v)) ||
           CaptionCovers(c.szCaption, bKorean, 0, nSplit - 2, c.nWidth, c.nHeight - nSplit, u, v, 1);
}

// The marks of a cell shown disabled: its tint lightened, so they read but stand back.
bool IsDisabledLook(const CAtlasCell& c) {
    return c.eLook == EAtlasLook::Flat;
}

std::uint32_t CellLookTexel(const CAtlasCell& c, int u, int v);

// The first channel's signpost: one board, its name, in the room list's first channel tab's
// pressed cell (9, 9, 171 x 99), inset in it so that the night shows round the picked tab as it
// does round the board in the picture. The other two tabs' pressed cells (9, 110) and (9, 178),
// 171 x 66, lie under it in the picture's left column: there the night shows, each with a golden
// star in its middle (a picked tab's mark in the room list), and nothing that names a channel.
constexpr CSignBoard kChannelBoards[] = {{13, 12, 163, 93}};
constexpr CSignStar kChannelStars[] = {{9 + 171 / 2, 110 + 66 / 2, 24}, {9 + 171 / 2, 178 + 66 / 2, 24}};

// The texel (u, v) of the cell, in texels from its top left.
std::uint32_t CellTexel(const CAtlasCell& c, int u, int v, bool bKorean) {
    if (c.eLook == EAtlasLook::MapView)
        return MapViewTexel(c.nNumber, c.szCaption, c.nWidth, c.nHeight, u, v);
    if (c.eLook == EAtlasLook::Smoke) return SmokeTexel(c.nNumber, c.nWidth, c.nHeight, u, v);
    if (c.eLook == EAtlasLook::ChannelBoard)
        return ChannelBoardTexel(kChannelBoards, static_cast<int>(std::size(kChannelBoards)), kChannelStars,
                                 static_cast<int>(std::size(kChannelStars)), c.nWidth, c.nHeight, u, v);
    const bool bOutline = u == 0 || v == 0 || u == c.nWidth - 1 || v == c.nHeight - 1;
    if (bOutline && c.eLook != EAtlasLook::Label) return Shade(c.nTint, 35);
    const bool bMarked = c.eIcon != EAtlasIcon::None || c.szCaption != nullptr;
    if (bMarked && OnMark(c, u, v, bKorean))
        return IsDisabledLook(c) ? Shade(c.nTint, 160) : c.nInk != 0 ? c.nInk : kMarkColour;
    // A clear label's caption casts a dark shadow down and right, so it reads over a light view
    // (icons go without: the radar and the maps tint them over their own grounds).
    if (c.szCaption != nullptr && c.eLook == EAtlasLook::Label && (c.nTint >> 24) == 0 && u > 0 && v > 0 &&
        OnMark(c, u - 1, v - 1, bKorean))
        return kShadow;
    if (c.eLook == EAtlasLook::Numbered && (c.eIcon != EAtlasIcon::None || c.szCaption != nullptr))
        return c.nTint;
    return CellLookTexel(c, u, v);
}

// The look's texel inside the outline.
std::uint32_t CellLookTexel(const CAtlasCell& c, int u, int v) {
    switch (c.eLook) {
        case EAtlasLook::Numbered:
            return OnNumber(c, u, v) ? kMarkColour : c.nTint;
        case EAtlasLook::Raised:
            return Bevel(c, u, v, true);
        case EAtlasLook::Sunken:
            return Bevel(c, u, v, false);
        case EAtlasLook::Flat:
            return c.nTint;
        case EAtlasLook::Dialog:
            return DialogTexel(c, u, v);
        case EAtlasLook::Well:
        case EAtlasLook::CheckOff:
            return WellTexel(c, u, v);
        case EAtlasLook::CheckOn:
            return OnTick(c, u, v) ? kMarkColour : WellTexel(c, u, v);
        case EAtlasLook::Close:
            return OnCross(c, u, v) ? kMarkColour : Bevel(c, u, v, true);
        case EAtlasLook::ArrowUp:
        case EAtlasLook::ArrowDown:
        case EAtlasLook::ArrowLeft:
        case EAtlasLook::ArrowRight:
            return OnArrow(c, u, v) ? kMarkColour : Bevel(c, u, v, true);
        case EAtlasLook::Hollow:
            return u <= 2 || v <= 2 || u >= c.nWidth - 3 || v >= c.nHeight - 3 ? c.nTint : kAtlasClear;
        case EAtlasLook::Label:
        case EAtlasLook::MapView:
        case EAtlasLook::Smoke:
        case EAtlasLook::ChannelBoard:
            return c.nTint;
    }
    return c.nTint;
}

// Tints of a control's states: normal, hover (lighter), pressed (darker), disabled (grey).
constexpr std::uint32_t kNormal = 0xFF56705Cu, kHover = 0xFF7A9A80u, kPressed = 0xFF3A4C3Eu,
                        kDisabled = 0xFF6A6A6Au;
constexpr std::uint32_t kCloseNormal = 0xFF9A4036u, kCloseHover = 0xFFC05A4Cu, kClosePressed = 0xFF6E2C26u;
constexpr std::uint32_t kWellTint = 0xFF1C2420u, kWellDisabled = 0xFF484A48u;
// The light card under the dark texts of the shop's and the inventory's information panels.
constexpr std::uint32_t kInfoCard = 0xFFDCD6C4u;

using L = EAtlasLook;
using I = EAtlasIcon;

// The captions of the digit cells.
constexpr const char* kDigitTexts[10] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};

// "ui/Button.dds": push buttons, caption buttons, the horizontal scroll bar's and the slider's parts.
constexpr CAtlasCell kButtonCells[] = {
    {21, 0, 21, 21, kHover, L::Raised, 1},          {42, 0, 21, 21, kPressed, L::Sunken, 2},
    {63, 0, 21, 21, kDisabled, L::Flat, 3},         {84, 0, 21, 21, kNormal, L::Raised, 4},
    {0, 47, 21, 21, kCloseNormal, L::Close, 5},     {21, 47, 21, 21, kCloseHover, L::Close, 6},
    {42, 47, 21, 21, kClosePressed, L::Close, 7},   {63, 47, 21, 21, kDisabled, L::Close, 8},
    {0, 68, 21, 21, kNormal, L::Raised, 9},         {21, 68, 21, 21, kHover, L::Raised, 10},
    {42, 68, 21, 21, kPressed, L::Sunken, 11},      {63, 68, 21, 21, kDisabled, L::Flat, 12},
    {173, 0, 17, 17, kWellTint, L::Well, 13},       {120, 68, 9, 15, kNormal, L::Raised, 14},
    {129, 68, 9, 15, kHover, L::Raised, 15},        {138, 68, 9, 15, kPressed, L::Sunken, 16},
    {139, 0, 17, 17, kNormal, L::ArrowLeft, 17},    {139, 17, 17, 17, kHover, L::ArrowLeft, 18},
    {139, 34, 17, 17, kPressed, L::ArrowLeft, 19},  {139, 51, 17, 17, kDisabled, L::ArrowLeft, 20},
    {156, 0, 17, 17, kNormal, L::ArrowRight, 21},   {156, 17, 17, 17, kHover, L::ArrowRight, 22},
    {156, 34, 17, 17, kPressed, L::ArrowRight, 23}, {156, 51, 17, 17, kDisabled, L::ArrowRight, 24},
    {0, 106, 7, 13, kNormal, L::Raised, 25},        {7, 106, 7, 13, kHover, L::Raised, 26},
    {14, 106, 7, 13, kPressed, L::Sunken, 27},      {0, 119, 3, 3, kWellTint, L::Well, 28},
};

// "ui/Dialog.dds": the dialog frame focused (blue title) and unfocused (grey title), the framed
// static, the tab page and the tabs. The progress box stretches the texels (10, 10) to (12, 12) of
// the atlas seen as 512 x 512 (5 and 6 here, 4 to 7 under the filter) over its whole rectangle: that
// corner of the focused title holds one flat colour, the title's own shade at that height, so the
// box is one colour and the dialog frame looks as before. It comes first, as the first cell wins.
constexpr int kTitleBand = 29;
constexpr std::uint32_t kProgressFill = 0xFF6989B6u;
constexpr CAtlasCell kDialogCells[] = {
    {4, 4, 4, 4, kProgressFill, L::Flat, 8},
    {0, 0, 59, 59, 0xFF3A64A0u, L::Dialog, 1, kTitleBand},
    {59, 0, 59, 59, 0xFF66707Au, L::Dialog, 2, kTitleBand},
    {118, 0, 25, 25, 0xFF303A34u, L::Well, 3},
    {143, 19, 5, 5, 0xFF3C4A40u, L::Flat, 4},
    {143, 0, 9, 19, kNormal, L::Raised, 5},
    {152, 0, 9, 19, kHover, L::Raised, 6},
    {161, 0, 9, 19, 0xFF8CB094u, L::Raised, 7},
};

// "UI/Temp/Window.dds": the fields of the edit, list and combo boxes, the drop button, the vertical
// scroll bar's parts and the check box.
constexpr CAtlasCell kWindowCells[] = {
    {12, 0, 11, 11, kWellTint, L::Well, 1},        {12, 12, 11, 11, kWellDisabled, L::Well, 2},
    {340, 83, 23, 26, kNormal, L::ArrowDown, 3},   {364, 83, 23, 26, kHover, L::ArrowDown, 4},
    {388, 83, 23, 26, kPressed, L::ArrowDown, 5},  {471, 50, 21, 35, kWellTint, L::Well, 6},
    {493, 27, 17, 9, kNormal, L::Raised, 7},       {493, 83, 17, 9, kHover, L::Raised, 8},
    {427, 85, 21, 23, kNormal, L::ArrowDown, 9},   {449, 85, 21, 23, kHover, L::ArrowDown, 10},
    {471, 85, 21, 23, kPressed, L::ArrowDown, 11}, {427, 27, 21, 23, kNormal, L::ArrowUp, 12},
    {449, 27, 21, 23, kHover, L::ArrowUp, 13},     {471, 27, 21, 23, kPressed, L::ArrowUp, 14},
    {376, 455, 17, 15, kWellTint, L::CheckOn, 15}, {376, 440, 17, 15, kWellTint, L::CheckOff, 16},
};

constexpr CAtlasPicture kSkinAtlases[] = {
    {256, kButtonCells, std::size(kButtonCells)},
    {256, kDialogCells, std::size(kDialogCells)},
    {512, kWindowCells, std::size(kWindowCells)},
};

// The main interface atlas ("tex1"). One cell per picture a window cuts from it.
constexpr std::uint32_t kTitleTint = 0xFF3A64A0u;
constexpr CAtlasCell kInterfaceCells[] = {
    {82, 461, 11, 11, 0xFFF2E8B8u, L::Flat, 1},  // the tooltip's frame: a pale card with a dark outline
    // The screens' frame: a dark body with a light inner edge, no title band of its own.
    {271, 409, 25, 25, 0xFF66707Au, L::Dialog, 2, 0},
    // The title bar of a screen without title buttons: one cell for its left piece (0, 56, 11), its
    // one-texel middle (11, 56, 1), stretched across, and its wide right piece (13, 56, 323), so the
    // outline closes the bar only at its two ends.
    {0, 56, 336, 26, kTitleTint, L::Dialog, 3, 26},
    // The narrow right piece (97, 83, 239) beside the title buttons. The title pieces lie in front of
    // the buttons, so the piece leaves a hole where they sit (56 to 20 texels from its right end).
    {97, 83, 183, 26, kTitleTint, L::Dialog, 4, 26},
    {316, 83, 20, 26, kTitleTint, L::Dialog, 5, 26},
    // The title buttons, 17 x 17: the id-30 look at x 0, the close look at x 18; normal, hover and
    // pressed downwards (the disabled picture is the normal one).
    {0, 461, 17, 17, kNormal, L::Raised, 6},
    {0, 478, 17, 17, kHover, L::Raised, 7},
    {0, 495, 17, 17, kPressed, L::Sunken, 8},
    {18, 461, 17, 17, kCloseNormal, L::Close, 9},
    {18, 478, 17, 17, kCloseHover, L::Close, 10},
    {18, 495, 17, 17, kClosePressed, L::Close, 11},
    // The boxes' OK and Cancel picture buttons, 127 x 28: normal, hover, pressed (disabled = normal).
    {374, 353, 127, 28, kNormal, L::Raised, 12},
    {374, 382, 127, 28, kHover, L::Raised, 13},
    {374, 411, 127, 28, kPressed, L::Sunken, 14},
    // The popup menu's frame: a dark card with a darker outline, under white texts.
    {0, 24, 11, 11, 0xFF2A3440u, L::Flat, 15},
    // The level bar's bonus icon of the login's bonus flag.
    {121, 488, 45, 18, 0xFFE0B030u, L::Raised, 0, 0, I::None, "BONUS"},
    // The message and confirmation boxes' inner panel (a frame of 20-texel borders, made before the
    // picture and the text and so in front of them: an outline, open inside) and the picture left
    // of the text.
    {24, 0, 41, 41, 0xFF8090A0u, L::Hollow, 15},
    {70, 0, 46, 40, 0xFFE0B040u, L::Raised, 0, 0, I::Notice},
    // The room list: its rows (normal, hover, pressed), the inner frames of its list and headers,
    // the lock icon, the room panel's nine pieces and its waiting and running badges.
    {0, 110, 481, 35, 0xFF30404Eu, L::Raised, 0},
    {0, 146, 481, 35, 0xFF40586Cu, L::Raised, 0},
    {0, 182, 481, 35, 0xFF202C38u, L::Sunken, 0},
    {12, 12, 11, 11, 0xFF8090A0u, L::Hollow, 0},
    {178, 488, 20, 20, 0xFFE0C040u, L::Label, 0, 0, I::Lock},
    {271, 436, 41, 52, 0xFF283440u, L::Dialog, 0, 27},
    {374, 471, 50, 17, 0xFF40A040u, L::Raised, 0, 0, I::None, "WAITING"},
    {425, 471, 50, 17, 0xFFC04040u, L::Raised, 0, 0, I::None, "PLAYING"},
    // The room lobby: its player area's and team columns' frames and the slots' backs (each made
    // before what it surrounds, so in front of it: outlines, open inside), the chat label's back
    // and rule, and the slot pictures: a player, the selection marker and a ready player.
    {12, 0, 11, 11, 0xFF8090A0u, L::Hollow, 17},
    {0, 12, 11, 11, 0xFF607080u, L::Hollow, 18},
    {337, 57, 79, 10, 0xFF3A64A0u, L::Flat, 19},
    {0, 51, 415, 5, 0xFF5A7090u, L::Flat, 20},
    {241, 218, 132, 36, 0xFF606C78u, L::Hollow, 21},
    {241, 255, 132, 36, 0xFF405870u, L::Raised, 22},
    {241, 292, 132, 36, 0xFFF0D040u, L::Hollow, 23},
    {241, 329, 132, 36, 0xFF3C8C50u, L::Raised, 24},
    // The room settings panel's title bar: its caption over the right piece, clear of the title
    // buttons at its right end; one cell for the left piece (253, 0, 10), the one-texel middle
    // (263, 0, 1) and the right piece (264, 0, 214), so the outline closes the bar at its ends.
    {266, 2, 156, 22, 0x00000000u, L::Label, 0, 0, I::None, "ROOM SETTINGS"},
    {253, 0, 225, 26, kTitleTint, L::Dialog, 0, 26},
};

constexpr CAtlasPicture kInterfaceAtlas = {512, kInterfaceCells, std::size(kInterfaceCells)};

// "tex37": the prize notice's panel, winner pictures (the local player's, another player's) and
// prize pictures of kinds 0 to 3.
constexpr CAtlasCell kPrizeCells[] = {
    {148, 205, 340, 107, 0xFFD8C890u, L::Flat, 1},
    {0, 0, 198, 96, 0xFF3C8CE0u, L::Raised, 0, 0, I::Star, "YOU WON"},
    {205, 0, 198, 96, 0xFF8C8C8Cu, L::Raised, 0, 0, I::Person, "WINNER"},
    {0, 97, 147, 107, 0xFFE0A030u, L::Raised, 0, 0, I::Headset, "HEADSET"},
    {148, 97, 147, 107, 0xFF40B060u, L::Raised, 0, 0, I::Camera, "CAMERA"},
    {296, 97, 147, 107, 0xFFB050C0u, L::Raised, 0, 0, I::Player, "PLAYER"},
    {0, 205, 147, 107, 0xFFD04040u, L::Raised, 0, 0, I::Crate, "PRIZE"},
};

// "UI/Temp/SmokeAni.dds": nine smoke frames in playing order, the puff spreading and thinning.
constexpr CAtlasCell kSmokeCells[] = {
    {0, 0, 170, 170, 0, L::Smoke, 1},     {170, 0, 170, 170, 0, L::Smoke, 2},
    {340, 0, 170, 170, 0, L::Smoke, 3},   {0, 170, 170, 170, 0, L::Smoke, 4},
    {170, 170, 170, 170, 0, L::Smoke, 5}, {340, 170, 170, 170, 0, L::Smoke, 6},
    {0, 340, 170, 170, 0, L::Smoke, 7},   {170, 340, 170, 170, 0, L::Smoke, 8},
    {340, 340, 170, 170, 0, L::Smoke, 9},
};

// "UI/Temp/Level.dds": the icon of level L at (22 (L mod 11), 22 (L div 11)), showing L, its tint
// stepping from bronze to gold every ten levels.
constexpr int kLevelIconCount = 100;
constexpr std::array<CAtlasCell, kLevelIconCount> MakeLevelCells() {
    std::array<CAtlasCell, kLevelIconCount> cells{};
    for (int n = 0; n < kLevelIconCount; ++n) {
        const auto nStep = static_cast<std::uint32_t>(n / 10);
        const std::uint32_t nTint =
            0xFF000000u | ((0x80u + nStep * 0x0Cu) << 16) | ((0x50u + nStep * 0x10u) << 8) | 0x30u;
        cells[static_cast<std::size_t>(n)] = {22 * (n % 11), 22 * (n / 11), 22, 22, nTint, L::Numbered, n};
    }
    return cells;
}
constexpr std::array<CAtlasCell, kLevelIconCount> kLevelCells = MakeLevelCells();

// "UI/Temp/Clan_1.dds": the badges of codes 5, 13, 15 and 75, and the guild-mark frame. A badge is
// drawn over the level icon, so it is a ring in its own colour that leaves the level's number seen.
constexpr CAtlasCell kClanBadgeCells[] = {
    {105, 53, 22, 22, 0xFFE05050u, L::Hollow, 5},  {105, 77, 22, 22, 0xFF50A0E0u, L::Hollow, 13},
    {129, 53, 22, 22, 0xFF60C060u, L::Hollow, 15}, {129, 77, 22, 22, 0xFFE0C040u, L::Hollow, 75},
    {157, 64, 20, 20, 0xFFF0E0A0u, L::Hollow, 0},
};

// "tex36": the skinned scroll bar of the item lists: its track, the thumb's frame and grip, and
// the up and down arrows (normal, hover, pressed downwards).
constexpr CAtlasCell kSkinScrollCells[] = {
    {274, 341, 16, 21, kWellTint, L::Well, 1},
    {273, 312, 16, 24, kNormal, L::Raised, 2},
    {294, 345, 8, 14, 0xFFC8D8CCu, L::Flat, 3},
    {239, 309, 16, 17, kNormal, L::ArrowUp, 4},
    {239, 327, 16, 17, kHover, L::ArrowUp, 5},
    {239, 345, 16, 17, kPressed, L::ArrowUp, 6},
    {256, 309, 16, 17, kNormal, L::ArrowDown, 7},
    {256, 327, 16, 17, kHover, L::ArrowDown, 8},
    {256, 345, 16, 17, kPressed, L::ArrowDown, 9},
    // The shop's four category buttons, normal and (below) chosen, each with the name of the
    // weapons it lists: every weapon; the rifles (marksman, flame, plain and scoped); the heavy
    // weapons (launchers and the rotary gun); the others (carbines, grenades, charges and tools).
    {1, 255, 83, 26, kNormal, L::Raised, 10, 0, I::None, "ALL"},
    {85, 255, 133, 26, kNormal, L::Raised, 11, 0, I::None, "RIFLES"},
    {1, 336, 102, 26, kNormal, L::Raised, 12, 0, I::None, "HEAVY"},
    {104, 336, 102, 26, kNormal, L::Raised, 13, 0, I::None, "OTHER"},
    {1, 309, 83, 26, kPressed, L::Sunken, 10, 0, I::None, "ALL"},
    {85, 309, 133, 26, kPressed, L::Sunken, 11, 0, I::None, "RIFLES"},
    {1, 390, 102, 26, kPressed, L::Sunken, 12, 0, I::None, "HEAVY"},
    {104, 390, 102, 26, kPressed, L::Sunken, 13, 0, I::None, "OTHER"},
};
constexpr CAtlasPicture kSkinScrollAtlas = {512, kSkinScrollCells, std::size(kSkinScrollCells)};

// "tex13": the round clock. The lobby's plates (the right one also as it looks when the time has
// run out), the big digits 0 to 9 at (195 + 15 k, 37) and the small ones at (195 + 13 k, 21), the
// in-game plate and the two notices of the ended round. The lobby draws its plates at y 5 of the
// screen, above the room list's and room lobby's title bars at y 59: a plate's rectangle is 66
// texels high, but only its top 52 hold the picture (the digits lie at 19 to 44) and the rest is
// clear, so the titles under it read. The left plate says what the clock counts, the right one
// marks its hours and minutes.
constexpr int kClockDigits = 10, kClockPlateHeight = 52;
constexpr std::array<CAtlasCell, 8 + 2 * kClockDigits> MakeClockCells() {
    std::array<CAtlasCell, 8 + 2 * kClockDigits> cells{};
    cells[0] = {47, 131 + 19, 12, 25, 0, L::Label, 0, 0, I::None, "H"};   // after the hours
    cells[1] = {134, 131 + 19, 12, 25, 0, L::Label, 0, 0, I::None, "M"};  // after the minutes
    cells[2] = {0, 63, 361, kClockPlateHeight, 0xFF304870u, L::Raised, 0, 0, I::None, "TIME LEFT"};
    cells[3] = {0, 131, 185, kClockPlateHeight, 0xFF304870u, L::Raised, 0};            // lobby plate, right
    cells[4] = {186, 131, 185, kClockPlateHeight, 0xFF703030u, L::Raised, 0};          // the same, time over
    cells[5] = {195, 0, 280, 19, 0xFF304870u, L::Raised, 0};                           // in-game plate
    cells[6] = {0, 337, 158, 62, 0xFFD04040u, L::Raised, 0, 0, I::None, "TIME OVER"};  // lobby notice
    cells[7] = {1, 401, 278, 17, 0xFFD04040u, L::Raised, 0, 0, I::None, "TIME OVER"};  // in-game notice
    for (int k = 0; k < kClockDigits; ++k) {
        cells[static_cast<std::size_t>(8 + k)] = {195 + 15 * k, 37, 15, 25,      0xFF202830u,
                                                  L::Label,     0,  0,  I::None, kDigitTexts[k]};
        cells[static_cast<std::size_t>(8 + kClockDigits + k)] = {
            195 + 13 * k, 21, 13, 15, 0xFF202830u, L::Label, 0, 0, I::None, kDigitTexts[k]};
    }
    return cells;
}
constexpr std::array<CAtlasCell, 8 + 2 * kClockDigits> kClockCells = MakeClockCells();

// "tex2": the level bar's nine-piece frame, its plate and the ornament under the level number;
// the room settings panel's arrows (previous and next: normal, hover, pressed), room number badge,
// label bar, value box, map picture frame and the frame of its two boxes. The arrows come first:
// their normal pictures lie inside the value box's rectangle. The boxes' frame is open inside: the
// boxes are made before the rows and so lie in front of them.
constexpr CAtlasCell kLevelBarCells[] = {
    {319, 347, 47, 45, 0xFF3C4650u, L::Dialog, 1, 0},
    {102, 453, 196, 35, 0xFF506478u, L::Raised, 0},
    {102, 491, 59, 5, 0xFFD0B060u, L::Flat, 3},
    {285, 315, 23, 25, kNormal, L::ArrowLeft, 4},
    {271, 347, 23, 25, kHover, L::ArrowLeft, 5},
    {271, 373, 23, 25, kPressed, L::ArrowLeft, 6},
    {408, 315, 23, 25, kNormal, L::ArrowRight, 7},
    {295, 347, 23, 25, kHover, L::ArrowRight, 8},
    {295, 373, 23, 25, kPressed, L::ArrowRight, 9},
    {337, 464, 29, 14, 0xFFB08030u, L::Flat, 10},
    {306, 479, 174, 20, 0xFF40608Au, L::Flat, 11},
    {271, 309, 174, 37, kWellTint, L::Well, 12},
    {271, 169, 174, 139, 0xFF8090A0u, L::Hollow, 13},
    {271, 0, 185, 169, 0xFF8090A0u, L::Hollow, 14},
    // The room lobby's team headers: the own team's, then the other team's normal and lit pictures
    // (first team 38 and 76, second team 114 and 152), the second team's own; the header bar's five
    // pieces and the few- and many-players pictures.
    {0, 0, 270, 37, 0xFF3C6CB0u, L::Raised, 0, 0, I::None, "TEAM A"},
    {0, 38, 270, 37, 0xFF2C4C80u, L::Raised, 0, 0, I::None, "TEAM A"},
    {0, 76, 270, 37, 0xFF4C7CC0u, L::Raised, 0, 0, I::None, "TEAM A"},
    {0, 114, 270, 37, 0xFF802C2Cu, L::Raised, 0, 0, I::None, "TEAM B"},
    {0, 152, 270, 37, 0xFFC04C4Cu, L::Raised, 0, 0, I::None, "TEAM B"},
    {0, 190, 270, 37, 0xFFB03C3Cu, L::Raised, 0, 0, I::None, "TEAM B"},
    {0, 230, 7, 37, 0xFF505A64u, L::Flat, 0},
    {7, 230, 1, 37, 0xFF505A64u, L::Flat, 0},
    {24, 230, 227, 37, 0xFF505A64u, L::Label, 0, 0, I::None, "VS"},
    {263, 230, 7, 37, 0xFF505A64u, L::Flat, 0},
    {1, 270, 124, 25, 0xFFC08030u, L::Raised, 0, 0, I::None, "MANY PLAYERS"},
    {128, 270, 124, 25, 0xFF30A0C0u, L::Raised, 0, 0, I::None, "FEW PLAYERS"},
};

// "tex7": the quick select's plate, the numbers of sets 0 to 4 (shown as the keys 1 to 5), their
// labels (sets 0 and 1 on the left, 2 to 4 on the right), the closed panel's hint, and the spawn
// map's spawn button in its three states (normal, hover, pressed) below the labels.
constexpr CAtlasCell kQuickSelectCells[] = {
    {0, 0, 299, 108, 0xFF3A4A3Au, L::Dialog, 0, 0},
    {300, 0, 33, 35, 0xFF60A060u, L::Numbered, 1},
    {334, 0, 33, 35, 0xFF60A060u, L::Numbered, 2},
    {368, 0, 33, 35, 0xFF60A060u, L::Numbered, 3},
    {402, 0, 33, 35, 0xFF60A060u, L::Numbered, 4},
    {436, 0, 33, 35, 0xFF60A060u, L::Numbered, 5},
    {0, 109, 255, 17, 0xFF708070u, L::Raised, 0, 0, I::None, "CLASS 1"},
    {0, 127, 255, 17, 0xFF708070u, L::Raised, 0, 0, I::None, "CLASS 2"},
    {256, 109, 255, 17, 0xFF708070u, L::Raised, 0, 0, I::None, "CLASS 3"},
    {256, 127, 255, 17, 0xFF708070u, L::Raised, 0, 0, I::None, "CLASS 4"},
    {256, 145, 255, 17, 0xFF708070u, L::Raised, 0, 0, I::None, "CLASS 5"},
    {0, 241, 373, 29, 0xFF405040u, L::Raised, 0, 0, I::None, "TILDE KEY - CHOOSE A CLASS"},
    {128, 154, 127, 28, 0xFF4C8C4Cu, L::Raised, 0, 0, I::None, "SPAWN"},
    {128, 183, 127, 28, 0xFF68B068u, L::Raised, 0, 0, I::None, "SPAWN"},
    {128, 212, 127, 28, 0xFF3C6C3Cu, L::Sunken, 0, 0, I::None, "SPAWN"},
};

// The icon atlases (512): the weapons' and the other items' cells of 242 x 102 (weapons a column of
// five before the next, the other items rows of two), the vehicles' of 121 x 51 (a column of ten
// before the next); each the drawing of its item on a steel plate.
// A weapon's plate leaves the foot of its cell clear: the equipment grid writes the weapon's
// name over the lower part of the icon it draws at half size in a slot row, so the name lies on the
// row, not on the plate's edge and drawing.
struct CIconLayout {
    EIconKind eKind;
    int nPerPage, nWidth, nHeight, nColumnRows, nRowColumns;  // one of the last two is 0
    int nPlateHeight;                                         // the plate's rows from the cell's top
};
constexpr CIconLayout kIconLayouts[] = {
    {EIconKind::Weapon, 10, 242, 102, 5, 0, kWeaponPlateHeight},
    {EIconKind::Vehicle, 40, 121, 51, 10, 0, 51},
    {EIconKind::Item, 10, 242, 102, 0, 2, 102},
};
constexpr std::uint32_t kIconPlate = 0xFF3A4652u;
// The pages a kind's atlases are made for: the demo's weapons, up to the repair tool at number 53,
// fill six.
constexpr int kIconPages = 6;

std::vector<CAtlasCell> MakeIconCells(const CIconLayout& layout, int nPage) {
    std::vector<CAtlasCell> cells;
    for (int n = 0; n < layout.nPerPage; ++n) {
        const int nColumn = layout.nColumnRows > 0 ? n / layout.nColumnRows : n % layout.nRowColumns;
        const int nRow = layout.nColumnRows > 0 ? n % layout.nColumnRows : n / layout.nRowColumns;
        cells.push_back({layout.nWidth * nColumn, layout.nHeight * nRow, layout.nWidth, layout.nPlateHeight,
                         kIconPlate, L::Raised, 0, 0, ItemIconOf(layout.eKind, nPage * layout.nPerPage + n)});
    }
    return cells;
}

// The kill list's small icons: 100 x 42 cells, five a row, the drawings of the weapons or the
// vehicles from index 0 in light ink on clear texels.
constexpr int kMiniIconCells = 5 * 12;
std::vector<CAtlasCell> MakeMiniIconCells(EIconKind kind) {
    std::vector<CAtlasCell> cells;
    for (int n = 0; n < kMiniIconCells; ++n)
        cells.push_back(
            {100 * (n % 5), 42 * (n / 5), 100, 42, 0x00000000u, L::Label, 0, 0, ItemIconOf(kind, n)});
    return cells;
}

constexpr CAtlasPicture kPanelAtlases[] = {
    {512, kPrizeCells, std::size(kPrizeCells)},
    {512, kSmokeCells, std::size(kSmokeCells)},
    {256, kLevelCells.data(), kLevelCells.size()},
    {256, kClanBadgeCells, std::size(kClanBadgeCells)},
    {512, kClockCells.data(), kClockCells.size()},
    {512, kLevelBarCells, std::size(kLevelBarCells)},
    {512, kQuickSelectCells, std::size(kQuickSelectCells)},
};

// The server list's atlases (texture ids "tex16", "tex34", "tex35", "tex38" and the file
// "UI/Temp/Window02.dds"). Where two of the screen's rectangles overlap, the one listed first shows.
constexpr CAtlasCell kServerHeaderCells[] = {
    {0, 0, 512, 88, 0xFF305070u, L::Raised, 0, 0, I::None, "KORVANE"},
    {0, 88, 183, 88, 0xFF507030u, L::Raised, 0, 0, I::None, "ONLINE"},
    {0, 177, 193, 279, 0xFF8040A0u, L::Raised, 0, 0, I::None, "CHANNEL 3"},
    {194, 177, 193, 279, 0xFF9050B0u, L::Raised, 0, 0, I::None, "CHANNEL 3"},
};
// The room list's tabs follow the channel pictures: in "tex34" the channel tabs' normal looks
// (pressed ones lie inside the first channel picture), the toggle faces (normal, disabled, hover
// downwards) and the chat scope tabs (normal, hover); in "tex35" the channel tabs' hover and
// disabled looks. The first tab's pressed look is the first channel picture's board, its caption
// white on the board's blue and sized to it; the other two tabs' pressed looks are the night
// under the board with a golden star: a picked tab of those is that piece of the picture among
// the plain ones, and the room list's title names its channel.
// A board's caption, kept clear of its white rim, in its middle.
constexpr CAtlasCell BoardCaption(const CSignBoard& b, const char* szCaption) {
    const int nHeight = std::min(b.nHeight - 8, 52);
    return {b.x + 10,
            b.y + (b.nHeight - nHeight) / 2,
            b.nWidth - 20,
            nHeight,
            0x00000000u,
            L::Label,
            0,
            0,
            I::None,
            szCaption};
}
// The lit (hover and picked) pictures are light: their captions are written in dark ink, so they
// read at more than 4.5 : 1 as the plain pictures' white ones do on their darker grounds.
constexpr std::uint32_t kLitInk = 0xFF101820u;
constexpr CAtlasCell kServerChannelCells[] = {
    BoardCaption(kChannelBoards[0], "CHANNEL 1"),
    // Beside the signpost the first channel's number, large, so the picture reads as its channel's.
    {186, 20, 92, 210, 0x00000000u, L::Label, 0, 0, I::None, "1"},
    {0, 0, 287, 279, 0xFF2060A0u, L::ChannelBoard, 0},
    {288, 0, 193, 279, 0xFF1A7A48u, L::Raised, 0, 0, I::None, "CHANNEL 2"},
    {0, 312, 171, 99, 0xFF305070u, L::Raised, 0, 0, I::None, "CHANNEL 1"},
    {0, 412, 171, 66, 0xFF305070u, L::Raised, 0, 0, I::None, "CHANNEL 2"},
    {172, 312, 171, 66, 0xFF305070u, L::Raised, 0, 0, I::None, "CHANNEL 3"},
    // The toggle's faces: the lobby's chat, then the whispers.
    {172, 429, 93, 24, 0xFF506070u, L::Raised, 0, 0, I::None, "LOBBY"},
    {172, 454, 93, 24, 0xFF404850u, L::Flat, 0, 0, I::None, "LOBBY"},
    {172, 479, 93, 24, 0xFF6A7E90u, L::Raised, 0, 0, I::None, "LOBBY"},
    {266, 429, 93, 24, 0xFF705060u, L::Raised, 0, 0, I::None, "WHISPERS"},
    {266, 454, 93, 24, 0xFF504048u, L::Flat, 0, 0, I::None, "WHISPERS"},
    {266, 479, 93, 24, 0xFF906A7Eu, L::Raised, 0, 0, I::None, "WHISPERS"},
    // The chat scope tabs: everyone's chat, then the guild's.
    {257, 379, 84, 24, 0xFF507050u, L::Raised, 0, 0, I::None, "ALL"},
    {257, 404, 84, 24, 0xFF6A906Au, L::Raised, 0, 0, I::None, "ALL"},
    {172, 379, 84, 24, 0xFF705050u, L::Raised, 0, 0, I::None, "GUILD"},
    {172, 404, 84, 24, 0xFF906A6Au, L::Raised, 0, 0, I::None, "GUILD"},
};
constexpr CAtlasCell kServerChannelLitCells[] = {
    {0, 0, 287, 279, 0xFF4090E0u, L::Raised, 0, 0, I::None, "CHANNEL 1", kLitInk},
    {288, 0, 193, 279, 0xFF40E090u, L::Raised, 0, 0, I::None, "CHANNEL 2", kLitInk},
    {0, 279, 193, 177, 0xFFC080E0u, L::Raised, 0, 0, I::None, "CHANNEL 3", kLitInk},
    {171, 279, 171, 99, 0xFF404040u, L::Flat, 1},
    {171, 379, 171, 66, 0xFF404040u, L::Flat, 2},
    {171, 446, 171, 66, 0xFF404040u, L::Flat, 3},
    {0, 456, 171, 56, 0xFF60A0E0u, L::Raised, 0, 0, I::None, "CHANNEL 3", kLitInk},
};
// Beside the server list's picture, the picture of the in-game slide notice (its top left 168 x
// 170): the notice sign over its word.
constexpr CAtlasCell kServerPictureCells[] = {
    {170, 3, 341, 460, 0xFF606880u, L::Raised, 0, 0, I::None, "KORVANE"},
    {0, 0, 168, 170, 0xFF5070A0u, L::Raised, 0, 0, I::Notice, "NOTICE"},
};
constexpr std::array<CAtlasCell, 13> MakeServerEntryCells() {
    std::array<CAtlasCell, 13> cells{};
    for (int n = 0; n < 10; ++n)
        cells[static_cast<std::size_t>(n)] = {38 * n, 0, 37, 35, 0xFFC0A040u, L::Numbered, n + 1};
    cells[10] = {0, 36, 341, 46, 0xFF384858u, L::Raised, 0};
    cells[11] = {0, 83, 341, 46, 0xFF506878u, L::Raised, 0};
    cells[12] = {0, 130, 341, 46, 0xFF283848u, L::Sunken, 0};
    return cells;
}
constexpr std::array<CAtlasCell, 13> kServerEntryCells = MakeServerEntryCells();

// The lobby's "tex4": the user list's row and icon kinds, the room master's frame (drawn over a
// slot button, so hollow) and the invitation box's icon.
constexpr CAtlasCell kRoomIconCells[] = {
    {0, 0, 229, 54, 0xFF3A5068u, L::Raised, 0},
    {193, 128, 21, 21, 0xFF40A0C0u, L::Raised, 0, 0, I::Person},
    {215, 128, 21, 21, 0xFFC0A040u, L::Raised, 0, 0, I::Star},
    {380, 129, 132, 36, 0xFFE0C040u, L::Hollow, 0},
    {382, 172, 64, 64, 0xFF60B050u, L::Raised, 0, 0, I::Envelope, "INVITE"},
};
// "tex3": the tool buttons of the room list, the user list and the room lobby, 59 x 48, normal,
// hover and pressed (downwards, or rightwards for the start button), each with the icon of what it
// does (the two without an action the emblem of their list); the hold button's disabled picture; the
// button bar and its separator.
constexpr std::uint32_t kToolTints[3] = {0xFF3C5A78u, 0xFF5A7896u, 0xFF283C50u};
constexpr CAtlasCell MakeToolButton(int x, int y, int nState, EAtlasIcon eIcon) {
    return {x, y, 59, 48, kToolTints[nState], nState == 2 ? L::Sunken : L::Raised, 0, 0, eIcon};
}
constexpr int kToolColumns = 15, kRoomButtonCellCount = 3 * kToolColumns + 3;
constexpr std::array<CAtlasCell, kRoomButtonCellCount> MakeRoomButtonCells() {
    struct CColumn {
        int x, y;
        EAtlasIcon eIcon;
        bool bAcross;  // the states lie side by side
    };
    constexpr CColumn kColumns[kToolColumns] = {
        // The room list: previous page, create, quick join, 303 (no action: the game's flag, as
        // the plate between the room buttons), all rooms, waiting rooms, message, next page.
        {420, 0, I::PagePrevious, false},
        {0, 0, I::Plus, false},
        {60, 0, I::FastForward, false},
        {120, 0, I::Flag, false},
        {180, 0, I::List, false},
        {300, 288, I::Hourglass, false},
        {240, 0, I::Envelope, false},
        {420, 144, I::PageNext, false},
        // The user list's 401 (no action), between its page buttons: the players the list pages.
        {360, 0, I::Person, false},
        // The room lobby: ready, hold, kick, leave, invite, start.
        {0, 144, I::Tick, false},
        {120, 144, I::Lock, false},
        {180, 144, I::PersonCross, false},
        {240, 144, I::Door, false},
        {0, 288, I::PersonPlus, false},
        {0, 432, I::Play, true}};
    std::array<CAtlasCell, kRoomButtonCellCount> cells{};
    std::size_t n = 0;
    for (const CColumn& c : kColumns)
        for (int nState = 0; nState < 3; ++nState)
            cells[n++] = MakeToolButton(c.bAcross ? c.x + 60 * nState : c.x,
                                        c.bAcross ? c.y : c.y + 48 * nState, nState, c.eIcon);
    cells[n++] = {300, 0, 59, 48, 0xFF505050u, L::Flat, 0, 0, I::Lock};
    // The bar: a raised strip the buttons stand on; its one-texel middle column stretches across.
    cells[n++] = {180, 433, 53, 53, 0xFF34404Cu, L::Raised, 0};
    cells[n++] = {234, 433, 2, 53, 0xFF8090A0u, L::Flat, 0};
    return cells;
}
constexpr std::array<CAtlasCell, kRoomButtonCellCount> kRoomButtonCells = MakeRoomButtonCells();
// "tex5": the top buttons' disabled pictures (the room list's, the room lobby's and the user
// list's), the room panel's picture frame, and the item list's pieces: its two tab pairs (the
// search tab chosen at v 327, the gallery tab at v 289: the chosen tab raised, the other flat),
// the ornament beside them, the list's plain and selected row and the answer button's normal,
// hover and pressed pictures.
constexpr std::uint32_t kToolOff = 0xFF505050u;
constexpr CAtlasCell kRoomDisabledCells[] = {
    {360, 96, 59, 48, kToolOff, L::Flat, 0, 0, I::PagePrevious},
    {240, 0, 59, 48, kToolOff, L::Flat, 0, 0, I::Plus},
    {360, 48, 59, 48, kToolOff, L::Flat, 0, 0, I::FastForward},
    {300, 96, 59, 48, kToolOff, L::Flat, 0, 0, I::Flag},
    {0, 0, 59, 48, kToolOff, L::Flat, 0, 0, I::List},
    {120, 96, 59, 48, kToolOff, L::Flat, 0, 0, I::Hourglass},
    {60, 0, 59, 48, kToolOff, L::Flat, 0, 0, I::Envelope},
    {420, 96, 59, 48, kToolOff, L::Flat, 0, 0, I::PageNext},
    {240, 48, 59, 48, kToolOff, L::Flat, 0, 0, I::Tick},
    {360, 0, 59, 48, kToolOff, L::Flat, 0, 0, I::Play},
    {300, 0, 59, 48, kToolOff, L::Flat, 0, 0, I::PersonPlus},
    {0, 48, 59, 48, kToolOff, L::Flat, 0, 0, I::PersonCross},
    {60, 48, 59, 48, kToolOff, L::Flat, 0, 0, I::Door},
    {180, 0, 59, 48, kToolOff, L::Flat, 0, 0, I::Person},
    {241, 156, 148, 120, 0xFF9098A0u, L::Hollow, 0},
    {0, 327, 125, 37, 0xFF40608Au, L::Raised, 0},
    {125, 327, 124, 37, 0xFF303A44u, L::Flat, 0},
    {0, 289, 125, 37, 0xFF303A44u, L::Flat, 0},
    {125, 289, 124, 37, 0xFF40608Au, L::Raised, 0},
    {249, 317, 76, 9, 0xFFD0B060u, L::Flat, 0},
    {0, 365, 275, 35, 0xFF2A323Au, L::Sunken, 0},
    {0, 401, 275, 35, 0xFF4A6A8Cu, L::Raised, 0},
    {276, 365, 82, 19, kNormal, L::Raised, 0},
    {276, 385, 82, 19, kHover, L::Raised, 0},
    {276, 405, 82, 19, kPressed, L::Sunken, 0},
};
// "tex39" and "tex40": the map pictures. A map's picture number P lies in cell (P mod 16) +
// (P div 16) of the grid; "tex39" holds the cells of the seven pictured maps, each a view of the
// map from above with its name, "tex40" a full grid of fifteen views of maps 15 to 29, whose names
// the game does not list.
constexpr CAtlasCell MakeMapCell(int nCell, int nMap, const char* szName) {
    return {147 * (nCell % 3), 102 * (nCell / 3), 146, 101, 0, L::MapView, nMap, 0, I::None, szName};
}
constexpr CAtlasCell kRoomMapCells[] = {
    MakeMapCell(0, 0, "MONTANA"), MakeMapCell(3, 1, "HAVANA"),  MakeMapCell(4, 2, "OHARA"),
    MakeMapCell(5, 3, "RAVELLO"), MakeMapCell(12, 4, "MARIEN"), MakeMapCell(14, 5, "VELRUF"),
    MakeMapCell(10, 6, nullptr),
};
constexpr std::array<CAtlasCell, 15> MakeMoreMapCells() {
    std::array<CAtlasCell, 15> cells{};
    for (int n = 0; n < 15; ++n) cells[static_cast<std::size_t>(n)] = MakeMapCell(n, 15 + n, nullptr);
    return cells;
}
constexpr std::array<CAtlasCell, 15> kRoomMoreMapCells = MakeMoreMapCells();
// "tex10": the room lobby's hold badge beside the hold button (the word, shown to the room master
// with the button); the shop's title, tab strip, tab
// buttons with their captions (Ridoz chosen in the row at y 0, Cash in the row at y 49), body, list
// header, item cells (normal, hover, selected downwards), information panel frame, picture and
// rating background.
// The body and the list header are frames transparent inside: the controls made after them lie
// under them.
constexpr CAtlasCell RatingLabel(int nBarTop, const char* szName) {
    return {237 + 3, 340 + nBarTop - 4, 70, 14, kInfoCard, L::Label, 0, 0, I::None, szName, 0xFF2A2A2Au};
}
constexpr CAtlasCell kRoomHoldCells[] = {
    {429, 79, 37, 13, 0xFF9A6A10u, L::Raised, 0, 0, I::None, "HOLD"},
    {337, 0, 127, 22, 0xFF304838u, L::Numbered, 10, 0, I::None, "SHOP"},
    {222, 0, 99, 48, kWellTint, L::Flat, 11},
    {321, 0, 15, 48, kWellTint, L::Flat, 12},
    {0, 0, 114, 48, kPressed, L::Sunken, 13, 0, I::None, "RIDOZ"},
    {114, 0, 108, 48, kNormal, L::Raised, 14, 0, I::None, "CASH"},
    {0, 49, 114, 48, kNormal, L::Raised, 13, 0, I::None, "RIDOZ"},
    {114, 49, 108, 48, kPressed, L::Sunken, 14, 0, I::None, "CASH"},
    {0, 95, 332, 34, 0xFF8090A0u, L::Hollow, 15},
    {0, 129, 287, 41, 0xFF8090A0u, L::Hollow, 16},
    {0, 192, 236, 82, kNormal, L::Raised, 20},
    {0, 275, 236, 82, kHover, L::Raised, 21},
    {0, 358, 236, 82, kPressed, L::Sunken, 22},
    // The information panel's frame: a dark band over the top 25 texels, where the screens write
    // the item's name in white and its state in green, over a light card, where they write the
    // periods, the description and the ratings in black and the balance in crimson. The card's
    // outline starts on the row above the right edge's piece, so no dark line runs down that edge.
    {0, 441, 63, 25, kWellTint, L::Well, 23},
    {0, 466, 63, 38, kInfoCard, L::Flat, 23},
    {288, 131, 184, 207, kInfoCard, L::Flat, 24},
    // The rating background: left of each of the four bars (drawn 76 texels in, 10, 32, 54 and 77
    // down) the rating's name, dark on the card.
    RatingLabel(10, "POWER"),
    RatingLabel(32, "ACCURACY"),
    RatingLabel(54, "RANGE"),
    RatingLabel(77, "RATE"),
    {237, 340, 249, 90, kInfoCard, L::Flat, 25},
};
// "tex15": the equipment grid's frame. The branch strips (one per current branch: the five
// classes' buttons with the current one pressed), the body line and foot, the slot rows (normal,
// selected, closed with a lock), the nine-slice pieces of the outer border and of the panel, the
// slot numbers 1 to 8, the two arrows, the title, the tag over the last slot and the three tabs,
// plain and lit (the first opens the inventory).
// The names of the five classes (the equipment branches) where the pictures name them.
constexpr const char* kClassNames[5] = {"CLASS 1", "CLASS 2", "CLASS 3", "CLASS 4", "CLASS 5"};
constexpr int kClassStrips = 5;
// Each button's caption keeps a margin of 12 texels each side, so the side by side buttons' names
// stand apart.
constexpr std::array<CAtlasCell, 2 * kClassStrips * kClassStrips> MakeClassStripCells() {
    std::array<CAtlasCell, 2 * kClassStrips * kClassStrips> cells{};
    std::size_t n = 0;
    for (int nCurrent = 0; nCurrent < kClassStrips; ++nCurrent)
        for (int k = 0; k < kClassStrips; ++k) {
            const bool bPressed = k == nCurrent;
            const int x = 2 + 89 * k, y = 225 - 56 * nCurrent + 2;
            cells[n++] = {x + 12, y, 87 - 24, 51, 0x00000000u, L::Label, 0, 0, I::None, kClassNames[k]};
            cells[n++] = {x, y, 87, 51, bPressed ? kPressed : kNormal, bPressed ? L::Sunken : L::Raised, 0};
        }
    return cells;
}
constexpr auto kClassStripCells = MakeClassStripCells();
constexpr CAtlasCell kEquipFrameCells[] = {
    {0, 1, 449, 55, 0xFF4A5A6Au, L::Flat, 0},
    {0, 57, 449, 55, 0xFF4A5A6Au, L::Flat, 0},
    {0, 113, 449, 55, 0xFF4A5A6Au, L::Flat, 0},
    {0, 169, 449, 55, 0xFF4A5A6Au, L::Flat, 0},
    {0, 225, 449, 55, 0xFF4A5A6Au, L::Flat, 0},
    {0, 280, 449, 1, 0xFF2A3440u, L::Flat, 0},
    {0, 281, 449, 27, 0xFF3A4656u, L::Flat, 0},
    {0, 308, 192, 62, 0xFF607080u, L::Raised, 0},
    {0, 370, 192, 62, 0xFF80A0C0u, L::Raised, 0},
    {0, 432, 192, 62, 0xFF404448u, L::Sunken, 0, 0, I::Lock},
    {457, 0, 47, 47, 0xFF506070u, L::Flat, 0},
    {457, 48, 47, 47, 0xFF506070u, L::Flat, 0},
    {457, 96, 47, 47, 0xFF506070u, L::Flat, 0},
    {457, 144, 47, 47, 0xFF506070u, L::Flat, 0},
    {457, 192, 47, 47, 0xFF708090u, L::Flat, 0},
    {457, 240, 47, 47, 0xFF708090u, L::Flat, 0},
    {457, 288, 47, 47, 0xFF708090u, L::Flat, 0},
    {457, 336, 47, 47, 0xFF708090u, L::Flat, 0},
    {502, 0, 1, 47, 0xFF506070u, L::Flat, 0},
    {502, 48, 1, 47, 0xFF506070u, L::Flat, 0},
    {502, 192, 1, 47, 0xFF708090u, L::Flat, 0},
    {502, 240, 1, 47, 0xFF708090u, L::Flat, 0},
    {504, 47, 1, 1, 0xFF202830u, L::Flat, 0},
    {457, 384, 24, 15, 0xFFC0C080u, L::Numbered, 1},
    {457, 399, 24, 15, 0xFFC0C080u, L::Numbered, 2},
    {457, 414, 24, 15, 0xFFC0C080u, L::Numbered, 3},
    {457, 429, 24, 15, 0xFFC0C080u, L::Numbered, 4},
    {457, 444, 24, 15, 0xFFC0C080u, L::Numbered, 5},
    {457, 459, 24, 15, 0xFFC0C080u, L::Numbered, 6},
    {457, 474, 24, 15, 0xFFC0C080u, L::Numbered, 7},
    {457, 489, 24, 15, 0xFFC0C080u, L::Numbered, 8},
    {482, 384, 9, 17, 0xFFE0E0E0u, L::ArrowRight, 0},
    {482, 401, 9, 17, 0xFF909090u, L::ArrowRight, 0},
    {192, 490, 132, 22, 0xFF3A64A0u, L::Label, 0, 0, I::None, "EQUIPMENT"},
    {346, 492, 53, 16, 0xFFA08060u, L::Raised, 0, 0, I::None, "EXTRA"},
    {192, 386, 132, 26, 0xFF506070u, L::Raised, 0, 0, I::None, "SOLDIER"},
    {192, 412, 132, 26, 0xFF506070u, L::Raised, 0, 0, I::None, "INVENTORY"},
    {192, 438, 132, 26, 0xFF506070u, L::Raised, 0, 0, I::None, "EQUIP"},
    {324, 386, 132, 26, 0xFF8098B0u, L::Raised, 0, 0, I::None, "SOLDIER"},
    {324, 412, 132, 26, 0xFF8098B0u, L::Raised, 0, 0, I::None, "INVENTORY"},
    {324, 438, 132, 26, 0xFF8098B0u, L::Raised, 0, 0, I::None, "EQUIP"},
};
// The strips' buttons first: they lie inside the strips.
template <std::size_t N, std::size_t M>
constexpr std::array<CAtlasCell, N + M> JoinCells(const std::array<CAtlasCell, N>& first,
                                                  const CAtlasCell (&second)[M]) {
    std::array<CAtlasCell, N + M> cells{};
    for (std::size_t i = 0; i < N; ++i) cells[i] = first[i];
    for (std::size_t i = 0; i < M; ++i) cells[N + i] = second[i];
    return cells;
}
constexpr auto kEquipFrameAtlasCells = JoinCells(kClassStripCells, kEquipFrameCells);
// "tex14": the equipment grid's list panel: top cap, body line, bottom cap, title, the thumb and
// the two pieces of its track; then the shop's pieces: its period bullets (normal, chosen,
// disabled), its list frame, its rating bar strip and its buy button's three looks (a gold dark
// enough for the light caption to read on it); then the inventory's: its title, its two tabs with
// either one current (the current one lit and open into the page below it: their last row is the
// page's own colour, which the page body stretches), the filler right of the tabs, the page's
// foot and the header above the item slots.
constexpr std::uint32_t kInventoryPage = 0xFF2C3634u;
constexpr CAtlasCell kEquipListCells[] = {
    {212, 1, 132, 22, 0xFF3A64A0u, L::Raised, 0, 0, I::None, "INVENTORY"},
    {0, 183, 114, 47, kHover, L::Raised, 0, 0, I::None, "WEAPONS"},
    {114, 183, 108, 47, kPressed, L::Sunken, 0, 0, I::None, "ITEMS"},
    {0, 230, 479, 1, kInventoryPage, L::Flat, 0},
    {0, 232, 115, 47, kPressed, L::Sunken, 0, 0, I::None, "WEAPONS"},
    {115, 232, 107, 47, kHover, L::Raised, 0, 0, I::None, "ITEMS"},
    {0, 279, 222, 1, kInventoryPage, L::Flat, 0},
    {222, 232, 257, 47, 0xFF242C2Au, L::Flat, 0},
    {222, 279, 257, 1, 0xFF4A5650u, L::Flat, 0},
    {0, 281, 479, 31, kInventoryPage, L::Sunken, 0},
    {0, 313, 425, 41, 0xFF405060u, L::Raised, 0, 0, I::None, "OWNED ITEMS"},
    {0, 0, 198, 26, 0xFF405060u, L::Raised, 0},
    {0, 26, 198, 1, 0xFF304050u, L::Flat, 0},
    {0, 29, 198, 28, 0xFF405060u, L::Raised, 0},
    {136, 58, 57, 16, 0xFF8090A0u, L::Raised, 0, 0, I::None, "ITEMS"},
    {199, 1, 6, 1, 0xFFC0C0C0u, L::Flat, 0},
    {205, 0, 6, 58, 0xFF202830u, L::Well, 0},
    {351, 36, 10, 10, 0xFF808080u, L::Raised, 0},
    {362, 36, 10, 10, 0xFFF0D040u, L::Raised, 0},
    {373, 36, 10, 10, 0xFF404040u, L::Sunken, 0},
    // The list frame's left and right strips; between them the list area is clear, so the
    // information panel made after the frame (and so behind it) shows through.
    {0, 355, 7, 15, 0xFF30404Fu, L::Flat, 0},
    {420, 355, 5, 14, 0xFF30404Fu, L::Flat, 0},
    {0, 369, 425, 4, 0xFF202830u, L::Flat, 0},
    {176, 399, 191, 6, 0xFFE0A030u, L::Flat, 0},
    {176, 406, 127, 28, 0xFF8C6C24u, L::Raised, 0, 0, I::None, "BUY"},
    {176, 435, 127, 28, 0xFFA8883Au, L::Raised, 0, 0, I::None, "BUY"},
    {176, 464, 127, 28, 0xFF6A5018u, L::Sunken, 0, 0, I::None, "BUY"},
};
// "tex11": the rows of the equipment grid's list (row 0's background, a row, a hovered row, the
// equipped marker's frame and its tag, the information box), the inventory's branch panel (a well
// with its heading above the five rows), the class pictures the inventory lays on it at the left
// of each row for the classes that may carry the weapon, the marks it lays at the right (the class
// may not carry it, the weapon is equipped in it), its slot pictures (normal, hovered, selected),
// and the shop's close button (normal, hover, pressed downwards).
constexpr CAtlasCell ClassPicture(int b) {
    return {122, 20 + 38 * b, 51, 37, 0xFF3C6488u, L::Raised, 0, 0, I::None, kClassNames[b]};
}
constexpr CAtlasCell kEquipRowCells[] = {
    {4, 3, 113, 14, 0xFF404C58u, L::Label, 0, 0, I::None, "CLASSES"},
    ClassPicture(0),
    ClassPicture(1),
    ClassPicture(2),
    ClassPicture(3),
    ClassPicture(4),
    {174, 20, 46, 37, 0xFF505050u, L::Flat, 0, 0, I::Cross},
    {174, 58, 46, 37, 0xFFB08A30u, L::Raised, 0, 0, I::Star},
    {0, 210, 136, 106, 0xFF506478u, L::Raised, 0},
    {359, 0, 136, 106, 0xFF3C4A58u, L::Raised, 0},
    {359, 107, 136, 106, 0xFF5A7088u, L::Raised, 0},
    {359, 214, 136, 106, 0xFFD0B040u, L::Hollow, 0},
    {174, 96, 44, 17, 0xFFD0B040u, L::Label, 0, 0, I::None, "EQUIPPED"},
    {222, 309, 136, 106, 0xFF384048u, L::Sunken, 0},
    {0, 0, 121, 209, 0xFF404C58u, L::Well, 0},
    {222, 0, 136, 102, 0xFF3C4A58u, L::Raised, 0},
    {222, 103, 136, 102, 0xFF5A7088u, L::Raised, 0},
    {222, 206, 136, 102, 0xFF80A0C0u, L::Raised, 0},
    {0, 424, 96, 16, kNormal, L::Raised, 0, 0, I::None, "CLOSE"},
    {0, 441, 96, 16, kHover, L::Raised, 0, 0, I::None, "CLOSE"},
    {0, 458, 96, 16, kPressed, L::Sunken, 0, 0, I::None, "CLOSE"},
};

// "tex6": the ready banner's won and lost pictures and the team roster's side marks, header and row;
// the result list's and the score board's column header (its column heads over the columns the
// rows fill: place, name, kills, deaths, the third count, score and level), plain row and highlight
// row (light, as the screens tint it grey with the blink), the place digits 0 to 9 (white on
// clear: the screens tint them), the result list's and the score board's titles, the result's two
// close buttons (normal, hover, pressed downwards) and its bottom frame, and the bar both screens
// draw over their titles.
constexpr std::uint32_t kHeadTint = 0xFF506070u;
constexpr std::uint32_t kClear = 0x00000000u;
constexpr CAtlasCell Head(int x, int nWidth, const char* szCaption) {
    return {x, 2, nWidth, 13, kClear, L::Label, 0, 0, I::None, szCaption};
}
constexpr CAtlasCell PlaceDigit(int d) {
    return {374 + 10 * d, 389, 10, 13, kClear, L::Label, 0, 0, I::None, kDigitTexts[d]};
}
constexpr CAtlasCell kReadyPanelCells[] = {
    Head(2, 26, "NO"),
    Head(56, 150, "NAME"),
    Head(210, 26, "K"),
    Head(238, 27, "D"),
    Head(268, 50, "EXTRA"),
    Head(320, 65, "SCORE"),
    Head(395, 51, "LEVEL"),
    {0, 127, 126, 40, 0xFF3A64A0u, L::Raised, 0, 0, I::None, "RESULT"},
    {0, 170, 345, 67, 0xFF40A040u, L::Raised, 0, 0, I::None, "VICTORY"},
    {0, 280, 345, 67, 0xFFA04040u, L::Raised, 0, 0, I::None, "DEFEAT"},
    {0, 347, 345, 60, 0xFF3A64A0u, L::Raised, 0, 0, I::None, "SCORE BOARD"},
    // The side marks: the one at (167, 412) stands over the list of the side that attacks (side 0),
    // the one at (0, 412) over the side that defends; both windows draw the image over team B's list
    // when the local player's team plays the side of its own number, so the words name the role,
    // not the team. The score board's bar crosses the marks' rows 22 to 36: the word is centred below them.
    {0, 412 + 24, 166, 61, 0x00000000u, L::Label, 0, 0, I::None, "DEFENCE"},
    {167, 412 + 24, 166, 61, 0x00000000u, L::Label, 0, 0, I::None, "ATTACK"},
    {0, 412, 166, 85, 0xFF48705Cu, L::Raised, 0},
    {167, 412, 166, 85, 0xFFA86A30u, L::Raised, 0},
    {0, 80, 241, 17, 0xFF506070u, L::Raised, 0},
    {0, 100, 241, 27, 0xFF384858u, L::Sunken, 0},
    {0, 0, 448, 17, kHeadTint, L::Raised, 0},
    {0, 20, 448, 27, 0xFF2E3A46u, L::Sunken, 0},
    {0, 50, 448, 27, 0xFFD8E0E8u, L::Raised, 0},
    {0, 497, 512, 15, 0xFF8090A0u, L::Flat, 0},
    PlaceDigit(0),
    PlaceDigit(1),
    PlaceDigit(2),
    PlaceDigit(3),
    PlaceDigit(4),
    PlaceDigit(5),
    PlaceDigit(6),
    PlaceDigit(7),
    PlaceDigit(8),
    PlaceDigit(9),
    {346, 295, 166, 28, kNormal, L::Raised, 0, 0, I::None, "CLOSE"},
    {346, 323, 166, 28, kHover, L::Raised, 0, 0, I::None, "CLOSE"},
    {346, 351, 166, 28, kPressed, L::Sunken, 0, 0, I::None, "CLOSE"},
    {346, 409, 166, 28, kNormal, L::Raised, 0, 0, I::None, "CLOSE"},
    {346, 437, 166, 28, kHover, L::Raised, 0, 0, I::None, "CLOSE"},
    {346, 465, 166, 28, kPressed, L::Sunken, 0, 0, I::None, "CLOSE"},
    {243, 80, 47, 47, 0xC0202830u, L::Flat, 0},
};
// "tex18": the big digits 0 to 9 (47 x 75), the round label, and the
// heads-up display's second atlas: round markers, panels, bars, the clocks' digits and labels.
constexpr std::array<CAtlasCell, 48> MakeHudSecondCells() {
    std::array<CAtlasCell, 48> cells{};
    std::size_t i = 0;
    // The big digits in gold and the objective clock's digits and colon in white, on clear texels.
    for (int d = 0; d < 10; ++d)
        cells[i++] = {47 * d, 154, 47, 75, kClear, L::Label, 0, 0, I::None, kDigitTexts[d], 0xFFF0C840u};
    for (int d = 0; d < 10; ++d)
        cells[i++] = {15 * d, 293, 15, 15, kClear, L::Label, 0, 0, I::None, kDigitTexts[d]};
    cells[i++] = {150, 293, 15, 15, kClear, L::Label, 0, 0, I::None, ":"};
    cells[i++] = {0, 51, 303, 51, 0xFF405070u, L::Raised, 0, 0, I::None, "ROUND"};
    // The round markers: a round still open an empty frame, a round won a gold plate with a star.
    cells[i++] = {221, 274, 13, 14, 0xFFA0A0A0u, L::Hollow, 0};
    cells[i++] = {234, 274, 13, 14, 0xFFE0C040u, L::Raised, 0, 0, I::Star, nullptr, 0xFF604810u};
    cells[i++] = {0, 457, 315, 52, 0xFF404040u, L::Raised, 0};
    cells[i++] = {407, 16, 105, 17, 0xFF607040u, L::Raised, 0, 0, I::None, "MISSION"};
    cells[i++] = {0, 345, 155, 35, 0xFF303848u, L::Sunken, 0};
    cells[i++] = {156, 345, 155, 35, 0xFF483830u, L::Sunken, 0};
    cells[i++] = {0, 309, 155, 35, 0xFF8090A0u, L::Hollow, 0};
    cells[i++] = {156, 309, 155, 35, 0xFFA09080u, L::Hollow, 0};
    cells[i++] = {0, 403, 315, 52, 0xFF385068u, L::Raised, 0};
    // The score panel's labels: side B's count and the own kills on its first line, side A's count
    // under its label on the second. The second objective bar covers the right part of side A's
    // label, so that label is the side's letter in the part left to it.
    cells[i++] = {0, 383, 67, 18, 0xFFA05040u, L::Raised, 0, 0, I::None, "SIDE B"};
    cells[i++] = {67, 383, 67, 18, 0xFF506A80u, L::Raised, 0, 0, I::None, "KILLS"};
    cells[i++] = {135, 370, 21, 13, 0xFF4060A0u, L::Raised, 0, 0, I::None, "A"};
    cells[i++] = {245, 384, 31, 17, 0xFF4060A0u, L::Raised, 0, 0, I::None, "PTS"};
    cells[i++] = {318, 340, 156, 35, 0xFF202830u, L::Sunken, 0};
    // The last-minute clock's digits (the display's style 4), between its background and its
    // separator; the main atlas holds the weapon bar's frame at the same place.
    for (int d = 0; d < 10; ++d)
        cells[i++] = {318 + 19 * d,   376,        17, 25, kClear, L::Label, 0, 0, I::None,
                      kDigitTexts[d], 0xFF60E0A0u};
    cells[i++] = {318, 411, 17, 25, 0xFF60A0D0u, L::Flat, 0};
    // The kill list's mark of a hit to the head.
    cells[i++] = {318, 457, 23, 37, 0x00000000u, L::Label, 0, 0, I::Crosshair, nullptr, 0xFFFF5040u};
    return cells;
}
constexpr std::array<CAtlasCell, 48> kHudSecondCells = MakeHudSecondCells();
// "UI/Temp/Window04.dds": the notice's title (a notice sign: the file serves both interface
// languages) and the 11 x 11 skin of its border.
constexpr CAtlasCell kNoticePanelCells[] = {
    {113, 206, 89, 17, 0xFF5070A0u, L::Raised, 0, 0, I::Notice},
    {203, 212, 11, 11, 0xFF8090A0u, L::Raised, 0},
};
// "UI/Temp/Window06.dds": the roster reads it as a 256-texel grid of level icons, five a row (so
// 44 texels of the file a cell), each numbered with its level; the round result reads the premium
// icon at (319, 464) of the 512-texel file.
constexpr std::array<CAtlasCell, 56> MakeRosterIconCells() {
    std::array<CAtlasCell, 56> cells{};
    for (int n = 0; n < 55; ++n)
        cells[static_cast<std::size_t>(n)] = {44 * (n % 5), 44 * (n / 5), 44, 44,
                                              0xFF4080C0u,  L::Numbered,  n};
    cells[55] = {319, 464, 26, 15, 0xFFE0C040u, L::Numbered, 1};
    return cells;
}
constexpr std::array<CAtlasCell, 56> kRosterIconCells = MakeRosterIconCells();

// "tex12": the heads-up display's main atlas as its status panels cut it: the panels, the four
// digit styles it draws from (each digit in its style's colour; the last-minute clock's are the
// second atlas's), the gauge segments, the stances, the seat markers and
// seat weapon pictures, the branch and mode labels, the indicators and the weapon bar's frame and
// slot numbers.
constexpr std::array<CAtlasCell, 80> MakeHudMainCells() {
    std::array<CAtlasCell, 80> cells{};
    std::size_t i = 0;
    struct CStyle {
        int u, v, w, h, pitch;
        std::uint32_t tint;
    };
    constexpr CStyle kStyles[] = {{226, 234, 8, 12, 10, 0xFFE0E0E0u},
                                  {226, 212, 14, 18, 16, 0xFFE0E0A0u},
                                  {226, 185, 18, 23, 20, 0xFFA0E0E0u},
                                  {226, 151, 23, 30, 25, 0xFFE0C060u}};
    // Each style's digits in its own colour on clear texels, as large as the cell holds them.
    for (const CStyle& style : kStyles)
        for (int d = 0; d < 10; ++d)
            cells[i++] = {style.u + style.pitch * d,
                          style.v,
                          style.w,
                          style.h,
                          0x00000000u,
                          L::Label,
                          0,
                          0,
                          I::None,
                          kDigitTexts[d],
                          style.tint};
    // The separator between the loaded and the spare rounds.
    cells[i++] = {476, 151, 23, 30, 0x00000000u, L::Label, 0, 0, I::None, "/", 0xFFE0C060u};
    cells[i++] = {226, 345, 15, 8, 0xFF40E040u, L::Raised, 0};
    cells[i++] = {243, 345, 17, 8, 0xFF40C0E0u, L::Raised, 0};
    constexpr EAtlasIcon kStances[3] = {I::Standing, I::Crouching, I::Prone};
    constexpr const char* kStanceNames[3] = {"STAND", "CROUCH", "PRONE"};
    for (int s = 0; s < 3; ++s)
        cells[i++] = {245 + 64 * s, 250, 62, 69, 0xFF708090u, L::Raised, 0, 0, kStances[s], kStanceNames[s]};
    for (int n = 0; n < 5; ++n)
        cells[i++] = {226, 250 + 19 * n, 17, 17, 0xFFC0C040u, L::Raised, 0, 0, I::None, kDigitTexts[n + 1]};
    cells[i++] = {464, 251, 22, 22, 0xFFE08040u, L::Raised, 0, 0, I::Bullet};
    cells[i++] = {464, 273, 22, 22, 0xFFE04080u, L::Raised, 0, 0, I::Rocket};
    for (int b = 0; b < 5; ++b)
        cells[i++] = {263 + 82 * (b % 3), 321 + 19 * (b / 3), 80, 17, 0xFF5080B0u, L::Raised, 0, 0, I::None,
                      kClassNames[b]};
    cells[i++] = {263, 359, 105, 17, 0xFF607040u, L::Raised, 0, 0, I::None, "BATTLE"};
    cells[i++] = {1, 317, 219, 103, 0xFF304050u, L::Raised, 0};
    cells[i++] = {1, 151, 219, 165, 0xFF304050u, L::Raised, 0};
    cells[i++] = {1, 422, 219, 72, 0xFF304050u, L::Raised, 0};
    cells[i++] = {1, 1, 315, 52, 0xFF304878u, L::Raised, 0};
    cells[i++] = {1, 55, 315, 52, 0xFF783048u, L::Raised, 0};
    // The medic box, control point and ammunition box indicators: their captions over the plates
    // clear of where the display writes the progress (the medic and ammunition box's below it,
    // the control point's above), the plates under them.
    cells[i++] = {1, 109 + 25, 110, 14, 0, L::Label, 0, 0, I::None, "MEDIC BOX"};
    cells[i++] = {113, 109 + 2, 110, 15, 0, L::Label, 0, 0, I::None, "CAPTURE"};
    cells[i++] = {225, 109 + 25, 110, 14, 0, L::Label, 0, 0, I::None, "AMMO BOX"};
    cells[i++] = {1, 109, 110, 40, 0xFF40A060u, L::Raised, 0};
    cells[i++] = {113, 109, 110, 40, 0xFFA0A040u, L::Raised, 0};
    cells[i++] = {225, 109, 110, 40, 0xFF4060A0u, L::Raised, 0};
    cells[i++] = {326, 234, 11, 12, 0x00000000u, L::Label, 0, 0, I::None, "%", 0xFFE0E0E0u};
    for (int n = 0; n < 8; ++n) cells[i++] = {437, 185 + 17 * n, 24, 15, 0xFFC0C0C0u, L::Numbered, n + 1};
    cells[i++] = {222, 378, 268, 121, 0xFF506070u, L::Hollow, 0};
    return cells;
}
constexpr std::array<CAtlasCell, 80> kHudMainCells = MakeHudMainCells();

// "tex31": the score board's header and rows and the capture picture with its bar.
constexpr CAtlasCell kHudThirdCells[] = {
    {0, 0, 448, 17, 0xFF506080u, L::Numbered, 1},   {0, 20, 448, 27, 0xFF404850u, L::Numbered, 2},
    {0, 50, 448, 27, 0xFF807040u, L::Numbered, 3},  {453, 35, 1, 12, 0xFF40E060u, L::Flat, 0},
    {0, 253, 212, 95, 0xFF6040A0u, L::Numbered, 4}, {0, 391, 216, 38, 0xFF506070u, L::Hollow, 0},
};
// "InGame/lockon.dds" as the display reads it (128 x 64): a warning sign over the lock's reticle,
// both in signal colours on clear texels. The file is the same for both interface languages, so it
// holds no text: the display writes the warning's line under it.
constexpr CAtlasCell kLockOnWarningCells[] = {
    {0, 0, 128, 30, 0x00000000u, L::Label, 0, 0, I::Warning, nullptr, 0xFFFFD020u},
    {0, 30, 128, 34, 0x00000000u, L::Label, 0, 0, I::Crosshair, nullptr, 0xFFFF3020u},
};

constexpr CAtlasPicture kScreenAtlases[] = {
    {512, kServerHeaderCells, std::size(kServerHeaderCells)},
    {512, kServerChannelCells, std::size(kServerChannelCells)},
    {512, kServerChannelLitCells, std::size(kServerChannelLitCells)},
    {512, kServerPictureCells, std::size(kServerPictureCells)},
    {512, kServerEntryCells.data(), kServerEntryCells.size()},
    {512, kRoomIconCells, std::size(kRoomIconCells)},
    {512, kRoomButtonCells.data(), kRoomButtonCells.size()},
    {512, kRoomDisabledCells, std::size(kRoomDisabledCells)},
    {512, kRoomMapCells, std::size(kRoomMapCells)},
    {512, kRoomMoreMapCells.data(), kRoomMoreMapCells.size()},
    {512, kRoomHoldCells, std::size(kRoomHoldCells)},
    {512, kEquipFrameAtlasCells.data(), kEquipFrameAtlasCells.size()},
    {512, kEquipListCells, std::size(kEquipListCells)},
    {512, kReadyPanelCells, std::size(kReadyPanelCells)},
    {512, kHudSecondCells.data(), kHudSecondCells.size()},
    {512, kNoticePanelCells, std::size(kNoticePanelCells)},
    {512, kRosterIconCells.data(), kRosterIconCells.size()},
    {512, kHudMainCells.data(), kHudMainCells.size()},
    {512, kEquipRowCells, std::size(kEquipRowCells)},
    {512, kHudThirdCells, std::size(kHudThirdCells)},
    {512, nullptr, 0},  // the small weapon icons: made from the item table (MiniIconPicture)
    {512, nullptr, 0},  // the small vehicle icons
    {128, kLockOnWarningCells, std::size(kLockOnWarningCells)},
};

// The display's whole pictures, each its drawing on clear texels: the voice mark, the six vehicle
// icons, the radar's flags of side A (red), side B (blue) and of a neutral point, the soldier
// arrow, the spawn map's selection brackets and spawn flag, the event point and ring. The radar
// and the map tint them, so all but the side flags are white.
struct CHudIconLook {
    EAtlasIcon eIcon;
    std::uint32_t nInk;
};
constexpr CHudIconLook kHudIconLooks[kHudIconPictures] = {
    {I::Headset, 0xFFFFFFFFu},    {I::Jeep, 0xFFFFFFFFu},      {I::Tank, 0xFFFFFFFFu},
    {I::Helicopter, 0xFFFFFFFFu}, {I::Aeroplane, 0xFFFFFFFFu}, {I::Boat, 0xFFFFFFFFu},
    {I::Motorcycle, 0xFFFFFFFFu}, {I::Flag, 0xFFE03020u},      {I::Flag, 0xFF2050E0u},
    {I::Flag, 0xFFB0B0B0u},       {I::ArrowUp, 0xFFFFFFFFu},   {I::Brackets, 0xFFFFE040u},
    {I::Flag, 0xFF40E060u},       {I::Diamond, 0xFFFFFFFFu},   {I::Ring, 0xFFFFFFFFu},
};
constexpr std::array<CAtlasCell, kHudIconPictures> MakeHudIconCells() {
    std::array<CAtlasCell, kHudIconPictures> cells{};
    for (int n = 0; n < kHudIconPictures; ++n) {
        const CHudIconLook& look = kHudIconLooks[n];
        cells[static_cast<std::size_t>(n)] = {0, 0, 64,         64,      0x00000000u, L::Label,
                                              0, 0, look.eIcon, nullptr, look.nInk};
    }
    return cells;
}
constexpr std::array<CAtlasCell, kHudIconPictures> kHudIconCells = MakeHudIconCells();
constexpr std::array<CAtlasPicture, kHudIconPictures> MakeHudIconPictures() {
    std::array<CAtlasPicture, kHudIconPictures> pictures{};
    for (std::size_t n = 0; n < pictures.size(); ++n) pictures[n] = {64, &kHudIconCells[n], 1};
    return pictures;
}
constexpr std::array<CAtlasPicture, kHudIconPictures> kHudIconAtlases = MakeHudIconPictures();

}  // namespace

bool AtlasPictureHasKoreanCaptions(const CAtlasPicture& picture) {
    for (std::size_t i = 0; i < picture.nCells; ++i)
        if (picture.pCells[i].eLook != EAtlasLook::MapView && picture.pCells[i].szCaption != nullptr &&
            KoreanCaptionOf(picture.pCells[i].szCaption) != nullptr)
            return true;
    return false;
}

std::uint32_t AtlasPictureTexel(const CAtlasPicture& picture, unsigned nSide, unsigned x, unsigned y,
                                bool bKorean) {
    if (nSide == 0 || picture.nSide == 0) return kAtlasClear;
    const int u = static_cast<int>(x * picture.nSide / nSide);
    const int v = static_cast<int>(y * picture.nSide / nSide);
    for (std::size_t i = 0; i < picture.nCells; ++i) {
        const CAtlasCell& c = picture.pCells[i];
        if (u < c.x || v < c.y || u >= c.x + c.nWidth || v >= c.y + c.nHeight) continue;
        const std::uint32_t nTexel = CellTexel(c, u - c.x, v - c.y, bKorean);
        // A clear label is an overlay: between its marks the cells under it show.
        if (c.eLook == EAtlasLook::Label && (c.nTint >> 24) == 0 && (nTexel >> 24) == 0) continue;
        return nTexel;
    }
    return kAtlasClear;
}

const CAtlasPicture& SkinAtlasPicture(ESkinAtlas atlas) {
    return kSkinAtlases[static_cast<int>(atlas)];
}

const CAtlasPicture& InterfaceAtlasPicture() {
    return kInterfaceAtlas;
}

const CAtlasPicture& SkinScrollAtlasPicture() {
    return kSkinScrollAtlas;
}

const CAtlasPicture& PanelAtlasPicture(EPanelAtlas atlas) {
    return kPanelAtlases[static_cast<int>(atlas)];
}

const CAtlasPicture& ScreenAtlasPicture(EScreenAtlas atlas) {
    if (atlas == EScreenAtlas::MiniWeapons || atlas == EScreenAtlas::MiniEquipment) {
        static const std::vector<CAtlasCell> s_weapons = MakeMiniIconCells(EIconKind::Weapon);
        static const std::vector<CAtlasCell> s_vehicles = MakeMiniIconCells(EIconKind::Vehicle);
        static const CAtlasPicture s_pictures[2] = {{512, s_weapons.data(), s_weapons.size()},
                                                    {512, s_vehicles.data(), s_vehicles.size()}};
        return s_pictures[atlas == EScreenAtlas::MiniWeapons ? 0 : 1];
    }
    return kScreenAtlases[static_cast<int>(atlas)];
}

const CAtlasPicture& HudIconPicture(int nIndex) {
    return kHudIconAtlases[static_cast<std::size_t>(nIndex < 0 || nIndex >= kHudIconPictures ? 0 : nIndex)];
}

const CAtlasPicture& IconAtlasPicture(EIconAtlas atlas, int nPage) {
    // Made once, every kind's pages; a page past them is the last one's plates.
    static const std::vector<std::vector<CAtlasCell>> s_cells = [] {
        std::vector<std::vector<CAtlasCell>> cells;
        for (const CIconLayout& layout : kIconLayouts)
            for (int p = 0; p < kIconPages; ++p) cells.push_back(MakeIconCells(layout, p));
        return cells;
    }();
    static const std::vector<CAtlasPicture> s_pictures = [] {
        std::vector<CAtlasPicture> pictures;
        for (const std::vector<CAtlasCell>& page : s_cells)
            pictures.push_back({512, page.data(), page.size()});
        return pictures;
    }();
    const int nKind = static_cast<int>(atlas);
    return s_pictures[static_cast<std::size_t>(nKind * kIconPages + std::clamp(nPage, 0, kIconPages - 1))];
}

}  // namespace kvcontent
