#pragma once
// What the round result and the score board draw alike in a player's row: the background with the
// blinking highlight, the place number in small digits and the row's texts. Layout coordinates of
// the 1024 x 768 screen, times the scales. Main thread, between GUI::BeginText and GUI::EndText.

class CRenderer;

namespace ingame {

inline constexpr int kResultRowHeight = 27;
inline constexpr int kResultRowWidth = 448;

struct CRowColour {
    int r = 217, g = 217, b = 217;
};

// The layout's blink timer advanced by the frame time, a sawtooth of period 0.5 s; returns the
// highlight weight 0..1 (twice the timer).
float AdvanceBlink(float* pTimer, float fFrameTime);
// The text colour of a highlighted row at the weight: grey 217 blended towards (181, 245, 19).
[[nodiscard]] CRowColour HighlightColour(float fWeight);
// The row background from the bound "tex6" (or "tex31") atlas at (nLeft, y): the plain cell, or
// the highlight cell tinted grey by the weight.
void DrawRowBackground(float nLeft, float y, float sx, float sy, bool bHighlight, float fWeight);
// The place number (mode 0) at (nLeft + 7, y + 7), or nLeft + 3 from place 10 on, in the colour.
void DrawPlace(CRenderer* pDevice, int nPlace, float fLeft, float y, float sx, float sy,
               const CRowColour& colour);
// A row text in the layout rectangle (x, y) nWidth x 27, format 612 with a black shadow.
void DrawRowText(const char* szText, float x, float y, int nWidth, float sx, float sy,
                 const CRowColour& colour);
// The same with a given format and height (the earnings lines).
void DrawLayoutText(const char* szText, float x, float y, int nWidth, int nHeight, float sx, float sy,
                    const CRowColour& colour, unsigned nFormat);
// ARGB of the colour, opaque.
[[nodiscard]] int OpaqueArgb(const CRowColour& colour);

}  // namespace ingame
