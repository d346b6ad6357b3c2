/*
 * Runs a toggle whose single state number holds both the check and the mouse look: below 10 is
 * checked, from 10 up unchecked. The control's own window carries the label, while the child m_Box
 * carries the picture. MsgProc, SetCheck and Enable all go through SetCheckState, which stores the
 * number and swaps the box's picture. Only a toggle by mouse tells the parent; a change made
 * through SetCheck is silent.
 */
#include "ui/toolkit/GUICheckBox.h"

#include <kv/win32/Message.h>

#include "ui/toolkit/GUIThread.h"
#include "ui/toolkit/SkinLook.h"

namespace {

constexpr int kLabelGap = 5;
constexpr int kBoxTop = 2;
constexpr DWORD kLabelFormat = 0x248;
constexpr int kLabelRed = 216, kLabelGreen = 222, kLabelBlue = 211;

// The box's picture of a check state; null for a state outside the eight.
const CSkinElement* CheckLook(int nState) {
    if (nState >= CGUICheckBox::kCheckedNormal && nState <= CGUICheckBox::kCheckedDisabled)
        return &g_GUISkin.m_CheckBoxChecked[nState];
    // The unchecked pictures have their own array starting at 0, so state 12 becomes index 2.
    if (nState >= CGUICheckBox::kUncheckedNormal && nState <= CGUICheckBox::kUncheckedDisabled)
        return &g_GUISkin.m_CheckBoxUnchecked[nState - CGUICheckBox::kUncheckedNormal];
    return nullptr;
}

}  // namespace

CGUICheckBox::CGUICheckBox() = default;

CGUICheckBox::~CGUICheckBox() = default;

int CGUICheckBox::Create(const char* szText, DWORD dwStyle, CRectangle* pRect, CGUIWindow* pParent, int nId,
                         CRenderer* pDevice) {
    if (CGUIWindow::Create(szText, dwStyle | kStyleNoBackground, pRect, pParent, nId) == 0) return 0;
    CRectangle rcBox(0, kBoxTop, g_GUISkin.m_nCheckBoxW, g_GUISkin.m_nCheckBoxH + kBoxTop);
    if (m_Box.Create("", dwStyle, &rcBox, this, nId) == 0) return 0;
    const CSkinElement& e = g_GUISkin.m_CheckBoxUnchecked[0];
    (void)m_Box.LoadTexture(pDevice, e.file, toolkit::ElementUV(e));
    return 1;
}

int CGUICheckBox::SetCheck(int nCheck) {
    if (m_nEnabled == 0) return 0;
    // Moving by 10 keeps the mouse look: unchecked hover 11 becomes checked hover 1, and the next
    // line turns 1 back into 11.
    if (nCheck != 0 && m_nCheckState >= kUncheckedNormal) (void)SetCheckState(m_nCheckState - 10);
    if (nCheck == 0 && m_nCheckState < kUncheckedNormal) (void)SetCheckState(m_nCheckState + 10);
    return 1;
}

int CGUICheckBox::IsChecked() {
    return m_nCheckState < kUncheckedNormal ? 1 : 0;
}

int CGUICheckBox::SetCheckState(int nState) {
    if (nState == m_nCheckState) return 0;
    m_nCheckState = nState;
    const CSkinElement* pLook = CheckLook(nState);
    if (pLook == nullptr) return 0;
    (void)m_Box.LoadTexture(nullptr, pLook->file, toolkit::ElementUV(*pLook));
    return 1;
}

int CGUICheckBox::Enable(int nEnable) {
    (void)CGUIWindow::Enable(nEnable);
    // Keeps the check across the change of look. SetCheck could not be used for this, as it
    // refuses while the control is disabled.
    const bool bChecked = IsChecked() != 0;
    if (nEnable != 0)
        (void)SetCheckState(bChecked ? kCheckedNormal : kUncheckedNormal);
    else
        (void)SetCheckState(bChecked ? kCheckedDisabled : kUncheckedDisabled);
    return 1;
}

int CGUICheckBox::MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    if (m_nEnabled == 0 || m_nState == kStateHidden) return 1;
    const int nResult = CGUIWindow::MsgProc(msg, wParam, lParam);
    CRectangle rcBox;
    (void)m_Box.GetWindowRect(&rcBox);
    const int x = toolkit::MouseX(lParam), y = toolkit::MouseY(lParam);
    const bool bInside = rcBox.left <= x && x <= rcBox.right && rcBox.top <= y && y <= rcBox.bottom;
    const bool bChecked = IsChecked() != 0;
    switch (msg) {
        case WM_MOUSEMOVE:
            // A press that leaves the box falls back to normal here, so coming back in gives hover
            // and the release no longer toggles. Inside, adding 1 turns 0 into 1 and 10 into 11;
            // the pressed states stay as they are.
            if (!bInside)
                (void)SetCheckState(bChecked ? kCheckedNormal : kUncheckedNormal);
            else if (m_nCheckState == kUncheckedNormal || m_nCheckState == kCheckedNormal)
                (void)SetCheckState(m_nCheckState + 1);
            break;
        case WM_LBUTTONDOWN:
            if (bInside) {
                (void)SetCheckState(bChecked ? kCheckedPressed : kUncheckedPressed);
                return 2;
            }
            break;
        case WM_LBUTTONUP:
            if (!bInside) {
                (void)SetCheckState(bChecked ? kCheckedNormal : kUncheckedNormal);
            } else if (m_nCheckState == kUncheckedPressed) {
                (void)SetCheckState(kCheckedHover);
                // The new state is stored first, so a parent that calls IsChecked from its handler
                // already gets the new answer.
                if (m_pParent != nullptr) (void)m_pParent->OnCommand(kCommandChecked, m_nID, 1, 0);
            } else if (m_nCheckState == kCheckedPressed) {
                (void)SetCheckState(kUncheckedHover);
                if (m_pParent != nullptr) (void)m_pParent->OnCommand(kCommandChecked, m_nID, 0, 0);
            }
            break;
        default:
            break;
    }
    return nResult;
}

int CGUICheckBox::Render(CRenderer* pDevice) {
    const int nResult = CGUIWindow::Render(pDevice);
    if (nResult == 3) return 3;
    // The label strip is 4 pixels taller than the box, which sits 2 pixels down, so it reaches 2
    // pixels past the box above and below. With a box 16 wide, the strip begins 21 pixels from the
    // left edge.
    CRectangle rc(m_rcWindow.left + g_GUISkin.m_nCheckBoxW + kLabelGap, m_rcWindow.top, m_rcWindow.right,
                  m_rcWindow.top + g_GUISkin.m_nCheckBoxH + 4);
    toolkit::DrawControlText(pDevice, &rc, m_szText, toolkit::ControlFont(*this), kLabelRed, kLabelGreen, kLabelBlue,
                             kLabelFormat);
    return nResult;
}
