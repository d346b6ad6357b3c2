#pragma once
// The thumb of the skinned scroll bar: a button framed with the thumb picture of the "tex36"
// atlas, with a small grip picture as a child window, and a dragging flag that the bar sets while
// it drags the thumb, so the thumb stays pressed meanwhile. A disabled thumb is not drawn. Main
// thread only.
#include "game/services/GUISkin.h"
#include "ui/toolkit/GUIButton.h"
#include "ui/toolkit/GUIWindow.h"

class CRenderer;

class CSkinScrollThumb : public CGUIButton {
public:
    static constexpr DWORD kStyleVertical = 0x100;
    static constexpr int kGripId = 0;

    CSkinScrollThumb();
    ~CSkinScrollThumb() override;

    // The button while enabled; a disabled thumb draws nothing and returns 0 (3 when hidden).
    int Render(CRenderer* pDevice) override;
    // Takes the thumb picture of "tex36"; with style 0x100 creates the frame (borders 1 and 1; 0
    // when that fails). Skins the frame with the picture and makes the grip window, its picture
    // loaded with the device, at (4, top, 12, top + 14), top = (bottom of pRect) / 24 + 24. 1.
    int Create(const char* szText, DWORD dwStyle, CRectangle* pRect, CGUIWindow* pParent, int nId,
               CRenderer* pDevice) override;
    // 0 for the current state, and while dragged in the pressed state. Otherwise stores it and
    // shows the thumb picture for 0 to 2, the picture cut to height 0 for 3 (found among the
    // loaded textures). 1.
    int SetButtonState(int nState) override;

    void SetDragging(bool bDragging) { m_nDragging = bDragging ? 1 : 0; }
    [[nodiscard]] bool IsDragging() const { return m_nDragging != 0; }
    [[nodiscard]] CGUIWindow& GetGrip() { return m_Grip; }
    [[nodiscard]] const CSkinElement& GetPicture() const { return m_Picture; }

private:
    CGUIWindow m_Grip;
    int m_nDragging = 0;
    CSkinElement m_Picture;
};
