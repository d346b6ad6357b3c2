// Recording definitions of the soldier and lobby-screen seams the map load calls, for the game's
// loading and world tests: "CharData::Clear", "hide LevelPanel", "hide RoomLobby",
// "hide RoomSetting" go into owners_fake::Calls().
#include "engine/services/CharData.h"
#include "engine/services/LevelPanel.h"
#include "engine/services/RoomScreens.h"
#include "game/loading/tests/fakes/LoadingOwnersFake.h"

void CharData::Clear() {
    owners_fake::RecordCall("CharData::Clear");
}
void HideLevelPanel() {
    owners_fake::RecordCall("hide LevelPanel");
}
void HideRoomLobby() {
    owners_fake::RecordCall("hide RoomLobby");
}
void HideRoomSettingPanel() {
    owners_fake::RecordCall("hide RoomSetting");
}
