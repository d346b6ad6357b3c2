// The room settings panel's class is not built yet: the panel is only shown, through the screen
// base that RoomDialogs hands out (none while nobody made it); its selection, values and arrows do
// not exist. The panel's own definitions replace this file.
#include "net/services/RoomDialogs.h"
#include "screens/lobby/RoomSettingSteps.h"
#include "ui/toolkit/BaseDlg.h"

void RoomSettingSteps::ShowForRoom(int, int, int, int, int) {
    if (CBaseDlg* pPanel = RoomDialogs::GetRoomSettingPanel()) (void)pPanel->SetState(CGUIWindow::kStateShown);
}

void RoomSettingSteps::EnableMasterControls(bool) {}
