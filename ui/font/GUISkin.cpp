// The default skin's values and the deletion of its fonts.
#include "game/services/GUISkin.h"

#include "ui/font/GUIFont.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kButtonAtlas = "ui/Button.dds";      // 256 x 256
constexpr const char* kDialogAtlas = "ui/Dialog.dds";      // 256 x 256
// Pic compares against this path to choose the atlas size.
constexpr const char* kWindowAtlas = "UI/Temp/Window.dds";  // 512 x 512

// Describes one picture as a pixel rectangle, left and top first and then size, together with the
// size of the atlas it lies in.
CSkinElement Pic(const char* szFile, int x, int y, int w, int h) {
    CSkinElement e;
    std::strncpy(e.file, szFile, CSkinElement::kFileSize - 1);
    // The match is exact, including case. Every other path counts as a 256 x 256 atlas, so an
    // atlas of another size needs its own case here.
    const int32_t side = std::strcmp(szFile, kWindowAtlas) == 0 ? 512 : 256;
    e.atlasWidth = side;
    e.atlasHeight = side;
    e.x = x;
    e.y = y;
    e.width = w;
    e.height = h;
    return e;
}

// Neighbouring states sit side by side: the hover picture at x 21 is 21 wide, so the pressed one
// starts at x 42.
CSkinElement Button(int x, int y, int w, int h) {
    return Pic(kButtonAtlas, x, y, w, h);
}
CSkinElement Dialog(int x, int y, int w, int h) {
    return Pic(kDialogAtlas, x, y, w, h);
}
CSkinElement Window(int x, int y, int w, int h) {
    return Pic(kWindowAtlas, x, y, w, h);
}

}  // namespace

// Copies the path by its length instead of the whole buffer, then the atlas size and the
// rectangle. Bytes behind the new terminator keep their old content, so compare paths as strings,
// not as raw memory.
void CSkinElement::Assign(const CSkinElement& other) {
    // The length is capped at kFileSize - 1, which bounds the read and keeps the terminator below
    // inside the buffer.
    const size_t n = strnlen(other.file, kFileSize - 1);
    // The ranges coincide when an element is assigned to itself, which memmove allows and memcpy
    // does not.
    std::memmove(file, other.file, n);
    file[n] = 0;
    atlasWidth = other.atlasWidth;
    atlasHeight = other.atlasHeight;
    x = other.x;
    y = other.y;
    width = other.width;
    height = other.height;
}

