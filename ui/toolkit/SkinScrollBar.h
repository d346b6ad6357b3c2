#pragma once
// The skinned vertical scroll bar of the item lists, drawn from the "tex36" atlas: a stretched
// track (the bar's own background), a framed thumb with a grip, and two picture-button arrows
// that stand outside the bar, 17 pixels above and below it. It offers the operations of the
// toolkit's scroll bar. The position counts content pixels: the range is the content's height
// and the bar's height L is the visible part, which sizes the thumb. The bar does not scroll
// anything itself: it tells its parent and the parent calls SetPos.
//
// Notifications to the parent (kind, the bar's id, a, 0): 256 with the new position after every
// drag step and every wheel step; 257 with 1 for the up arrow's click and 0 for the down arrow's.
// Wheel steps accelerate: the first step in a direction moves the thumb 0 pixels, each further
// one 5 more than the one before, until the direction changes or the thumb reaches the end. Main
// thread only.
#include "ui/toolkit/GUIWindow.h"
#include "ui/toolkit/ImageButton.h"
#include "ui/toolkit/SkinScrollThumb.h"

class CRenderer;

class CSkinScrollBar : public CGUIWindow {
public:
    static constexpr DWORD kStyleVertical = 0x100;
    static constexpr int kThumbId = 10;
    static constexpr int kUpArrowId = 20;
    static constexpr int kDownArrowId = 21;
    static constexpr int kArrowWidth = 16;
    static constexpr int kArrowHeight = 17;
    static constexpr int kGrabMargin = 10;  // a press this far left or right of the thumb grabs it
    static constexpr int kWheelAcceleration = 5;

    CSkinScrollBar();
    ~CSkinScrollBar() override;

    // Disabled or hidden: 1. The parts first; then a left press on the thumb widened by 10 pixels
    // left and right (bounds included) starts a drag (2); a move while dragging moves the thumb by
    // the mouse's vertical motion, kept inside the bar, tells the parent and is consumed; a left
    // release while dragging ends it (hover when the mouse is on the thumb, else normal). A wheel
    // message (the sign of the high word of wParam; any size is one step) moves the thumb by the
    // step of its direction, tells the parent and is consumed. Otherwise the parts' result.
    int MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // A click (16) of an arrow tells the parent (257, id, 1 for up or 0 for down, 0); the position
    // does not change. 0.
    int OnCommand(int nKind, int nId, int a, int b) override;

    // The window; with style 0x100 (vertical) also the thumb (0, 0, W, H), the track picture and
    // the arrows (0, -17, 16, 0) and (0, H, 16, H + 17), all loaded with the device; without it the
    // bare window. Ends with SetRange (0, 0), which disables it. 0 when the window is not created.
    using CGUIWindow::Create;  // the base's overloads stay callable
    virtual int Create(const char* szName, DWORD dwStyle, CRectangle* pRect, CGUIWindow* pParent, int nId,
                       CRenderer* pDevice);
    // A range shorter than the bar's height L (a reversed one included) disables the bar and the
    // thumb, stores (0, 0) and returns 0. Otherwise enables a disabled bar and thumb, stores the
    // range and sets the thumb's height to trunc(L / (max - min) x L) in place; 1.
    virtual int SetRange(int nMinimum, int nMaximum);
    // Writes the range into the non-null outputs. 1.
    virtual int GetRange(int* pMinimum, int* pMaximum);
    // Clamps the position to the range and moves the thumb's top to trunc((pos - min) / (max -
    // min) x L), kept inside the bar; an empty range (a disabled bar) puts it at the top. No
    // notification. 1.
    virtual int SetPos(int nPosition);
    // trunc(thumb top / L x (max - min)) + min; the minimum for a bar without height.
    virtual int GetPos();

    // Both wheel steps back to 0 (the steps are shared by all skinned bars).
    static void ResetWheelSteps();

    [[nodiscard]] CSkinScrollThumb& GetThumb() { return m_Thumb; }
    [[nodiscard]] CImageButton& GetUpArrow() { return m_UpArrow; }
    [[nodiscard]] CImageButton& GetDownArrow() { return m_DownArrow; }

private:
    // The bar's height L from its parent-relative rectangle.
    [[nodiscard]] int BarLength() const { return m_rcRect.bottom - m_rcRect.top; }
    // Moves the thumb's top to nTop, its left and size kept.
    void MoveThumbTop(int nTop);

    int m_nMinimum = 0;
    int m_nMaximum = 0;
    CSkinScrollThumb m_Thumb;
    CImageButton m_UpArrow;
    CImageButton m_DownArrow;
};
