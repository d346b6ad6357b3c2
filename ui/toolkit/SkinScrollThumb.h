#pragma once
// The thumb of the skinned scroll bar: a held thumb (HeldThumb.h; held while the bar drags it)
// framed with the thumb picture of the "tex36" atlas, with a small grip picture as a child window.
// Main thread only.
#include "game/services/GUISkin.h"
#include "ui/toolkit/GUIWindow.h"
#include "ui/toolkit/HeldThumb.h"

class CRenderer;

class CSkinScrollThumb : public CHeldThumb {
public:
    static constexpr DWORD kStyleVertical = 0x100;
    static constexpr int kGripId = 0;

    CSkinScrollThumb();
    ~CSkinScrollThumb() override;

    // Takes the thumb picture of "tex36"; with style 0x100 creates the frame (borders 1 and 1; 0
    // when that fails). Skins the frame with the picture and makes the grip window, its picture
    // loaded with the device, at (4, top, 12, top + 14), top = (bottom of pRect) / 24 + 24. 1.
    using CHeldThumb::Create;  // the base's overloads stay callable
    int Create(const char* szText, DWORD dwStyle, CRectangle* pRect, CGUIWindow* pParent, int nId,
               CRenderer* pDevice) override;
    // 0 for the current state, and while held in the pressed state. Otherwise stores it and
    // shows the thumb picture for 0 to 2, the picture cut to height 0 for 3 (found among the
    // loaded textures). 1.
    int SetButtonState(int nState) override;

    [[nodiscard]] CGUIWindow& GetGrip() { return m_Grip; }
    [[nodiscard]] const CSkinElement& GetPicture() const { return m_Picture; }

private:
    CGUIWindow m_Grip;
    CSkinElement m_Picture;
};
