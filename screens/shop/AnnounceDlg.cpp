/*
 * Shows a title and a text above a single OK button. SetAnnouncement only copies the strings into
 * the object's own buffers and does not show the box; Render reads them on every drawn frame, so
 * new text appears at the next one. Messages and commands go to the base class first, and the box
 * hides itself only if the base did not consume them.
 */
#include "screens/shop/AnnounceDlg.h"

#include <kv/win32/Input.h>
#include <kv/win32/Message.h>

#include "screens/lobby/BoxParts.h"
#include "screens/shop/ItemListBoxParts.h"
#include "ui/toolkit/GUIThread.h"
#include "ui/toolkit/WindowText.h"

CAnnounceDlg* g_pAnnounceDlg = nullptr;

CAnnounceDlg::CAnnounceDlg() = default;

CAnnounceDlg::~CAnnounceDlg() = default;

int CAnnounceDlg::Create(CRenderer* pDevice) {
    // The box must exist first, because the button is created as its child.
    if (ItemListBoxes::CreateBox(*this, 225, m_Panel, CRectangle(6, 36, 425, 179), pDevice) == 0) return 0;
    (void)LobbyBoxes::CreateButton(m_Ok, "m156", CRectangle(152, 188, 279, 216), this, kOkId, pDevice);
    return 1;
}

void CAnnounceDlg::LoadTextures(CRenderer* pDevice) {
    CBaseDlg::LoadTextures(pDevice);
    LobbyBoxes::SkinInnerPanel(m_Panel, pDevice);
    LobbyBoxes::ReloadButtons(m_Ok, nullptr, pDevice);
}

void CAnnounceDlg::SetAnnouncement(const char* szTitle, const char* szText) {
    toolkit::CopyWindowText(m_szTitle, sizeof m_szTitle, szTitle);
    toolkit::CopyWindowText(m_szText, sizeof m_szText, szText);
}

int CAnnounceDlg::MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    if (m_nEnabled == 0 || m_nState == kStateHidden) return 1;
    const int nResult = CBaseDlg::MsgProc(msg, wParam, lParam);
    if (nResult == 2) return 2;
    if (msg == WM_KEYDOWN && wParam == VK_RETURN) (void)SetState(kStateHidden);
    return nResult;
}

int CAnnounceDlg::Render(CRenderer* pDevice) {
    const int nResult = CBaseDlg::Render(pDevice);
    if (nResult == 3) return 3;
    // Drawn after the base, so the text lies over the inner frame.
    ItemListBoxes::DrawTwoLines(*this, pDevice, m_szTitle, m_szText);
    return nResult;
}

int CAnnounceDlg::OnCommand(int nKind, int nId, int a, int b) {
    const int nResult = CBaseDlg::OnCommand(nKind, nId, a, b);
    if (nResult == 2) return 2;
    if (nKind == kCommandClicked && (nId == kOkId || nId == kCloseButtonId)) (void)SetState(kStateHidden);
    return nResult;
}
