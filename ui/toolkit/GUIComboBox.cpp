/*
 * Joins a text field, a drop button and a list into one control whose own window is only the
 * field. Clicks and hovers of the two children come back through OnCommand, which opens the list,
 * moves its selection with the mouse or takes over the chosen text. MsgProc adds the presses on
 * the field itself and outside it. While the list is open its selection may differ from the
 * field's text; CloseList restores it from that text.
 */
#include "ui/toolkit/GUIComboBox.h"

#include <kv/win32/Message.h>

#include "ui/font/GUIText.h"
#include "ui/toolkit/GUIThread.h"
#include "ui/toolkit/SkinLook.h"

namespace {

constexpr int kComboDropWidth = 23;
constexpr int kComboDropColumn = 18;  // the field's rightmost pixels, left to the drop button
constexpr int kComboTextInset = 3;
constexpr int kComboTextRight = 25;
constexpr DWORD kComboTextFormat = 0x248;
constexpr int kComboTextRed = 216, kComboTextGreen = 222, kComboTextBlue = 211;

}  // namespace

CGUIComboBox::CGUIComboBox() = default;

CGUIComboBox::~CGUIComboBox() = default;

int CGUIComboBox::Create(const char* szText, DWORD dwStyle, CRectangle* pRect, CGUIWindow* pParent, int nId,
                         CRenderer* pDevice) {
    if (pRect == nullptr) return 0;
    const CRectangle rcAll = *pRect;
    const int nWidth = rcAll.right - rcAll.left;
    // Only the top 26 pixels become this window; the list takes the rest. A rectangle 200 wide and
    // 126 high gives a field 26 high and a list 100 high.
    CRectangle rcField(rcAll.left, rcAll.top, rcAll.right, rcAll.top + kFieldHeight);
    if (CreateFrame(g_GUISkin.m_nComboBorderW, g_GUISkin.m_nComboBorderH, szText, dwStyle, &rcField, pParent, nId) ==
        0)
        return 0;
    CRectangle rcDrop(nWidth - kComboDropWidth, 0, nWidth, kFieldHeight);
    (void)m_DropButton.Create("", 0, &rcDrop, this, kDropButtonId, pDevice);
    CRectangle rcList(0, kFieldHeight, nWidth, rcAll.bottom - rcAll.top);
    (void)m_List.Create("", 0, &rcList, this, kListId, pDevice);
    (void)m_List.SetState(kStateHidden);
    (void)toolkit::SetFrameSkin(*this, nullptr, g_GUISkin.m_ComboNormal);
    return 1;
}

int CGUIComboBox::Enable(int nEnable) {
    (void)CGUIWindow::Enable(nEnable);
    (void)toolkit::SetFrameSkin(*this, nullptr, nEnable != 0 ? g_GUISkin.m_ComboNormal : g_GUISkin.m_ComboDisabled);
    return 1;
}

int CGUIComboBox::SetCurSel(int nIndex) {
    const int nResult = m_List.SetCurSel(nIndex);
    // Reads the selection back from the list instead of using nIndex, so the field shows the line
    // that is selected after the call.
    const char* szLine = nIndex < 0 ? nullptr : m_List.GetLineText(m_List.GetCurSel());
    (void)SetText(szLine != nullptr ? szLine : "");
    return nResult;
}

void CGUIComboBox::CloseList() {
    (void)m_List.FindString(m_szText);
    (void)m_List.SetState(kStateHidden);
}

int CGUIComboBox::OnCommand(int nKind, int nId, int a, int) {
    if (nKind == kCommandClicked && nId == kDropButtonId) {
        (void)m_List.SetState(kStateShown);
        (void)m_List.SetFocus(true);
    } else if (nKind == kCommandListHover && nId == kListId) {
        (void)m_List.SetCurSel(a);
        if (m_pParent != nullptr) (void)m_pParent->OnCommand(kCommandComboHover, m_nID, a, 0);
    } else if (nKind == kCommandListClick && nId == kListId) {
        const char* szLine = m_List.GetLineText(a);
        (void)SetText(szLine != nullptr ? szLine : "");
        (void)m_List.SetState(kStateHidden);
        // Sent last, when the field has its new text and the list is hidden, so the parent's
        // handler sees the finished choice.
        if (m_pParent != nullptr) (void)m_pParent->OnCommand(kCommandComboChosen, m_nID, a, 0);
    }
    return 0;
}

int CGUIComboBox::MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    if (m_nEnabled == 0 || m_nState == kStateHidden) return 1;
    const int nResult = CGUIWindow::MsgProc(msg, wParam, lParam);
    if (msg != WM_LBUTTONDOWN) return nResult;
    const int x = toolkit::MouseX(lParam), y = toolkit::MouseY(lParam);
    const bool bListShown = m_List.IsVisible() != 0;
    if (!IsPointInside(x, y)) {
        // The open list lies outside the field's rectangle, so a press on it also lands here; the
        // result 2 tells that a child took the press, and the list then stays open.
        if (bListShown && nResult != 2) CloseList();
    } else if (x - m_rcWindow.left < (m_rcWindow.right - m_rcWindow.left) - kComboDropColumn) {
        if (bListShown) {
            CloseList();
        } else {
            (void)m_List.SetState(kStateShown);
            (void)m_List.SetFocus(true);
        }
    }
    return nResult;
}

int CGUIComboBox::Render(CRenderer* pDevice) {
    const int nResult = CGUIWindow::Render(pDevice);
    if (nResult == 3) return 3;
    (void)GUI::BeginText(pDevice);
    CRectangle rc(m_rcWindow.left + kComboTextInset, m_rcWindow.top + kComboTextInset,
                  m_rcWindow.right - kComboTextRight, m_rcWindow.bottom - kComboTextInset);
    CGUIFont* pFont = GetFont() != nullptr ? GetFont() : g_GUISkin.GetNormalFont();
    // The fill has to come before the text, which it would otherwise cover.
    if (m_nFocused != 0) {
        (void)GUI::FillRect(g_pGUITextDevice, rc, CGUIListBox::kSelectionColour);
        GUI::DrawText(&rc, m_szText, pFont, 255, 255, 255, kComboTextFormat, -1, -1, -1);
    } else {
        GUI::DrawText(&rc, m_szText, pFont, kComboTextRed, kComboTextGreen, kComboTextBlue, kComboTextFormat, -1, -1,
                      -1);
    }
    GUI::EndText(pDevice);
    return nResult;
}
