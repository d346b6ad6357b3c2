#pragma once
// A list of text lines.
#include "ui/toolkit/GUIWindow.h"

class CRenderer;

class CGUIListBox : public CGUIWindow {
public:
    static constexpr int kMaxLines = 100;
    static constexpr int kScrollToLast = -2;

    CGUIListBox();
    ~CGUIListBox() override;

    int Create(const char* szText, DWORD dwStyle, CRectangle* pRect, CGUIWindow* pParent, int nId,
               CRenderer* pRenderer);
    // Appends a white line; beyond 100 lines the oldest is dropped.
    int AddString(const char* szText);
    // kScrollToLast (-2) shows the last line.
    void ScrollTo(int nLine);
};
