#pragma once
// What the request sender and the room slot operations ask of higher modules: the guild-mark
// download, the lobby and in-game screens around the offline training room, the map name list,
// the local soldier and its ridden unit, the camera and the music.
// The owners of those modules define these; the network tests link recording fakes.
//
// Main thread only.
#include <kv/base/Win32Types.h>

struct CPlayerProfile;

// Fetches the picture at the profile's markUrl into the texture folder and stores the loaded
// texture in markTexture. Waits for the download.
void DownloadClanMark(CPlayerProfile* pProfile);

namespace RoomServices {

// The level panel (CGUIWindow::SetState 0).
void HideLevelPanel();
// Leaving the offline room, once the equipment grid is closed: hides the room password dialog,
// the game result, game ready and score board windows, the slide notice, the room lobby and the
// room settings panel; shows the room list and the user list; resets the settings panel's
// selection; hides the slide notice and shows the room list again.
void RestoreLobbyScreens();
// The HUD's respawn countdown.
void SetRespawnCountdown(int nSeconds);
// The spawn area chosen on the spawn map (a position in LevelData::ControlPoints); negative
// while none is.
int GetChosenSpawnArea();
void SetChosenSpawnArea(int nArea);
// The name of the map at the index in the map name list; null when the entry has none.
const char* GetMapName(int nMapIndex);

// The unit the local soldier rides when the soldier and that unit exist; -1 otherwise.
int GetLocalRiddenUnit();
// The local soldier's respawn state: negative while it waits to respawn.
int GetLocalRespawnState();
void SetLocalRespawnState(int nState);

// Clears the camera's view-kick value and the local view offset.
void ClearViewKick();
// The background music's state back to none (-1); when it had one, the music timer becomes 3.0.
void ResetMusicState();
// ClearCameraShake.
void ClearCameraShake();

}  // namespace RoomServices

namespace Physic {
// Sends the state of the unit the local player rides (request 0x7511).
void SendUnitState(int nUnit);
}  // namespace Physic
