/*
 * Opens the invite box: the message is copied in before the box shows, and focus is requested
 * last.
 */
#include "screens/lobby/InviteDlg.h"

#include "ui/toolkit/WindowText.h"

CInviteDlg* g_pInviteDlg = nullptr;

CInviteDlg::CInviteDlg() = default;

CInviteDlg::~CInviteDlg() = default;

void CInviteDlg::Open(const char* szMessage) {
    toolkit::CopyWindowText(m_szMessage, sizeof m_szMessage, szMessage != nullptr ? szMessage : "");
    (void)SetState(kStateShown);
    (void)SetFocus(true);
}
