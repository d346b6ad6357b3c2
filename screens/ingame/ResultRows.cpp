/*
 * Paints the parts of a player's row, turning layout coordinates into screen pixels with the
 * scales sx and sy. AdvanceBlink supplies the weight from which HighlightColour and
 * DrawRowBackground derive the text colour and the background tint of a highlighted row. The
 * background is cut from whichever atlas the caller has bound, so that binding must come first.
 */
#include "screens/ingame/ResultRows.h"

#include "engine/math/Rectangle.h"
#include "game/services/GUI.h"
#include "game/services/GUISkin.h"
#include "screens/ingame/GameResultWnd.h"
#include "screens/ingame/HudCells.h"

namespace ingame {

namespace {

constexpr CCell kPlainRow = {0, 20, kResultRowWidth, kResultRowHeight};
constexpr CCell kHighlightRow = {0, 50, kResultRowWidth, kResultRowHeight};
constexpr float kBlinkPeriod = 0.5f;
constexpr unsigned kRowTextFormat = 612;

}  // namespace

float AdvanceBlink(float* pTimer, float fFrameTime) {
    *pTimer += fFrameTime;
    // A timer of 0.48 and a frame of 0.03 give 0.51, which wraps to 0.01 and returns 0.02.
    // Subtracting the period keeps the remainder, so the blink does not drift.
    if (*pTimer > kBlinkPeriod) *pTimer -= kBlinkPeriod;
    // A long frame could leave the timer past its period; the weight stays within 0..1.
    if (*pTimer > kBlinkPeriod || *pTimer < 0.0f) *pTimer = 0.0f;
    return *pTimer * 2.0f;
}

CRowColour HighlightColour(float fWeight) {
    // A weight of 0.5 gives (199, 231, 118).
    const float b = fWeight;
    return {static_cast<int>(217.0f * (1.0f - b) + 181.0f * b),
            static_cast<int>(217.0f * (1.0f - b) + 245.0f * b),
            static_cast<int>(217.0f * (1.0f - b) + 19.0f * b)};
}

int OpaqueArgb(const CRowColour& c) {
    // The masks keep an oversized channel from spilling into its neighbour. (181, 245, 19) becomes
    // 0xFFB5F513.
    return static_cast<int>(0xFF000000u | (static_cast<unsigned>(c.r & 0xFF) << 16) |
                            (static_cast<unsigned>(c.g & 0xFF) << 8) | static_cast<unsigned>(c.b & 0xFF));
}

void DrawRowBackground(float fLeft, float y, float sx, float sy, bool bHighlight, float fWeight) {
    if (!bHighlight) {
        (void)DrawCell(kPlainRow, fLeft, y, sx, sy);
        return;
    }
    const int nGrey = static_cast<int>(fWeight * 255.0f) & 0xFF;
    (void)DrawCell(kHighlightRow, fLeft, y, sx, sy, OpaqueArgb({nGrey, nGrey, nGrey}));
}

void DrawPlace(CRenderer* pDevice, int nPlace, float fLeft, float y, float sx, float sy,
               const CRowColour& colour) {
    // A two-digit place takes more room, so it starts 4 units further left.
    const float x = fLeft + (nPlace >= 10 ? 3.0f : 7.0f);
    CGameResultWnd::DrawSmallNumber(pDevice, nPlace, x, y + 7.0f, sx, sy, 0, OpaqueArgb(colour));
}

void DrawLayoutText(const char* szText, float x, float y, int nWidth, int nHeight, float sx, float sy,
                    const CRowColour& colour, unsigned nFormat) {
    // Each edge is scaled and truncated by itself, so rectangles that touch in the layout also
    // touch on the screen.
    CRectangle rc(static_cast<int>(x * sx), static_cast<int>(y * sy), static_cast<int>((x + nWidth) * sx),
                  static_cast<int>((y + nHeight) * sy));
    GUI::DrawText(&rc, szText, g_GUISkin.GetBoldFont(), colour.r, colour.g, colour.b, nFormat, 0, 0, 0);
}

void DrawRowText(const char* szText, float x, float y, int nWidth, float sx, float sy,
                 const CRowColour& colour) {
    DrawLayoutText(szText, x, y, nWidth, kResultRowHeight, sx, sy, colour, kRowTextFormat);
}

}  // namespace ingame
