/*
 * Skins a title-bar button from two sets of four pictures, both filled at construction. Create
 * stores the style, and from then on StyleSet turns that style into the set that SetButtonState
 * and LoadTextures use. Without either style bit the button still works as a frame but has no
 * picture.
 */
#include "ui/toolkit/SkinButton.h"

#include <string>

#include "engine/script/Script.h"
#include "ui/toolkit/SkinLook.h"
#include "ui/toolkit/WindowText.h"

namespace {

constexpr int kSkinButtonAtlas = 512;
constexpr int kSkinButtonBorder = 8;
// The pictures' left edges and the rows of the states normal, hover, pressed, disabled.
constexpr int kCloseLookX = 18;
constexpr int kOtherLookX = 0;
// The rows are stacked 17 apart, the picture size: 461 + 17 = 478, + 17 = 495. Disabled reuses the
// normal row, so the two look the same.
constexpr int kSkinButtonRows[4] = {461, 478, 495, 461};

void FillSkinButtonLook(CSkinElement (&look)[4], int x, const std::string& file) {
    for (int i = 0; i < 4; ++i) {
        toolkit::CopyWindowText(look[i].file, CSkinElement::kFileSize, file.c_str());
        look[i].atlasWidth = kSkinButtonAtlas;
        look[i].atlasHeight = kSkinButtonAtlas;
        look[i].x = x;
        look[i].y = kSkinButtonRows[i];
        look[i].width = CSkinButton::kPictureSize;
        look[i].height = CSkinButton::kPictureSize;
    }
}

}  // namespace

CSkinButton::CSkinButton() {
    const std::string file = GetScriptString("tex1");
    FillSkinButtonLook(m_CloseLook, kCloseLookX, file);
    FillSkinButtonLook(m_OtherLook, kOtherLookX, file);
}

CSkinButton::~CSkinButton() = default;

CSkinElement* CSkinButton::StyleSet() {
    // Tested first, so a style with both bits, 0x300, takes this set. Picture keeps the same
    // order.
    if ((m_dwSkinStyle & kStyleOtherLook) != 0) return m_OtherLook;
    if ((m_dwSkinStyle & kStyleCloseLook) != 0) return m_CloseLook;
    return nullptr;
}

const CSkinElement* CSkinButton::Picture(DWORD dwStyle, int nState) const {
    if (nState < 0 || nState > 3) return nullptr;
    if ((dwStyle & kStyleOtherLook) != 0) return &m_OtherLook[nState];
    if ((dwStyle & kStyleCloseLook) != 0) return &m_CloseLook[nState];
    return nullptr;
}

int CSkinButton::Create(const char* szText, DWORD dwStyle, CRectangle* pRect, CGUIWindow* pParent, int nId,
                        CRenderer* pDevice) {
    if (CreateFrame(kSkinButtonBorder, kSkinButtonBorder, szText, dwStyle, pRect, pParent, nId) == 0) return 0;
    // Must come before StyleSet, which reads the stored style and would otherwise still see the
    // old one.
    m_dwSkinStyle = dwStyle;
    if (const CSkinElement* pSet = StyleSet(); pSet != nullptr) (void)toolkit::SetFrameSkin(*this, pDevice, pSet[0]);
    return 1;
}

int CSkinButton::SetButtonState(int nState) {
    if (nState == m_nButtonState) return 0;
    // Stored before the range check, so a state without a picture still counts as a change. Going
    // from 1 to 4 returns 0 and keeps the skin; going back to 1 then skins again and returns 1.
    m_nButtonState = nState;
    if (nState < 0 || nState > 3) return 0;
    const CSkinElement* pSet = StyleSet();
    (void)toolkit::SetFrameSkin(*this, nullptr, pSet != nullptr ? pSet[nState] : CSkinElement{});
    return 1;
}

void CSkinButton::LoadTextures(CRenderer* pDevice) {
    CSkinElement* pSet = StyleSet();
    // Also the way out before Create, while the stored style is still 0.
    if (pSet == nullptr) return;
    const std::string file = GetScriptString("tex1");
    for (int i = 0; i < 4; ++i) toolkit::CopyWindowText(pSet[i].file, CSkinElement::kFileSize, file.c_str());
    (void)toolkit::SetFrameSkin(*this, pDevice, pSet[0]);
}
