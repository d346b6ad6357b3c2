#pragma once
// The default skin of the toolkit: per control kind the border sizes of its nine-piece frame and
// one picture (texture file and atlas rectangle) per state, and the owner of the three interface
// fonts (bold, normal, headline). One object, g_GUISkin, made at static initialisation; the
// interface fonts' library defines it. Main thread only.
#include <kv/base/ThreadRole.h>
#include <kv/base/Win32Types.h>

#include <cstdint>

class CGUIFont;
class CRenderer;

// One skin picture: a texture file relative to the UI texture folder, the atlas size and the
// picture's rectangle in it, in pixels.
struct CSkinElement {
    static constexpr int kFileSize = 260;
    char file[kFileSize] = {};
    int32_t atlasWidth = 0;
    int32_t atlasHeight = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    // Copies the other's file name (at most 259 characters, cut and terminated) and its numbers.
    void Assign(const CSkinElement& other);
};

class CGUISkin {
public:
    CGUISkin();
    CGUISkin(const CGUISkin&) = delete;
    CGUISkin& operator=(const CGUISkin&) = delete;
    // Deletes the fonts that are set.
    virtual ~CGUISkin();

    // Makes the bold, normal and headline fonts anew for the code page of the current keyboard
    // layout (the Japanese files for 932, the Korean ones otherwise), from the Data folder, the
    // earlier three deleted first; a font whose file does not load leaves its slot null. The
    // calling thread's folder is the installation's base afterwards. Returns 1.
    int CreateFonts(CRenderer* pDevice, HWND hWnd);
    // The three interface fonts; null before CreateFonts made them or when their file did not load.
    [[nodiscard]] CGUIFont* GetHeadlineFont() const;
    [[nodiscard]] CGUIFont* GetBoldFont() const;
    [[nodiscard]] CGUIFont* GetNormalFont() const;

    // Dialog (CGUIDialog, the screens' title bars).
    int32_t m_nDialogBorderW, m_nDialogBorderH;
    int32_t m_nTitleBarHeight;
    CSkinElement m_DialogFocused, m_DialogUnfocused;
    // Button (CGUIButton, caption buttons' frames).
    int32_t m_nButtonBorderW, m_nButtonBorderH;
    CSkinElement m_ButtonHover, m_ButtonPressed, m_ButtonDisabled, m_ButtonNormal;
    // Caption buttons: half sizes, the close look and the other look, states 0 to 3.
    int32_t m_nCaptionButtonHalfW, m_nCaptionButtonHalfH;
    CSkinElement m_CloseButton[4];
    CSkinElement m_CaptionButton[4];
    // Edit box, list box, combo box and its drop button.
    int32_t m_nEditBorderW, m_nEditBorderH;
    CSkinElement m_EditNormal, m_EditDisabled;
    int32_t m_nListBorderW, m_nListBorderH;
    CSkinElement m_ListNormal, m_ListDisabled;
    int32_t m_nComboBorderW, m_nComboBorderH;
    int32_t m_nDropButtonBorderW, m_nDropButtonBorderH;
    CSkinElement m_ComboNormal, m_ComboDisabled;
    CSkinElement m_DropButton[4];
    // Static text and check box (checked states 0 to 3, unchecked 10 to 13).
    int32_t m_nStaticBorderW, m_nStaticBorderH;
    CSkinElement m_StaticFrame;
    int32_t m_nCheckBoxW, m_nCheckBoxH;
    CSkinElement m_CheckBoxChecked[4];
    CSkinElement m_CheckBoxUnchecked[4];
    // Scroll bars: thumbs, arrows, tracks; thumb states 0 to 2, arrow states 0 to 3.
    int32_t m_nHorzThumbBorderW, m_nHorzThumbBorderH;
    int32_t m_nVertThumbBorderW, m_nVertThumbBorderH;
    int32_t m_nScrollArrowBorderW, m_nScrollArrowBorderH;
    CSkinElement m_HorzTrack, m_VertTrack;
    CSkinElement m_HorzThumb[3];
    CSkinElement m_VertThumb[3];
    CSkinElement m_LeftArrow[4];
    CSkinElement m_RightArrow[4];
    CSkinElement m_DownArrow[4];
    CSkinElement m_UpArrow[4];
    // Slider.
    int32_t m_nSliderThumbBorderW, m_nSliderThumbBorderH;
    int32_t m_nSliderTrackBorderW, m_nSliderTrackBorderH;
    CSkinElement m_SliderThumb[3];
    CSkinElement m_SliderTrack;
    // Tab control: page frame and tabs (normal, hover, selected).
    int32_t m_nTabPageBorderW, m_nTabPageBorderH;
    int32_t m_nTabBorderW, m_nTabBorderH;
    CSkinElement m_TabPage;
    CSkinElement m_Tab[3];
    // The fonts, owned. Nothing sets the caption and caption-button fonts: the dialog's caption
    // falls back to the headline font, its caption buttons to the bold one.
    CGUIFont* m_pBoldFont = nullptr;
    CGUIFont* m_pHeadlineFont = nullptr;
    CGUIFont* m_pNormalFont = nullptr;
    CGUIFont* m_pCaptionFont = nullptr;
    CGUIFont* m_pCaptionButtonFont = nullptr;

private:
    platform::ThreadRole m_thread;  // the thread of static initialisation: the main thread
};

// The one skin, alive for the whole run.
extern CGUISkin g_GUISkin;
