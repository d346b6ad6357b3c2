#pragma once
// The base window of the UI toolkit, as far as the debug console uses it. Every window of the
// interface derives from it; the toolkit defines the members declared here (tests link recording
// stand-ins). Main thread only.
#include <kv/base/Win32Types.h>

#include "engine/math/Rectangle.h"

class CGUIWindow {
public:
    static constexpr int kStateHidden = 0;
    static constexpr int kStateShown = 5;

    CGUIWindow();
    virtual ~CGUIWindow();
    CGUIWindow(const CGUIWindow&) = delete;
    CGUIWindow& operator=(const CGUIWindow&) = delete;

    // Routes a window message: 0 not for this window, 1 disabled, hidden or inside the window,
    // 2 consumed (the dispatch ends).
    virtual int MsgProc(UINT msg, WPARAM wParam, LPARAM lParam);
    virtual int IsEnabled();
    virtual int IsFocused();
    virtual int IsVisible();  // 1 when the state is 5
    // Sets or clears the focus; returns the focused flag.
    virtual int SetFocus(bool bFocus);
    // 5 shows, 0 hides (hiding also takes the text-input focus from a direct child); returns 1.
    virtual int SetState(int nState);
    // The rectangle relative to the parent; returns 1.
    virtual int GetRect(CRectangle* pRect);
    virtual int SetRect(CRectangle* pRect);

protected:
    int m_nFocused = 0;
    int m_nEnabled = 1;
    int m_nState = kStateShown;
};
