// The heads-up display's supply and capture indicators and the weapon-slot bar.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/renderer/Renderer.h"
#include "engine/services/GameGlobals.h"
#include "screens/ingame/HudCells.h"
#include "screens/ingame/HudIndicators.h"
#include "screens/ingame/HudPanelState.h"
#include "screens/ingame/HudWnd.h"
#include "screens/shop/ItemDrawing.h"
#include "ui/toolkit/IconTextures.h"

namespace {

using ingame::CCell;

constexpr CCell kMedicPicture = {1, 109, 110, 40};
constexpr CCell kCapturePicture = {113, 109, 110, 40};
constexpr CCell kAmmoPicture = {225, 109, 110, 40};
constexpr CCell kPercentSign = {326, 234, 11, 12};
constexpr float kBlinkRate = 3.0f;

constexpr CCell kBarFrame = {222, 378, 268, 121};
// The slot numbers lie below each other, 17 texels apart: 15 of height and a gap of 2.
constexpr int kSlotNumberU = 437, kSlotNumberV = 185, kSlotNumberPitch = 17;
constexpr int kSlotNumberWidth = 24, kSlotNumberHeight = 15;
constexpr float kOpenRate = 7.5f;
constexpr float kBarFadeSeconds = 2.0f;

// The picture, blinking while the cool-down runs, and while the soldier stays the progress in
// percent at (x + fDigitsX, y + fDigitsY) with the sign 14 pixels right.
void DrawIndicator(CRenderer* pDevice, const CCell& picture, float x, float y, float sx, float sy,
                   const CHudAtlases& atlases, const CHudIndicator& indicator, float fDigitsX, float fDigitsY) {
    if (pDevice == nullptr || atlases.pMain == nullptr) return;
    // The indicator shows while the soldier stays or the cool-down is left; a cool-down that is
    // not a number counts as none.
    if (!indicator.bOn && !(indicator.fCoolDown > 0.0f)) return;
    ingame::BindAtlas(pDevice, atlases.pMain);
    float fAlpha = 1.0f;
    if (!indicator.bOn) {
        // The fraction makes three blinks per unit of cool-down. At 0.5 the product is 1.5 and the
        // alpha 0.5; as the cool-down falls, the picture fades out and then jumps back to nearly
        // full.
        const float f = kBlinkRate * indicator.fCoolDown;
        fAlpha = f - std::floor(f);
    }
    (void)ingame::DrawCell(picture, x, y, sx, sy, ingame::WhiteWithAlpha(fAlpha));
    // A needed time of zero would divide by zero, so then the picture stays without a number.
    if (!indicator.bOn || !(indicator.fNeeded > 0.0f)) return;
    const float fPercent = indicator.fElapsed / indicator.fNeeded * 100.0f;
    // From 100 percent on only the picture is left, so the number has at most two digits; 99.9
    // shows as 99.
    if (!(fPercent < 100.0f)) return;
    // DrawDigits draws nothing for a negative value, so a negative progress is raised to 0 to keep
    // a number beside the sign.
    const int p = static_cast<int>(std::max(fPercent, 0.0f));
    // The position is scaled here because DrawDigits takes back buffer pixels, while DrawCell
    // below scales its own.
    CHudWnd::DrawDigits(p, (x + fDigitsX) * sx, (y + fDigitsY) * sy, sx, sy, 0, 0, ingame::kOpaqueWhite);
    (void)ingame::DrawCell(kPercentSign, x + fDigitsX + 14.0f, y + fDigitsY, sx, sy);
}

}  // namespace

void CHudWnd::DrawMedicBoxIndicator(CRenderer* pDevice, float x, float y, float sx, float sy,
                                    const CHudAtlases& atlases, const CHudIndicator& indicator) {
    DrawIndicator(pDevice, kMedicPicture, x, y, sx, sy, atlases, indicator, 27.0f, 10.0f);
}

void CHudWnd::DrawCaptureIndicator(CRenderer* pDevice, float x, float y, float sx, float sy,
                                   const CHudAtlases& atlases, const CHudIndicator& indicator,
                                   const CHudRoundView& round) {
    if (round.nChannelType == 1 && round.nRoomKind == 0) return;
    // The capture has no cool-down: only standing at the point shows it.
    CHudIndicator shown = indicator;
    // The copy keeps the caller's indicator unchanged; with the cool-down at zero DrawIndicator
    // returns at once unless bOn is set.
    shown.fCoolDown = 0.0f;
    DrawIndicator(pDevice, kCapturePicture, x, y, sx, sy, atlases, shown, 31.0f, 19.0f);
}

void CHudWnd::DrawAmmoBoxIndicator(CRenderer* pDevice, float x, float y, float sx, float sy,
                                   const CHudAtlases& atlases, const CHudIndicator& indicator) {
    DrawIndicator(pDevice, kAmmoPicture, x, y, sx, sy, atlases, indicator, 65.0f, 10.0f);
}

