#pragma once
// The toolkit's scroll bar, vertical (style 0x100, which wins) or horizontal (0x200): a track (the
// bar's own background) with an arrow button at each end and a thumb between them. The range is
// measured in content pixels and the bar's own length is the page, which sizes the thumb. The bar
// tells its parent about arrow clicks and thumb drags and does not scroll itself: the parent
// scrolls and calls SetPos. A bar whose range fits its length is disabled with its parts.
//
// Geometry: along the axis the bar is L long, each arrow A = 2 x the skin's arrow border + 1, and
// the thumb moves inside the track from A to L - A, T = L - 2A long.
//
// Notifications to the parent (kind, the bar's id, a, 0): 256 (vertical) or 512 (horizontal) on
// every drag move with the new position; 257 or 513 on an arrow click with 1 for the first (top or
// left) arrow and 0 for the second. Main thread only.
#include "ui/toolkit/GUIScrollArrow.h"
#include "ui/toolkit/GUIScrollThumb.h"
#include "ui/toolkit/GUIWindow.h"

class CRenderer;

class CGUIScrollBar : public CGUIWindow {
public:
    static constexpr DWORD kStyleVertical = 0x100;
    static constexpr DWORD kStyleHorizontal = 0x200;
    static constexpr int kThumbId = 10;
    static constexpr int kFirstArrowId = 20;
    static constexpr int kSecondArrowId = 21;

    CGUIScrollBar();
    ~CGUIScrollBar() override;

    // Disabled or hidden: 1. The parts first (their own hover, press and click); then a left press
    // on the thumb (bounds included) holds it and is consumed (2); a move while held drags the
    // thumb by the mouse's motion, kept inside the track, tells the parent and is consumed; a left
    // release while held lets it go (hover when the mouse is on it, else normal) with no
    // notification. Otherwise the parts' result.
    int MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // A click (16) of either arrow tells the parent (257 or 513, see the top). The position does
    // not change. 0.
    int OnCommand(int nKind, int nId, int a, int b) override;

    // The window; then, by orientation, the two arrows (ids 20, 21), the thumb (id 10) and the
    // track picture, all loaded with the device; a bar without orientation gets no parts. Ends with
    // SetRange (0, 0), which disables it. 0 when the window is not created, else 1.
    using CGUIWindow::Create;  // the base's overloads stay callable
    virtual int Create(const char* szName, DWORD dwStyle, CRectangle* pRect, CGUIWindow* pParent, int nId,
                       CRenderer* pDevice);
    // A range smaller than the bar's length (a reversed or negative one included) disables the bar
    // and its parts, stores (0, 0) and returns 0. Otherwise enables a disabled bar and its parts,
    // stores the range, sizes the thumb to trunc(L / (max - min) x T) along the axis (never below
    // 0) in place and returns 1.
    virtual int SetRange(int nMinimum, int nMaximum);
    // Writes the range into the non-null outputs. 1.
    virtual int GetRange(int* pMinimum, int* pMaximum);
    // Clamps the position to the range and moves the thumb to A + trunc(T x f), f = (pos - min) /
    // (max - min) as a float, kept inside the track. An empty range or a track that is not
    // positive puts the thumb at the start of the track. 1.
    virtual int SetPos(int nPosition);
    // min + trunc((thumb start - A) / T x (max - min)), kept within the range; the minimum when the
    // track is not positive, 0 without orientation.
    virtual int GetPos();

    [[nodiscard]] CGUIScrollThumb& GetThumb() { return m_Thumb; }
    [[nodiscard]] CGUIScrollArrow& GetFirstArrow() { return m_FirstArrow; }
    [[nodiscard]] CGUIScrollArrow& GetSecondArrow() { return m_SecondArrow; }

private:
    // L, A and T of the bar's orientation; all 0 without one.
    struct CScrollAxis {
        bool bVertical = false;
        bool bHorizontal = false;
        int nLength = 0;
        int nArrow = 0;
        int nTrack = 0;
    };
    [[nodiscard]] CScrollAxis Axis() const;
    // Moves the thumb to nStart along the axis, its size kept.
    void MoveThumbTo(const CScrollAxis& axis, int nStart);

    int m_nMinimum = 0;
    int m_nMaximum = 0;
    CGUIScrollThumb m_Thumb;
    CGUIScrollArrow m_FirstArrow;
    CGUIScrollArrow m_SecondArrow;
};
