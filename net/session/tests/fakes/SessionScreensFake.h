#pragma once
// Records every call the session makes of the screens, in order, as short texts:
// "ResetServers", "AddServer <id> <name> <address> <load> <limit> <status>", "ShowServerList",
// "HideLogin", "Warning <text>", "ChangeNick <text>", "MessageBox <text>",
// "Confirm <text>|<title>|<flags hex>", "HideLobbyScreens", "Gore <n>", "ClearRoundClock" and
// "SystemMessage <text>".
#include <functional>
#include <string>
#include <vector>

class CBaseDlg;

namespace session_fakes {

std::vector<std::string>& Calls();
// Runs inside the next confirmation box, as the handlers the box's wait runs would (empty: nothing),
// and is cleared then.
void RunDuringNextConfirm(std::function<void()> during);
// The calls that begin with the prefix.
std::vector<std::string> CallsStartingWith(const std::string& prefix);
// The equipment grid and the spawn map (EquipGridFake.cpp): the grid's current branch, and
// whether the two windows exist (they do after Reset).
void SetEquipGridBranch(int nBranch);
int EquipGridBranch();
void SetEquipScreensPresent(bool bPresent);
bool EquipScreensPresent();
void Reset();
// The room screen a dialog is (RoomDialogsFake.cpp): "RoomLobby", "RoomSettingPanel", "OptionDlg"
// or "(other)".
const char* RoomDialogName(const CBaseDlg* pDlg);

}  // namespace session_fakes
