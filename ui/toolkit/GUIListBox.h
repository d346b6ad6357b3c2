#pragma once
// The toolkit's list of coloured text lines: a framed window that draws up to 100 lines of one font
// one below the other, with a vertical scroll bar (child id 10) at its right edge whose position is
// the scroll offset in pixels. New lines are appended at the bottom; a 101st drops the oldest. The
// selected line is drawn inverted on a coloured bar. The debug console, the chat lines and the
// combo box's drop list are built on it.
//
// Style bits: 0x100 no selection by the mouse (the wheel still scrolls); 0x200 no scroll bar (the
// text reaches 2 pixels from the right edge and the offset stays 0).
//
// Notifications to the parent (kind, the list's id, line index, 0): 768 the mouse moved over a line
// (selection unchanged), 769 the left button went down on a line, 770 a double click on a line
// (both select the line first). Main thread only.
#include <vector>

#include "ui/toolkit/GUIFrameWindow.h"
#include "ui/toolkit/GUIListLine.h"
#include "ui/toolkit/GUIScrollBar.h"

class CRenderer;

// Where a line of a list box shows: its rectangle on screen and its text format.
struct CListLinePlace {
    bool bBelow = false;  // the line starts below the list: it and every later line stay undrawn
    bool bShown = false;  // some of the line lies inside the list
    CRectangle rect;
    DWORD dwFormat = 0;
};

class CGUIListBox : public CGUIFrameWindow {
public:
    static constexpr int kMaxLines = 100;
    static constexpr int kScrollToFirst = -1;
    static constexpr int kScrollToLast = -2;
    static constexpr DWORD kStyleNoSelection = 0x100;
    static constexpr DWORD kStyleNoScrollBar = 0x200;
    static constexpr int kScrollBarId = 10;
    static constexpr DWORD kSelectionColour = 0xFF958831u;

    CGUIListBox();
    ~CGUIListBox() override;

    // Disabled or hidden: 1. The children first (the scroll bar); then, unless style 0x100, a mouse
    // move, left press or double click inside the list: on the scroll bar's column (the rightmost
    // 18 pixels) it is consumed without a selection; on a line it notifies (see the top) and is
    // consumed; at a height that is no line (the top two pixels, below the last line) it is consumed
    // with nothing else. The wheel, while the list has the focus, scrolls by one line. Otherwise the
    // children's result.
    int MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // The frame and the children, then the lines that show (the window's font or the skin's normal
    // one); 3 when hidden.
    int Render(CRenderer* pDevice) override;
    // The base's, then the normal or the disabled picture (found among the loaded textures). 1.
    int Enable(int nEnable) override;
    // The scroll bar's arrows (257 from id 10) scroll one line up (a = 1) or down (a = 0). 0.
    int OnCommand(int nKind, int nId, int a, int b) override;

    // The frame with the list-box borders, the scroll bar unless style 0x200, the normal picture
    // (loaded with the device) and the line height of the font. 0 when the frame is not created.
    using CGUIFrameWindow::Create;  // the base's overloads stay callable
    virtual int Create(const char* szText, DWORD dwStyle, CRectangle* pRect, CGUIWindow* pParent, int nId,
                       CRenderer* pRenderer);

    [[nodiscard]] int GetCount() const { return static_cast<int>(m_Lines.size()); }
    // The line's text; null for an index outside the lines.
    [[nodiscard]] const char* GetLineText(int nIndex) const;
    [[nodiscard]] int GetCurSel() const { return m_nSelection; }
    // 0 and no change for an index outside the lines; else selects it and returns 1.
    int SetCurSel(int nIndex);
    // Appends a white line (a text of 512 bytes or more is cut to 511 without splitting a two-byte
    // character); beyond 100 lines the oldest is dropped, the selection index left as it was. Sets
    // the scroll range to the lines' height; the position stays. Returns the new line's index.
    int AddString(const char* szText);
    // The same in the colour (components 0 to 255).
    int AddColorString(const char* szText, int nRed, int nGreen, int nBlue);
    // Selects the first line whose text equals szText exactly and returns its index; -1 (the
    // selection kept) when none does.
    int FindString(const char* szText);
    // No lines, no selection, scroll range (0, 0) at position 0. 0.
    int ResetContent();
    // kScrollToFirst the top, kScrollToLast the bottom, else a pixel position, kept within the
    // range. 0 and nothing with style 0x200, else 1.
    int ScrollTo(int nPosition);

    // Line nLine of a list whose screen rectangle is rcList, nItemHeight pixels a line, scrolled by
    // nScroll pixels: the line's top is t = nLine x height + top - scroll + 2 (below the bottom: no
    // more lines), its bottom the next line's top - 2, at most the list's bottom; it shows when
    // that bottom lies below the list's top, in (left + 2, max(t, top + 1), right - 24 (right - 2
    // without the scroll bar), bottom), formatted 0x208, or 0x288 when it is cut at the top (t above
    // the list's top) so that its lower part shows.
    [[nodiscard]] static CListLinePlace PlaceLine(int nLine, int nItemHeight, const CRectangle& rcList, int nScroll,
                                                  bool bScrollBar);

    [[nodiscard]] int GetItemHeight() const { return m_nItemHeight; }
    [[nodiscard]] CGUIScrollBar& GetScrollBar() { return m_ScrollBar; }

private:
    // The line of index i (0 the oldest).
    [[nodiscard]] const CGUIListLine& Line(int i) const;
    // The scroll offset in pixels: the bar's position, 0 without the bar.
    [[nodiscard]] int ScrollOffset();
    [[nodiscard]] bool HasScrollBar() const { return (m_dwStyle & kStyleNoScrollBar) == 0; }

    int m_nItemHeight = 15;
    int m_nSelection = -1;
    // The lines in a ring of at most kMaxLines: m_nFirst is the slot of the oldest, so dropping it
    // moves nothing and a full list allocates no more.
    std::vector<CGUIListLine> m_Lines;
    int m_nFirst = 0;
    CGUIScrollBar m_ScrollBar;
};