// Drawing also advances the opening of the slots in pBar by one frame, so call this once per
// frame. The bar's time is only read here and must be counted down elsewhere.
void CHudWnd::DrawWeaponBar(CRenderer* pDevice, float x, float y, float sx, float sy, const CHudAtlases& atlases,
                            CHudWeaponBar* pBar) {
    if (pDevice == nullptr || pBar == nullptr || atlases.pMain == nullptr) return;
    CHudWeaponBar& bar = *pBar;
    // While the bar is hidden the slots keep their opening as it was, and the movement goes on
    // from there when it shows again.
    if (!bar.bVisible || !(bar.fTime > 0.0f) || bar.nSelection < 0) return;
    // The bar is opaque until less than 2 is left of its time, then fades evenly: 0.5 left gives
    // an alpha of 0.25.
    const float fAlpha = bar.fTime >= kBarFadeSeconds ? 1.0f : bar.fTime / kBarFadeSeconds;
    const int nArgb = ingame::WhiteWithAlpha(fAlpha);
    // A frame time of 0.02 gives a step of 0.15, so a closed slot is fully open after seven
    // frames, the last one cut to 1.
    const float fStep = kOpenRate * g_fFrameTime;
    for (int i = 0; i < ingame::kBarSlots; ++i)
        bar.fOpen[i] = i == bar.nSelection ? std::min(1.0f, bar.fOpen[i] + fStep) : std::max(0.0f, bar.fOpen[i] - fStep);

    constexpr float kHalfPi = std::numbers::pi_v<float> / 2.0f;
    float s = 0.0f;
    // s is the layout height taken by the slots drawn so far. An unused slot adds nothing to it,
    // so the next used one moves up and leaves no gap.
    for (int i = 0; i < ingame::kBarSlots; ++i) {
        if (!bar.bSlotUsed[i]) continue;
        const float o = bar.fOpen[i];
        // The chosen slot opens slowly at first, the others close slowly at first.
        const float e = i == bar.nSelection ? 1.0f - std::cos(o * kHalfPi) : std::sin(o * kHalfPi);
        // k is the slot's scale, from 0.35 closed to 1 open, so the frame is between 42.35 and 121
        // layout pixels high.
        const float k = 0.35f + 0.65f * e;
        // The number shrinks less than the frame, to half its size at most, which keeps it
        // readable on a closed slot.
        const float kNumber = (e + 1.0f) / 2.0f;
        // This keeps the right edge at x + 134 for every scale, so slots grow to the left: the
        // left edge is x - 134 when open and x + 40.2 when closed.
        const float fLeft = x - 268.0f * (k - 0.5f);
        // The main atlas is bound again for each slot because the icon of the slot before may have
        // left its own page bound.
        ingame::BindAtlas(pDevice, atlases.pMain);
        (void)ingame::DrawCellSized(kBarFrame, fLeft, y + s, 268.0f * k, 121.0f * k, sx, sy, nArgb);
        (void)ingame::DrawCellSized({kSlotNumberU, kSlotNumberV + kSlotNumberPitch * i, kSlotNumberWidth,
                                     kSlotNumberHeight},
                                    fLeft + 6.0f * k, y + s + 6.0f * k, kSlotNumberWidth * kNumber,
                                    kSlotNumberHeight * kNumber, sx, sy, nArgb);
        // The icon cell is the shop's; its page comes from the atlases handed in.
        const int id = bar.nIconId[i];
        // The sign is tested before dividing, since integer division rounds toward zero and could
        // turn a small negative id into page 0.
        const int nPage = id >= 0 ? id / UI::kWeaponsPerAtlas : -1;
        // An id beyond the pages or a page without a texture skips only the icon; the frame and
        // the number stay.
        if (nPage >= 0 && nPage < ingame::kIconPages && atlases.pWeaponIcons[nPage] != nullptr) {
            const ItemDrawing::CIconCell cell = ItemDrawing::WeaponIconCell(id);
            ingame::BindAtlas(pDevice, atlases.pWeaponIcons[nPage]);
            (void)ingame::DrawCellSized({cell.u, cell.v, ItemDrawing::kIconWidth, ItemDrawing::kIconHeight},
                                        x + 14.0f * k - 268.0f * (k - 0.5f), y + s + 10.0f * k,
                                        static_cast<float>(ItemDrawing::kIconWidth) * k,
                                        static_cast<float>(ItemDrawing::kIconHeight) * k, sx, sy, nArgb);
        }
        // The next slot starts 2 layout pixels below this one at its current scale, so the slots
        // below slide as this one opens or closes.
        s += 121.0f * k + 2.0f;
    }
}
