// The heads-up display's digits and gauge segments, from the main atlas.
#include "screens/ingame/HudCells.h"
#include "screens/ingame/HudWnd.h"

namespace {

// u and v are the top-left texel of the digit 0; the digits 1 to 9 follow to its right. bHundreds
// allows three digits instead of two.
struct CDigitStyle {
    int nWidth, nHeight, u, v;
    bool bHundreds;
};
constexpr CDigitStyle kStyles[] = {
    {8, 12, 226, 234, true},  {14, 18, 226, 212, true}, {18, 23, 226, 185, true},
    {23, 30, 226, 151, true}, {17, 25, 318, 376, true}, {23, 30, 226, 151, false},
};
constexpr int kStyleCount = static_cast<int>(sizeof kStyles / sizeof kStyles[0]);
constexpr int kDigitGap = 2;  // between digit cells in the atlas

constexpr ingame::CCell kSegment = {226, 345, 15, 8};
constexpr ingame::CCell kLastSegment = {243, 345, 17, 8};
constexpr float kSegmentPitch = 10.0f;

}  // namespace

// Here x and y are back buffer pixels, already scaled by the caller; sx and sy only size the
// digits.
void CHudWnd::DrawDigits(int nValue, float x, float y, float sx, float sy, int nStyle, int nPadding, int nArgb) {
    if (nStyle < 0 || nStyle >= kStyleCount || nValue < 0) return;
    const CDigitStyle& style = kStyles[nStyle];
    // Without this limit 1000 would give a first digit of 10, a cell past the 9.
    if (nValue > (style.bHundreds ? 999 : 99)) return;
    const int digits[3] = {nValue / 100, nValue / 10 % 10, nValue % 10};
    const float fWidth = static_cast<float>(style.nWidth) * sx, fHeight = static_cast<float>(style.nHeight) * sy;
    bool bLeading = true;
    for (int i = style.bHundreds ? 0 : 1; i < 3; ++i) {
        const int d = digits[i];
        // The last digit never counts as leading, so 0 still shows. For 7 in a three-digit style,
        // padding 0 draws "7" at x, padding 1 draws "007", and other values leave two digit widths
        // empty before the 7.
        bLeading = bLeading && d == 0 && i < 2;
        if (bLeading && nPadding == 0) continue;
        if (!bLeading || nPadding == 1) {
            // The digit 3 of style 0 starts at u = 226 + (8 + 2) * 3 = 256.
            const ingame::CCell cell = {style.u + (style.nWidth + kDigitGap) * d, style.v, style.nWidth, style.nHeight};
            (void)ingame::DrawCellSized(cell, x, y, fWidth, fHeight, 1.0f, 1.0f, nArgb);
        }
        x += fWidth;
    }
}

// Unlike DrawDigits this takes x and y in layout pixels, because DrawCell scales them.
void CHudWnd::DrawSegmentGauge(float x, float y, float sx, float sy, int nCount, int nTotal) {
    if (nTotal <= 0) return;
    const int nDrawn = nCount < 0 ? 0 : (nCount > nTotal ? nTotal : nCount);
    for (int i = 0; i < nDrawn; ++i) {
        // With a total of 10 the tenth segment starts at x + 126 and takes the wider last cell,
        // which therefore shows only on a full gauge.
        const float fX = x + 36.0f + kSegmentPitch * static_cast<float>(i);
        (void)ingame::DrawCell(i == nTotal - 1 ? kLastSegment : kSegment, fX, y + 3.0f, sx, sy);
    }
}
