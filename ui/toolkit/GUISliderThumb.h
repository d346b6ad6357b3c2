#pragma once
// The thumb of a slider: a held thumb (HeldThumb.h) with the skin's slider-thumb look. Main thread
// only.
#include "ui/toolkit/HeldThumb.h"

class CRenderer;

class CGUISliderThumb : public CHeldThumb {
public:
    CGUISliderThumb();
    ~CGUISliderThumb() override;

    // The frame with the skin's slider-thumb borders and its normal picture, loaded with the
    // device. 0 when the frame is not created, else 1.
    using CHeldThumb::Create;  // the base's overloads stay callable
    int Create(const char* szText, DWORD dwStyle, CRectangle* pRect, CGUIWindow* pParent, int nId,
               CRenderer* pDevice) override;
    // 0 for the current state, and while held in the pressed state. Otherwise stores it and shows
    // the picture of 0 normal, 1 hover or 2 pressed (found among the loaded textures); any other
    // state, 3 included, an empty picture. 1.
    int SetButtonState(int nState) override;
};
