// The toolkit's screen base as a stand-in over the window stand-ins these programs link: it draws,
// routes and fades nothing, and SetStateImmediate goes into session_fakes::Calls() as
// "SetStateImmediate <screen> <state>", the screen named by RoomDialogsFake.cpp. The stand-in makes
// no title buttons; their class is defined here as a button that does nothing, since the base's
// destructor releases them.
#include "net/session/tests/fakes/SessionScreensFake.h"
#include "ui/toolkit/BaseDlg.h"
#include "ui/toolkit/SkinButton.h"

#include <string>

CBaseDlg::CBaseDlg() = default;
CBaseDlg::~CBaseDlg() = default;
int CBaseDlg::MsgProc(UINT, WPARAM, LPARAM) {
    return 0;
}
int CBaseDlg::Render(CRenderer*) {
    return 0;
}
int CBaseDlg::SetFocus(bool bFocus) {
    return CGUIWindow::SetFocus(bFocus);
}
int CBaseDlg::SetState(int nState) {
    return CGUIWindow::SetState(nState);
}
int CBaseDlg::OnCommand(int, int, int, int) {
    return 0;
}

void CBaseDlg::SetStateImmediate(int nState) {
    session_fakes::Calls().push_back(std::string("SetStateImmediate ") +
                                     session_fakes::RoomDialogName(this) + " " + std::to_string(nState));
}

CSkinButtonBase::CSkinButtonBase() = default;
CSkinButtonBase::~CSkinButtonBase() = default;
CSkinButton::CSkinButton() = default;
CSkinButton::~CSkinButton() = default;
int CSkinButton::Create(const char* szText, DWORD dwStyle, CRectangle* pRect, CGUIWindow* pParent, int nId,
                        CRenderer* pDevice) {
    return CSkinButtonBase::Create(szText, dwStyle, pRect, pParent, nId, pDevice);
}
int CSkinButton::SetButtonState(int nState) {
    return CSkinButtonBase::SetButtonState(nState);
}
