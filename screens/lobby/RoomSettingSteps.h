#pragma once
// What the room lobby's network answers ask of the room settings panel (g_pRoomSettingPanel) when
// they show a room or change its master. The panel defines these; nothing happens while the panel
// does not exist. Main thread only.

namespace RoomSettingSteps {

// The panel shown for the room just created or joined: SetState(5), its selection reset, then the
// room's five values as the server sent them: the game mode (the room record's roomKind) into the
// mode index, mapIndex into the map index, ruleA into the round index, ruleB into the kill-limit
// index and ruleC into the time index. Values are kept as they come; the panel checks each range
// where it reads one.
void ShowForRoom(int nGameMode, int nMapIndex, int nRuleA, int nRuleB, int nRuleC);
// CRoomSettingPanel::EnableMasterControls: the master's arrows enabled (true) or disabled.
void EnableMasterControls(bool bMaster);

}  // namespace RoomSettingSteps
