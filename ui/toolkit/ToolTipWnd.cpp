/*
 * Shows one shared tooltip on behalf of the control that last called SetToolTip. That call records
 * the owner, sizes the window and copies the text; Render then checks on each frame that the owner
 * can still be seen. Hiding, a new owner and destruction all go through ReleaseOwner, which keeps
 * the owner pointer and the owner's mark in step.
 */
#include "ui/toolkit/ToolTipWnd.h"

#include <string>

#include "engine/script/Script.h"
#include "game/services/GUI.h"
#include "game/services/GUISkin.h"
#include "ui/font/GUIText.h"
#include "ui/toolkit/GUIThread.h"
#include "ui/toolkit/WindowText.h"

CToolTipWnd g_ToolTipWnd;

namespace {

constexpr DWORD kToolTipStyle = CGUIWindow::kStyleMouseTransparent | CGUIWindow::kStyleTopmost;
// The frame's picture in the interface atlas.
constexpr int kSkinX = 82, kSkinY = 461, kSkinSide = 11, kAtlasSide = 512;
constexpr DWORD kToolTipTextFormat = 0x200;

int SetToolTipSkin(CToolTipWnd& tip, CRenderer* pDevice) {
    const std::string strAtlas = GetScriptString("tex1");
    return tip.SetSkin(pDevice, strAtlas.c_str(), kSkinX, kSkinY, kSkinSide, kSkinSide, kAtlasSide, kAtlasSide);
}

}  // namespace

CToolTipSize ToolTipSizeFor(int nTextWidth, int nLineHeight) {
    constexpr int kFrame = 2 * CToolTipWnd::kBorder;
    if (nTextWidth < CToolTipWnd::kWrapWidth) return {nTextWidth + kFrame, nLineHeight + kFrame};
    const int nLines = (nTextWidth + CToolTipWnd::kWrapWidth - 1) / CToolTipWnd::kWrapWidth;
    return {CToolTipWnd::kWrapWidth + kFrame, nLineHeight * nLines + kFrame};
}

CToolTipWnd::CToolTipWnd() = default;

CToolTipWnd::~CToolTipWnd() {
    ReleaseOwner();
}

// Writes through the owner's pointer, so the bool must still exist: a control that goes away while
// it owns the tooltip has to make the tooltip let go first.
void CToolTipWnd::ReleaseOwner() {
    if (m_pOwnerMark != nullptr) *m_pOwnerMark = false;
    m_pOwnerMark = nullptr;
    m_pOwner = nullptr;
}

int CToolTipWnd::Create(CRenderer* pDevice) {
    // Only a placeholder size; SetToolTip gives the window its real one.
    CRectangle rc(0, 0, 1, 1);
    if (CreateFrame(kBorder, kBorder, "", kToolTipStyle, &rc, nullptr, kId) == 0) return 0;
    (void)SetToolTipSkin(*this, pDevice);
    return 1;
}

int CToolTipWnd::LoadTextures(CRenderer* pDevice) {
    (void)SetToolTipSkin(*this, pDevice);
    return GetPiece(kPieceCentre)->GetTextureIndex() != -1 ? 1 : 0;
}

void CToolTipWnd::SetToolTip(CGUIWindow* pControl, const char* szText, bool* pOwnerMark) {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    if (pControl == nullptr) return;
    // Done before the new mark is set: when the same control calls again with the same mark, the
    // mark is cleared and then set, and ends up true.
    ReleaseOwner();
    m_pOwner = pControl;
    m_pOwnerMark = pOwnerMark;
    if (pOwnerMark != nullptr) *pOwnerMark = true;
    // Measuring needs no device, so no text bracket is opened: a tooltip set while a frame draws
    // text must not close that frame's bracket.
    CGUIFont* pFont = g_GUISkin.GetNormalFont();
    const char* szShown = szText != nullptr ? szText : "";
    const CToolTipSize size = ToolTipSizeFor(GUI::GetTextWidth(pFont, szShown), GUI::GetFontHeight(pFont, szShown));
    (void)MoveWindow(m_rcRect.left, m_rcRect.top, size.nWidth, size.nHeight);
    toolkit::CopyWindowText(m_szToolTip, sizeof m_szToolTip, szShown);
}

int CToolTipWnd::SetState(int nState) {
    if (nState == kStateHidden) {
        m_szToolTip[0] = '\0';
        ReleaseOwner();
    }
    return CGUIWindow::SetState(nState);
}

int CToolTipWnd::MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (m_nEnabled == 0 || m_nState == kStateHidden) return 1;
    return CGUIWindow::MsgProc(msg, wParam, lParam);
}

int CToolTipWnd::Render(CRenderer* pDevice) {
    const int nResult = CGUIWindow::Render(pDevice);
    if (nResult == 3) return 3;
    // Every ancestor is checked, since an owner can be visible itself inside a hidden parent.
    // SetState clears m_pOwner, so the function returns at once instead of drawing the emptied
    // text.
    for (CGUIWindow* p = m_pOwner; p != nullptr; p = p->GetParent()) {
        if (p->IsVisible() == 0) {
            (void)SetState(kStateHidden);
            return nResult;
        }
    }
    // Takes off the border that ToolTipSizeFor added: a window 210 wide leaves the 200 pixels the
    // line count was based on.
    CRectangle rc(m_rcWindow.left + kBorder, m_rcWindow.top + kBorder, m_rcWindow.right - kBorder,
                  m_rcWindow.bottom - kBorder);
    CGUIFont* pFont = GetFont() != nullptr ? GetFont() : g_GUISkin.GetNormalFont();
    (void)GUI::BeginText(pDevice);
    GUI::DrawText(&rc, m_szToolTip, pFont, 0, 0, 0, kToolTipTextFormat, -1, -1, -1);
    GUI::EndText(pDevice);
    return nResult;
}
