#pragma once
// Recording stand-ins for the room services: every call goes into session_fakes::Calls() as a
// short text ("DownloadClanMark <url>", "HideRoomScreensImmediate", "RunOneFrame",
// "HideLevelPanel", "RestoreLobbyScreens", "HideEquipGridAndSpawnMap", "Countdown <n>",
// "SpawnLocalSoldier <area> <point>", "RespawnState <n>", "StopScreenEffects", "ClearViewKick",
// "ResetRespawnSoundsAndEffects", "ClearCameraShake", "SendUnitState <unit>"); the values the
// code reads come from the state below.
#include <functional>
#include <map>
#include <string>

namespace room_fakes {

struct State {
    int riddenUnit = -1;
    int respawnState = 0;
    int chosenArea = -1;
    std::map<int, int> spawnPoints;  // area -> count; a missing area has no control point
    std::map<int, std::string> mapNames;
    std::function<void()> onRunFrame;  // runs inside RunOneFrame
};

State& Get();
void Reset();

}  // namespace room_fakes
