#pragma once
// Test control of the recording stand-ins for the debug console's seams (the map load, the game
// data, the soldiers and the lobby windows).
#include <string>
#include <vector>

namespace fake {

// The seam calls since the last reset, in call order: "ClearGameData", "CharData::Clear",
// "PrepareLoadingScreen <g_szMapName at that moment>", "StartLoadingThread", "hide LevelPanel",
// "hide RoomLobby", "hide RoomSetting".
std::vector<std::string>& ConsoleSteps();
// Forgets the calls and empties g_szMapName.
void ResetConsoleSeams();

}  // namespace fake
