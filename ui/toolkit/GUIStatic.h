#pragma once
// A text label, with a skinned frame behind it (style 0x100) or without; the style chooses the
// text's alignment. It takes no mouse messages. Main thread only.
#include "ui/toolkit/GUIFrameWindow.h"

class CRenderer;

class CGUIStatic : public CGUIFrameWindow {
public:
    static constexpr DWORD kStyleFramed = 0x100;
    static constexpr DWORD kStyleCentre = 0x200;
    static constexpr DWORD kStyleNoVCentre = 0x400;
    static constexpr DWORD kStyleFramedVCentre = 0x800;

    CGUIStatic();
    ~CGUIStatic() override;

    // The frame and children, then the text in (216, 222, 211) by the style's format (see
    // StaticTextFormat), 10 pixels in with a frame, in the window's font or the skin's bold one,
    // whose shadow colour becomes 0xff4c5844; 3 when hidden.
    int Render(CRenderer* pDevice) override;

    // Mouse-transparent; without 0x100 also without background (the pieces draw nothing), with it
    // the skin's static frame (loaded with the device). 0 when not created.
    using CGUIFrameWindow::Create;  // the base's overloads stay callable
    virtual int Create(const char* szText, DWORD dwStyle, CRectangle* pRect, CGUIWindow* pParent, int nId,
                       CRenderer* pDevice);
};

// The text format of a static's style: a = 0x20 with 0x200, else 0x08; framed: 0x140 | a with
// 0x800, else 0x100 | a; unframed: 0x200 | a with 0x400, else 0x260 with 0x200, else 0x248.
[[nodiscard]] DWORD StaticTextFormat(DWORD dwStyle);
