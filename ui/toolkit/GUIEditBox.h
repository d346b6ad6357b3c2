#pragma once
// A single-line edit box.
#include "ui/toolkit/GUIWindow.h"

class CRenderer;

class CGUIEditBox : public CGUIWindow {
public:
    static constexpr int kMaxTextLength = 500;

    CGUIEditBox();
    ~CGUIEditBox() override;

    // Style 0 keeps the box's own style.
    int Create(const char* szText, DWORD dwStyle, CRectangle* pRect, CGUIWindow* pParent, int nId,
               CRenderer* pRenderer);
    // Refused above 500 characters.
    void SetMaxLength(int nLength);
    // Copies the text and its terminator into szBuffer, which holds kMaxTextLength + 1 bytes.
    void GetEditText(char* szBuffer);
    void SetEditText(const char* szText);
};
