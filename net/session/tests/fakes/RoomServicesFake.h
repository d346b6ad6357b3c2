#pragma once
// Recording stand-ins for the room services: every call goes into session_fakes::Calls() as a
// short text ("DownloadClanMark <url>", "HideLevelPanel", "RestoreLobbyScreens", "Countdown <n>",
// "SpawnChar <slot> <spawn id>", "RespawnState <n>", "ClearViewKick", "ResetMusicState",
// "ClearCameraShake", "SendUnitState <unit>"); the values the code reads come from the state below.
// The room screens, the equipment grid with the spawn map and the frame have recorders of their
// own (RoomDialogsFake.cpp, EquipGridFake.cpp, GameRendererFake.h); the damage feedback is the real
// g_DamageEffect, read back through its states.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct ControlPoint;
struct PlayerSpawn;

namespace room_fakes {

struct State {
    int riddenUnit = -1;
    int respawnState = 0;
    int chosenArea = -1;
    std::vector<std::unique_ptr<PlayerSpawn>> spawns;   // owned here, linked from the control points
    std::vector<std::unique_ptr<ControlPoint>> points;  // owned here, listed in LevelData::ControlPoints
    std::map<int, std::string> mapNames;
    std::function<void()> onRunFrame;  // runs inside each frame the fake renderer draws
};

State& Get();
// Forgets the state and empties LevelData::ControlPoints.
void Reset();
// Makes control point nArea (growing the list to it) with nCount spawns of ids nArea * 100 + i.
void SetSpawnPoints(int nArea, int nCount);

}  // namespace room_fakes
