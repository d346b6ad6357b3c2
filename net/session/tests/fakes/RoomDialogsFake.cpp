// The room screens as recording dialogs: SetStateImmediate goes into session_fakes::Calls() as
// "SetStateImmediate <screen> <state>" (RoomLobby, RoomSettingPanel, OptionDlg).
#include "net/services/RoomDialogs.h"
#include "net/session/tests/fakes/SessionScreensFake.h"
#include "ui/toolkit/BaseDlg.h"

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
