// The room screens as recording dialogs: SetStateImmediate goes into session_fakes::Calls() as
// "SetStateImmediate <screen> <state>" (RoomLobby, RoomSettingPanel, OptionDlg). The screen base
// itself is a stand-in over the window stand-ins these programs link: it draws, routes and fades
// nothing.
#include "net/services/RoomDialogs.h"
#include "net/session/tests/fakes/SessionScreensFake.h"
#include "ui/toolkit/BaseDlg.h"
#include "ui/toolkit/SkinButton.h"

#include <string>

namespace {

struct Dialogs {
    CBaseDlg lobby, panel, options;
};

Dialogs& Get() {
    static Dialogs dialogs;
    return dialogs;
}

const char* NameOf(const CBaseDlg* pDlg) {
    Dialogs& d = Get();
    if (pDlg == &d.lobby) return "RoomLobby";
    if (pDlg == &d.panel) return "RoomSettingPanel";
    if (pDlg == &d.options) return "OptionDlg";
    return "(other)";
}

}  // namespace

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
    session_fakes::Calls().push_back(std::string("SetStateImmediate ") + NameOf(this) + " " +
                                     std::to_string(nState));
}

CBaseDlg* RoomDialogs::GetRoomLobbyDlg() {
    return &Get().lobby;
}
CBaseDlg* RoomDialogs::GetRoomSettingPanel() {
    return &Get().panel;
}
CBaseDlg* RoomDialogs::GetOptionDlg() {
    return &Get().options;
}
