/*
 * Draws a button as one of four atlas pictures with a text over it, and borrows the shared tooltip
 * window. SetPicture fills the table, Create shows the normal picture, and later changes go
 * through SetButtonState, which swaps the background by way of ShowPicture. Ownership of the
 * tooltip is a flag inside the button that the tooltip window writes, so following the pointer and
 * hiding ask that flag first.
 */
#include "ui/toolkit/PictureButton.h"

#include <algorithm>

#include "ui/toolkit/SkinLook.h"
#include "ui/toolkit/ToolTipWnd.h"
#include "ui/toolkit/WindowText.h"

namespace {
constexpr DWORD kPictureButtonTextFormat = 0x260;  // centred both ways, single line
constexpr int kToolTipBelowPointer = 16;
}  // namespace

CPictureButton::CPictureButton() = default;

CPictureButton::~CPictureButton() {
    HideOwnToolTip();
}

void CPictureButton::SetPicture(int nState, const char* szFile, int x, int y, int nWidth, int nHeight,
                                int nAtlasWidth, int nAtlasHeight) {
    // A state out of range lands on the nearest slot: -1 fills normal, 7 fills disabled. The
    // picture on show stays until ShowPicture runs for that state.
    CSkinElement& e = m_Pictures[std::clamp(nState, 0, 3)];
    toolkit::CopyWindowText(e.file, sizeof e.file, szFile);
    e.x = x;
    e.y = y;
    e.width = nWidth;
    e.height = nHeight;
    e.atlasWidth = nAtlasWidth;
    e.atlasHeight = nAtlasHeight;
}

const CSkinElement& CPictureButton::GetPicture(int nState) const {
    return m_Pictures[std::clamp(nState, 0, 3)];
}

void CPictureButton::SetToolTipText(const char* szText) {
    toolkit::CopyWindowText(m_szToolTip, sizeof m_szToolTip, szText);
}

void CPictureButton::SetTextColor(int nRed, int nGreen, int nBlue) {
    m_nTextRed = std::clamp(nRed, 0, 255);
    m_nTextGreen = std::clamp(nGreen, 0, 255);
    m_nTextBlue = std::clamp(nBlue, 0, 255);
}

int CPictureButton::ShowPicture(CRenderer* pDevice, int nState) {
    // Not clamped, unlike SetPicture: the index must already be 0 to 3, which SetButtonState
    // checks before it calls.
    const CSkinElement& e = m_Pictures[nState];
    return LoadTexture(pDevice, e.file, CGUIUVRect(e.x, e.y, e.width, e.height, e.atlasWidth, e.atlasHeight));
}

int CPictureButton::Create(const char* szText, DWORD dwStyle, CRectangle* pRect, CGUIWindow* pParent, int nId,
                           CRenderer* pDevice) {
    if (CGUIWindow::Create(szText, dwStyle, pRect, pParent, nId) == 0) return 0;
    (void)ShowPicture(pDevice, kButtonNormal);
    return 1;
}

int CPictureButton::SetButtonState(int nState) {
    if (m_nEnabled == 0 || nState == m_nButtonState) return 0;
    m_nButtonState = nState;
    if (nState >= kButtonNormal && nState <= kButtonDisabled) (void)ShowPicture(nullptr, nState);
    return 1;
}

int CPictureButton::Enable(int nEnable) {
    // The picture goes first, because SetButtonState refuses once m_nEnabled is 0. Enabling,
    // below, runs in the opposite order for the same reason.
    if (nEnable == 0) {
        (void)SetButtonState(kButtonDisabled);
        return CGUIWindow::Enable(nEnable);
    }
    const int nResult = CGUIWindow::Enable(nEnable);
    (void)SetButtonState(kButtonNormal);
    return nResult;
}

int CPictureButton::Render(CRenderer* pDevice) {
    const int nResult = CGUIWindow::Render(pDevice);
    if (nResult == 3) return 3;
    toolkit::DrawControlText(pDevice, &m_rcWindow, m_szText, toolkit::ControlFont(*this), m_nTextRed, m_nTextGreen,
                             m_nTextBlue, kPictureButtonTextFormat);
    return nResult;
}

bool CPictureButton::OwnsToolTip() const {
    return m_bOwnsToolTip;
}

void CPictureButton::ShowToolTip(int x, int y) {
    // The tooltip window receives the address of the mark, so the button must stay where it is in
    // memory while the tooltip is shown for it.
    g_ToolTipWnd.SetToolTip(this, m_szToolTip, &m_bOwnsToolTip);
    CRectangle rc;
    (void)g_ToolTipWnd.GetRect(&rc);
    (void)g_ToolTipWnd.MoveWindow(x, y + kToolTipBelowPointer, rc.right - rc.left, rc.bottom - rc.top);
    (void)g_ToolTipWnd.SetState(kStateShown);
    (void)g_ToolTipWnd.SetFocus(true);
}

void CPictureButton::FollowToolTip(int x, int y) {
    // A tooltip shown for another button must not be dragged along by this pointer.
    if (!OwnsToolTip()) return;
    CRectangle rc;
    (void)g_ToolTipWnd.GetRect(&rc);
    (void)g_ToolTipWnd.MoveWindow(x, y + kToolTipBelowPointer, rc.right - rc.left, rc.bottom - rc.top);
}

void CPictureButton::HideOwnToolTip() {
    if (OwnsToolTip()) (void)g_ToolTipWnd.SetState(kStateHidden);
}
