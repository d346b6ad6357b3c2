#pragma once
// What the image button and the tab button share: four atlas pictures (normal, hover, pressed,
// disabled), the button state that picks one, a text drawn centred over the picture in the text
// colour, and a tooltip text shown in the one tooltip window (g_ToolTipWnd) while the pointer is
// over the button. The screens fill the pictures before Create and the tooltip text after it.
// Main thread only.
#include "game/services/GUISkin.h"
#include "ui/toolkit/GUIWindow.h"

class CRenderer;

class CPictureButton : public CGUIWindow {
public:
    enum : int { kButtonNormal = 0, kButtonHover = 1, kButtonPressed = 2, kButtonDisabled = 3 };
    static constexpr int kToolTipSize = 512;
    // Effect sounds (list 0) of the image button.
    static constexpr int kSoundList = 0;
    static constexpr int kHoverSound = 121;
    static constexpr int kPressSound = 122;

    CPictureButton();
    // A button that goes while the tooltip is shown for it hides the tooltip first, so the tooltip
    // never keeps a freed owner. Any other button leaves the tooltip alone: one that outlives the
    // tooltip window (statics die in any order at exit) never reaches it.
    ~CPictureButton() override;

    // The base's, then the picture: the text in the text colour over it, centred both ways, in the
    // window's font or the skin's bold one. 3 when hidden.
    int Render(CRenderer* pDevice) override;
    // Enable(false) shows the disabled picture and disables; Enable(true) enables and shows the
    // normal picture at once. Returns nEnable.
    int Enable(int nEnable) override;

    // The window (the first five arguments), then the normal picture as its background, loaded
    // with the device. 0 when the window is not created.
    using CGUIWindow::Create;  // the base's overloads stay callable
    int Create(const char* szText, DWORD dwStyle, CRectangle* pRect, CGUIWindow* pParent, int nId,
               CRenderer* pDevice);
    // 0 when the button is disabled or the state is the current one. Otherwise stores it; 0 to 3
    // show that state's picture (found among the loaded textures), a state above 3 keeps the
    // picture; 1.
    int SetButtonState(int nState);

    // The picture of state 0 to 3 (clamped): file, atlas size and rectangle in pixels.
    void SetPicture(int nState, const char* szFile, int x, int y, int nWidth, int nHeight, int nAtlasWidth = 512,
                    int nAtlasHeight = 512);
    [[nodiscard]] const CSkinElement& GetPicture(int nState) const;
    // Copied and cut at 511 bytes on a character boundary; null or empty: no tooltip.
    void SetToolTipText(const char* szText);
    [[nodiscard]] const char* GetToolTipText() const { return m_szToolTip; }
    // Each component clamped to 0..255.
    void SetTextColor(int nRed, int nGreen, int nBlue);
    [[nodiscard]] int GetButtonState() const { return m_nButtonState; }

protected:
    // LoadTexture of the picture of state 0 to 3 (with a device: loaded; without: looked for).
    int ShowPicture(CRenderer* pDevice, int nState);
    // True while the tooltip window is shown for this button; read from the button's own mark,
    // which the tooltip keeps, so it is safe to ask when the tooltip window is gone.
    [[nodiscard]] bool OwnsToolTip() const;
    // Puts the tooltip text into the tooltip window, moves it to (x, y + 16) keeping its size and
    // shows it in front.
    void ShowToolTip(int x, int y);
    // Moves the tooltip window to (x, y + 16) when it is shown for this button.
    void FollowToolTip(int x, int y);
    // Hides the tooltip window when it is shown for this button.
    void HideOwnToolTip();

    int m_nButtonState = kButtonNormal;
    int m_nTextRed = 255, m_nTextGreen = 255, m_nTextBlue = 255;
    char m_szToolTip[kToolTipSize] = {};
    CSkinElement m_Pictures[4];  // normal, hover, pressed, disabled
    bool m_bOwnsToolTip = false;  // set and cleared by g_ToolTipWnd (SetToolTip's owner mark)
};
