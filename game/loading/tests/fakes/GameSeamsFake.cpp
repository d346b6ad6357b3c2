// Recording definitions of the soldier and lobby-screen seams the map load calls, for the game's
// loading and world tests: "CharData::Clear", "hide LevelPanel", "hide RoomLobby",
// "hide RoomSetting" go into absent_fake::Calls().
#include "engine/services/CharData.h"
#include "engine/services/LevelPanel.h"
#include "engine/services/RoomScreens.h"
#include "game/loading/tests/fakes/AbsentOwnersFake.h"

void CharData::Clear() {
    absent_fake::RecordCall("CharData::Clear");
}
void HideLevelPanel() {
    absent_fake::RecordCall("hide LevelPanel");
}
void HideRoomLobby() {
    absent_fake::RecordCall("hide RoomLobby");
}
void HideRoomSettingPanel() {
    absent_fake::RecordCall("hide RoomSetting");
}
