#pragma once
// A 17 x 17 title-bar button of the screens (CBaseDlg): a CGUIButton whose four state pictures
// come from the interface atlas "tex1". Style 0x200 takes the close look, 0x100 the look of the
// other title button; the mouse handling and the click (16, id, 0, 0) are CGUIButton's. Main
// thread only.
#include "game/services/GUISkin.h"
#include "ui/toolkit/SkinButtonBase.h"

class CSkinButton : public CSkinButtonBase {
public:
    static constexpr DWORD kStyleOtherLook = 0x100;
    static constexpr DWORD kStyleCloseLook = 0x200;
    static constexpr int kPictureSize = 17;

    // The button, then the eight pictures with the file that "tex1" names now.
    CSkinButton();
    ~CSkinButton() override;

    // The frame with borders 8 and 8; stores the style, then skins with the normal picture of the
    // style's set (0x100 before 0x200; neither: no skin). 0 when the frame is not created.
    using CSkinButtonBase::Create;  // the base's overloads stay callable
    int Create(const char* szText, DWORD dwStyle, CRectangle* pRect, CGUIWindow* pParent, int nId,
               CRenderer* pDevice) override;
    // 0 for the current state; otherwise stores it; 0 to 3 re-skin with the state's picture of the
    // style's set (found among the loaded textures; neither bit gives an empty picture) and return
    // 1; a state above 3 is stored and 0 returned.
    int SetButtonState(int nState) override;
    // Takes the file of "tex1" again into the style's set and re-skins with its normal picture
    // (loaded with the device); nothing with neither style bit.
    void LoadTextures(CRenderer* pDevice);

    // The picture of the state (0 to 3) in the set of the style, or null for a style with neither
    // bit or a state outside 0 to 3.
    [[nodiscard]] const CSkinElement* Picture(DWORD dwStyle, int nState) const;

private:
    // The set the stored style selects: 0x100 first, then 0x200; null for neither.
    [[nodiscard]] CSkinElement* StyleSet();

    CSkinElement m_CloseLook[4];  // style 0x200: normal, hover, pressed, disabled
    CSkinElement m_OtherLook[4];  // style 0x100, the same order
    DWORD m_dwSkinStyle = 0;
};
