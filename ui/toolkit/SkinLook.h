#pragma once
// What the toolkit's controls share: the mouse position of a mouse message, where a thumb's drag
// began, a skin element given to a frame window, and the text of a control.
#include <kv/base/Win32Types.h>

#include <cstdint>

#include "game/services/GUI.h"
#include "game/services/GUISkin.h"
#include "ui/toolkit/GUIFrameWindow.h"

namespace toolkit {

// The low and the high word of a mouse message's lParam, both unsigned.
inline int MouseX(LPARAM lParam) {
    return static_cast<int>(static_cast<std::uint64_t>(lParam) & 0xFFFFu);
}
inline int MouseY(LPARAM lParam) {
    return static_cast<int>((static_cast<std::uint64_t>(lParam) >> 16) & 0xFFFFu);
}

// Where the drag of a thumb began: the mouse position and two of the thumb's parent-relative
// edges at the press (the slider keeps its left and right, the skinned bar its left and top). Each
// control kind keeps one for all its controls: one thumb is dragged at a time.
struct CThumbDrag {
    int nMouseX = 0;
    int nMouseY = 0;
    int nEdgeA = 0;
    int nEdgeB = 0;
};

// A part's rectangle on the screen as it lies now: its parent-relative rectangle moved by the
// owner's window rectangle (the part's own window rectangle follows only at the next drawing).
inline CRectangle PartOnScreen(const CRectangle& rcOwner, const CRectangle& rcPart) {
    return CRectangle(rcOwner.left + rcPart.left, rcOwner.top + rcPart.top, rcOwner.left + rcPart.right,
                      rcOwner.top + rcPart.bottom);
}

// True when (x, y) lies in rc, right and bottom edges included.
inline bool IsInRect(const CRectangle& rc, int x, int y) {
    return rc.left <= x && x <= rc.right && rc.top <= y && y <= rc.bottom;
}

// CGUIFrameWindow::SetSkin with the element's file, rectangle and atlas size.
inline int SetFrameSkin(CGUIFrameWindow& frame, CRenderer* pDevice, const CSkinElement& e) {
    return frame.SetSkin(pDevice, e.file, e.x, e.y, e.width, e.height, e.atlasWidth, e.atlasHeight);
}

// The picture of a state among nStates pictures (nStates pictures from pLooks on): pLooks[nState]
// for a state within them, else the empty picture (no file, zero rectangle), found among the loaded
// textures (no device).
inline void SetStateSkin(CGUIFrameWindow& frame, const CSkinElement* pLooks, int nStates, int nState) {
    const CSkinElement empty;
    const bool bPictured = pLooks != nullptr && nState >= 0 && nState < nStates;
    (void)SetFrameSkin(frame, nullptr, bPictured ? pLooks[nState] : empty);
}

// The texture coordinates of the element's rectangle over its atlas.
inline CGUIUVRect ElementUV(const CSkinElement& e) {
    return CGUIUVRect(e.x, e.y, e.width, e.height, e.atlasWidth, e.atlasHeight);
}

// The window's own font, else the skin's bold one (the controls' default).
inline CGUIFont* ControlFont(const CGUIWindow& window) {
    return window.GetFont() != nullptr ? window.GetFont() : g_GUISkin.GetBoldFont();
}

// GUI::DrawText of the text in the rectangle inside its own text bracket, the shadow colour left
// as the font has it.
inline void DrawControlText(CRenderer* pDevice, CRectangle* pRect, const char* szText, CGUIFont* pFont, int nRed,
                            int nGreen, int nBlue, DWORD dwFormat) {
    (void)GUI::BeginText(pDevice);
    GUI::DrawText(pRect, szText, pFont, nRed, nGreen, nBlue, dwFormat, -1, -1, -1);
    GUI::EndText(pDevice);
}

}  // namespace toolkit
