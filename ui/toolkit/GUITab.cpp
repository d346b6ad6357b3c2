/*
 * Runs one tab header through its normal, hover and selected states. Mouse messages and the owning
 * control both change the state through SetTabState, which keeps size and picture in step with it.
 * A tab knows nothing of its neighbours: it reports a press to its parent, which puts the others
 * back to normal.
 */
#include "ui/toolkit/GUITab.h"

#include <kv/win32/Message.h>

#include "ui/toolkit/GUIThread.h"
#include "ui/toolkit/SkinLook.h"

namespace {
constexpr DWORD kTabTextFormat = 0x260;  // centred both ways, single line
}  // namespace

CGUITab::CGUITab() = default;

CGUITab::~CGUITab() = default;

int CGUITab::Create(const char* szText, DWORD dwStyle, CRectangle* pRect, CGUIWindow* pParent, int nId,
                    CRenderer* pDevice) {
    if (CreateFrame(g_GUISkin.m_nTabBorderW, g_GUISkin.m_nTabBorderH, szText, dwStyle, pRect, pParent, nId) ==
        0)
        return 0;
    (void)toolkit::SetFrameSkin(*this, pDevice, g_GUISkin.m_Tab[kTabNormal]);
    return 1;
}

int CGUITab::SetTabState(int nState) {
    if (nState == m_nTabState) return 0;
    CRectangle rc;
    (void)GetRect(&rc);
    const int nWidth = rc.right - rc.left, nHeight = rc.bottom - rc.top;
    // A tab at (2, 2, 62, 26) becomes (0, 0, 64, 26): 60 + 4 wide, 24 + 2 high. The early return
    // for an unchanged state keeps a second press from growing it again.
    if (nState == kTabSelected)
        (void)MoveWindow(rc.left - kGrowth, rc.top - kGrowth, nWidth + 2 * kGrowth, nHeight + kGrowth);
    else if (m_nTabState == kTabSelected)
        (void)MoveWindow(rc.left + kGrowth, rc.top + kGrowth, nWidth - 2 * kGrowth, nHeight - kGrowth);
    // Stored only after the resize, which needs the old state to know whether the tab was grown.
    m_nTabState = nState;
    if (nState >= kTabNormal && nState <= kTabSelected)
        (void)toolkit::SetFrameSkin(*this, nullptr, g_GUISkin.m_Tab[nState]);
    return 1;
}

int CGUITab::MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    if (m_nEnabled == 0 || m_nState == kStateHidden) return 1;
    const int nResult = CGUIWindow::MsgProc(msg, wParam, lParam);
    const bool bInside = IsPointInside(toolkit::MouseX(lParam), toolkit::MouseY(lParam));
    if (msg == WM_MOUSEMOVE) {
        // A selected tab ignores mouse moves, so leaving it does not undo the selection.
        if (!bInside && m_nTabState != kTabSelected)
            (void)SetTabState(kTabNormal);
        else if (bInside && m_nTabState == kTabNormal)
            (void)SetTabState(kTabHover);
    } else if (msg == WM_LBUTTONDOWN && bInside) {
        (void)SetTabState(kTabSelected);
        // The parent's handler may show other content; the tab is owned by it and outlives the call.
        if (m_pParent != nullptr) (void)m_pParent->OnCommand(kCommandTabSelected, m_nID, 0, 0);
        return 2;
    }
    return nResult;
}

int CGUITab::Render(CRenderer* pDevice) {
    const int nResult = CGUIWindow::Render(pDevice);
    if (nResult == 3) return 3;
    toolkit::DrawControlText(pDevice, &m_rcWindow, m_szText, toolkit::ControlFont(*this), 255, 255, 255,
                             kTabTextFormat);
    return nResult;
}
