/*
 * Builds the thumb as a frame with a grip child and changes its look with its button state. Create
 * fills m_Picture once, and SetButtonState puts it on the frame again without a device, so Create
 * has to run first.
 */
#include "ui/toolkit/SkinScrollThumb.h"

#include <string>

#include "engine/script/Script.h"
#include "ui/toolkit/SkinLook.h"
#include "ui/toolkit/WindowText.h"

namespace {
// In the 512 x 512 atlas of "tex36": the thumb's frame and its grip.
constexpr int kThumbAtlasSide = 512;
constexpr int kThumbFrameX = 273, kThumbFrameY = 312, kThumbFrameW = 16, kThumbFrameH = 24;
constexpr int kThumbBorder = 1;
constexpr int kGripX = 294, kGripY = 345, kGripW = 8, kGripH = 14;
constexpr int kGripLeft = 4, kGripRight = 12;
}  // namespace

CSkinScrollThumb::CSkinScrollThumb() = default;

CSkinScrollThumb::~CSkinScrollThumb() = default;

int CSkinScrollThumb::Create(const char* szText, DWORD dwStyle, CRectangle* pRect, CGUIWindow* pParent,
                             int nId, CRenderer* pDevice) {
    if (pRect == nullptr) return 0;
    const std::string strAtlas = GetScriptString("tex36");
    toolkit::CopyWindowText(m_Picture.file, sizeof m_Picture.file, strAtlas.c_str());
    m_Picture.atlasWidth = m_Picture.atlasHeight = kThumbAtlasSide;
    m_Picture.x = kThumbFrameX;
    m_Picture.y = kThumbFrameY;
    m_Picture.width = kThumbFrameW;
    m_Picture.height = kThumbFrameH;
    if ((dwStyle & kStyleVertical) != 0 &&
        CreateFrame(kThumbBorder, kThumbBorder, szText, dwStyle, pRect, pParent, nId) == 0)
        return 0;
    (void)toolkit::SetFrameSkin(*this, pDevice, m_Picture);
    (void)m_Grip.LoadTexture(pDevice, strAtlas.c_str(),
                             CGUIUVRect(kGripX, kGripY, kGripW, kGripH, kThumbAtlasSide, kThumbAtlasSide));
    // The grip's place is fixed by the rectangle the thumb was made with, not its later height.
    const int nGripTop = pRect->bottom / 24 + 24;
    // A pRect bottom of 240 gives a top of 240 / 24 + 24 = 34, so the grip spans 34 to 48.
    CRectangle rcGrip(kGripLeft, nGripTop, kGripRight, nGripTop + kGripH);
    (void)m_Grip.Create("", 0, &rcGrip, this, kGripId);
    return 1;
}

int CSkinScrollThumb::SetButtonState(int nState) {
    // A refused state leaves both the stored state and the skin as they were.
    if (KeepsState(nState)) return 0;
    m_nButtonState = nState;
    if (nState >= kButtonNormal && nState <= kButtonPressed) {
        (void)toolkit::SetFrameSkin(*this, nullptr, m_Picture);
    } else if (nState == kButtonDisabled) {
        // The height is cut in a copy, so m_Picture stays whole and a later return to states 0 to
        // 2 shows the full picture again.
        CSkinElement flat;
        flat.Assign(m_Picture);
        flat.height = 0;
        (void)toolkit::SetFrameSkin(*this, nullptr, flat);
    }
    return 1;
}
