#pragma once
// Test control of the recording stand-ins for the debug console's seams (the map load, the game
// data, the soldiers and the lobby windows).
#include <string>
#include <vector>

namespace fake {

// The seam calls since the last reset, in call order: "ClearGameData", "CharData::Clear",
// "QueueMapLoad <name>", "PrepareLoadingScreen <g_szMapName at that moment>",
// "StartLoadingThread", "hide LevelPanel", "hide RoomLobby", "hide RoomSetting".
std::vector<std::string>& ConsoleSteps();
// Forgets the calls, empties g_szMapName and makes QueueMapLoad answer false.
void ResetConsoleSeams();
// What QueueMapLoad answers: true as while a loader runs (the name is then only queued).
void SetLoaderRuns(bool bRuns);

}  // namespace fake
