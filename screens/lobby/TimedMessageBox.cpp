/*
 * Shows a message and hides it again by comparing GetTickCount with the time noted at the last
 * change of state. No timer runs: the check sits in Render, so the box expires only while it is
 * being drawn. A click can hide it earlier through the same SetState.
 */
#include "screens/lobby/TimedMessageBox.h"

#include <kv/win32/Time.h>

#include "screens/lobby/BoxParts.h"

CTimedMessageBox* g_pTimedMessageBox = nullptr;

namespace {

constexpr DWORD kTimedTextStyle = 0x600;

}  // namespace

CTimedMessageBox::CTimedMessageBox() = default;

CTimedMessageBox::~CTimedMessageBox() = default;

int CTimedMessageBox::Create(CRenderer* pDevice) {
    CRectangle rc(0, 0, LobbyBoxes::kBoxWidth, LobbyBoxes::kBoxHeight);
    if (CBaseDlg::Create("MESSAGE", kBoxStyle, &rc, nullptr, kBoxId, pDevice) == 0) return 0;
    (void)LobbyBoxes::CreateInnerPanel(m_Panel, this, CRectangle(6, 36, 425, 166), pDevice);
    CRectangle rcText(8, 71, 427, 256);
    (void)m_Text.Create("..", kTimedTextStyle, &rcText, this, 0, pDevice);
    return 1;
}

void CTimedMessageBox::LoadTextures(CRenderer* pDevice) {
    CBaseDlg::LoadTextures(pDevice);
    LobbyBoxes::SkinInnerPanel(m_Panel, pDevice);
}

int CTimedMessageBox::SetText(const char* szText) {
    (void)m_Text.SetText(szText);
    return 1;
}

int CTimedMessageBox::SetState(int nState) {
    m_dwShownTime = GetTickCount();
    return CBaseDlg::SetState(nState);
}

int CTimedMessageBox::Render(CRenderer* pDevice) {
    const int nResult = CBaseDlg::Render(pDevice);
    if (nResult == 3) return 3;
    // Unsigned subtraction stays right when the tick count wraps: noted at 0xFFFFFF00 and drawn at
    // 0x00001300, the difference is 0x1400, or 5120 ms, and the box hides.
    if (GetTickCount() - m_dwShownTime > kShowMs) (void)SetState(kStateHidden);
    return nResult;
}

int CTimedMessageBox::OnCommand(int nKind, int nId, int a, int b) {
    const int nResult = CBaseDlg::OnCommand(nKind, nId, a, b);
    if (nResult == 2) return 2;
    if (nKind == kCommandClicked && (nId == kCloseButtonId || nId == kOkId || nId == kCancelId))
        (void)SetState(kStateHidden);
    return nResult;
}
