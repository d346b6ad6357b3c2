#pragma once
// The room lobby screen and the room settings panel, as far as the debug console's "/map" command
// uses them. The lobby screens define these; tests link recording stand-ins. Main thread only.

// Hides the room lobby screen (g_pRoomLobbyDlg); nothing before the UI manager made it.
void HideRoomLobby();
// Hides the room settings panel (g_pRoomSettingPanel); nothing before the UI manager made it.
void HideRoomSettingPanel();