// Border sizes and pictures belong together: mostly a picture is two borders plus one middle
// pixel, as in 29 + 1 + 29 = 59 for the dialog or 5 + 1 + 5 = 11 for the edit box. Change one and
// the other has to follow. Edit, list and combo boxes use the same two window pictures, so
// redrawing that spot of the atlas alters all three. Some states deliberately repeat a picture:
// all four checked entries are alike, and the drop button's last entry equals its first.
CGUISkin::CGUISkin()
    : m_nDialogBorderW(29), m_nDialogBorderH(29), m_nTitleBarHeight(29),
      m_DialogFocused(Dialog(0, 0, 59, 59)), m_DialogUnfocused(Dialog(59, 0, 59, 59)),
      m_nButtonBorderW(10), m_nButtonBorderH(10),
      m_ButtonHover(Button(21, 0, 21, 21)), m_ButtonPressed(Button(42, 0, 21, 21)),
      m_ButtonDisabled(Button(63, 0, 21, 21)), m_ButtonNormal(Button(84, 0, 21, 21)),
      m_nCaptionButtonHalfW(10), m_nCaptionButtonHalfH(10),
      m_CloseButton{Button(0, 47, 21, 21), Button(21, 47, 21, 21), Button(42, 47, 21, 21), Button(63, 47, 21, 21)},
      m_CaptionButton{Button(0, 68, 21, 21), Button(21, 68, 21, 21), Button(42, 68, 21, 21), Button(63, 68, 21, 21)},
      m_nEditBorderW(5), m_nEditBorderH(5),
      m_EditNormal(Window(12, 0, 11, 11)), m_EditDisabled(Window(12, 12, 11, 11)),
      m_nListBorderW(5), m_nListBorderH(5),
      m_ListNormal(Window(12, 0, 11, 11)), m_ListDisabled(Window(12, 12, 11, 11)),
      m_nComboBorderW(5), m_nComboBorderH(5),
      m_nDropButtonBorderW(11), m_nDropButtonBorderH(13),
      m_ComboNormal(Window(12, 0, 11, 11)), m_ComboDisabled(Window(12, 12, 11, 11)),
      m_DropButton{Window(340, 83, 23, 26), Window(364, 83, 23, 26), Window(388, 83, 23, 26),
                   Window(340, 83, 23, 26)},
      m_nStaticBorderW(12), m_nStaticBorderH(12),
      m_StaticFrame(Dialog(118, 0, 25, 25)),
      m_nCheckBoxW(17), m_nCheckBoxH(15),
      m_CheckBoxChecked{Window(376, 455, 17, 15), Window(376, 455, 17, 15), Window(376, 455, 17, 15),
                        Window(376, 455, 17, 15)},
      m_CheckBoxUnchecked{Window(376, 440, 17, 15), Window(376, 440, 17, 15), Window(376, 440, 17, 15),
                          Window(376, 440, 17, 15)},
      m_nHorzThumbBorderW(4), m_nHorzThumbBorderH(7),
      m_nVertThumbBorderW(8), m_nVertThumbBorderH(4),
      m_nScrollArrowBorderW(10), m_nScrollArrowBorderH(11),
      m_HorzTrack(Button(173, 0, 17, 17)), m_VertTrack(Window(471, 50, 21, 35)),
      m_HorzThumb{Button(120, 68, 9, 15), Button(129, 68, 9, 15), Button(138, 68, 9, 15)},
      m_VertThumb{Window(493, 27, 17, 9), Window(493, 83, 17, 9), Window(493, 83, 17, 9)},
      m_LeftArrow{Button(139, 0, 17, 17), Button(139, 17, 17, 17), Button(139, 34, 17, 17), Button(139, 51, 17, 17)},
      m_RightArrow{Button(156, 0, 17, 17), Button(156, 17, 17, 17), Button(156, 34, 17, 17),
                   Button(156, 51, 17, 17)},
      m_DownArrow{Window(427, 85, 21, 23), Window(449, 85, 21, 23), Window(471, 85, 21, 23), Window(427, 85, 21, 23)},
      m_UpArrow{Window(427, 27, 21, 23), Window(449, 27, 21, 23), Window(471, 27, 21, 23), Window(427, 27, 21, 23)},
      m_nSliderThumbBorderW(3), m_nSliderThumbBorderH(6),
      m_nSliderTrackBorderW(1), m_nSliderTrackBorderH(1),
      m_SliderThumb{Button(0, 106, 7, 13), Button(7, 106, 7, 13), Button(14, 106, 7, 13)},
      m_SliderTrack(Button(0, 119, 3, 3)),
      m_nTabPageBorderW(2), m_nTabPageBorderH(2),
      m_nTabBorderW(4), m_nTabBorderH(9),
      m_TabPage(Dialog(143, 19, 5, 5)),
      m_Tab{Dialog(143, 0, 9, 19), Dialog(152, 0, 9, 19), Dialog(161, 0, 9, 19)} {}

// The skin owns its five fonts, so each pointer must be null or hold a font made with new that
// nothing else deletes. One font must not fill two slots: clearing the first pointer leaves the
// second pointing at the deleted object.
CGUISkin::~CGUISkin() {
    for (CGUIFont** ppFont : {&m_pBoldFont, &m_pHeadlineFont, &m_pNormalFont, &m_pCaptionFont, &m_pCaptionButtonFont}) {
        // Deleting a null pointer does nothing, so slots that never got a font need no test.
        delete *ppFont;
        *ppFont = nullptr;
    }
}
