#pragma once
// The lobby screens that every way into a map hides at once, seen as the toolkit's screen base
// (CBaseDlg): the room lobby (g_pRoomLobbyDlg), the room settings panel (g_pRoomSettingPanel) and
// the options screen (g_pOptionDlg). The lobby screens define these; the network tests link
// recording fakes. Each is null while its screen does not exist. Main thread only.
class CBaseDlg;

namespace RoomDialogs {

[[nodiscard]] CBaseDlg* GetRoomLobbyDlg();
[[nodiscard]] CBaseDlg* GetRoomSettingPanel();
[[nodiscard]] CBaseDlg* GetOptionDlg();

}  // namespace RoomDialogs
