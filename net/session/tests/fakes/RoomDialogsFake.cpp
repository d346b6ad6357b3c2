// The room screens as recording dialogs (RoomLobby, RoomSettingPanel, OptionDlg): three screen
// objects, named for the screen base's record (ScreenBaseFake.cpp, or the real toolkit's base in
// a program that links it).
#include "net/services/RoomDialogs.h"
#include "net/session/tests/fakes/SessionScreensFake.h"
#include "ui/toolkit/BaseDlg.h"

namespace {

struct Dialogs {
    CBaseDlg lobby, panel, options;
};

Dialogs& Get() {
    static Dialogs dialogs;
    return dialogs;
}

}  // namespace

const char* session_fakes::RoomDialogName(const CBaseDlg* pDlg) {
    Dialogs& d = Get();
    if (pDlg == &d.lobby) return "RoomLobby";
    if (pDlg == &d.panel) return "RoomSettingPanel";
    if (pDlg == &d.options) return "OptionDlg";
    return "(other)";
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
