// screens/ is not built yet: there is no screen to show, hide or fill, and no choice made on one.
// Delete this file when the screens land.
#include "engine/services/LevelPanel.h"
#include "engine/services/RoomScreens.h"
#include "net/services/RoomDialogs.h"
#include "net/services/RoomServices.h"
#include "net/services/SessionScreens.h"
#include "net/services/SpawnMapWnd.h"
#include "screens/ingame/HudWnd.h"
#include "screens/lobby/LobbyMenu.h"

void SessionScreens::ResetServers() {}
void SessionScreens::AddServer(int, const char*, const char*, int16_t, int16_t, int16_t) {}
void SessionScreens::ShowServerList() {}
void SessionScreens::HideLogin() {}
void SessionScreens::ShowWarning(const char*) {}
void SessionScreens::ShowChangeNick(const char*) {}
void SessionScreens::ShowMessageBox(const char*) {}
int SessionScreens::ShowConfirm(const char*, const char*, UINT) {
    return 2;  // nobody confirmed
}
void SessionScreens::HideLobbyScreens() {}
void SessionScreens::SetGoreSelection(int) {}
void SessionScreens::ClearRoundClock() {}

void RoomServices::HideLevelPanel() {}
void RoomServices::RestoreLobbyScreens() {}
void RoomServices::SetRespawnCountdown(int) {}
int RoomServices::GetChosenSpawnArea() {
    return -1;
}

CBaseDlg* RoomDialogs::GetRoomLobbyDlg() {
    return nullptr;
}
CBaseDlg* RoomDialogs::GetRoomSettingPanel() {
    return nullptr;
}
CBaseDlg* RoomDialogs::GetOptionDlg() {
    return nullptr;
}

void HideLevelPanel() {}
void HideRoomLobby() {}
void HideRoomSettingPanel() {}

void OnLobbyMenuClick(WPARAM, LPARAM) {}

CHudWnd* CHudWnd::GetInstance() {
    return nullptr;
}
CSpawnMapWnd* CSpawnMapWnd::GetInstance() {
    return nullptr;
}
void CHudWnd::AddMessageLine(const char*, int, int, int, int) {}
