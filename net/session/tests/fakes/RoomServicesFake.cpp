#include "net/session/tests/fakes/RoomServicesFake.h"

#include "net/services/RoomServices.h"
#include "net/session/RoomRecords.h"
#include "net/session/tests/fakes/SessionScreensFake.h"

namespace room_fakes {

State& Get() {
    static State state;
    return state;
}

void Reset() {
    Get() = State{};
}

}  // namespace room_fakes

namespace {

void Record(const std::string& call) {
    session_fakes::Calls().push_back(call);
}

}  // namespace

void DownloadClanMark(CPlayerProfile* pProfile) {
    Record(std::string("DownloadClanMark ") + (pProfile != nullptr ? pProfile->markUrl : "(null)"));
}

namespace RoomServices {

void HideRoomScreensImmediate() {
    Record("HideRoomScreensImmediate");
}
void RunOneFrame() {
    Record("RunOneFrame");
    if (room_fakes::Get().onRunFrame) room_fakes::Get().onRunFrame();
}
void HideLevelPanel() {
    Record("HideLevelPanel");
}
void RestoreLobbyScreens() {
    Record("RestoreLobbyScreens");
}
void HideEquipGridAndSpawnMap() {
    Record("HideEquipGridAndSpawnMap");
}
void SetRespawnCountdown(int nSeconds) {
    Record("Countdown " + std::to_string(nSeconds));
}
int GetChosenSpawnArea() {
    return room_fakes::Get().chosenArea;
}
const char* GetMapName(int nMapIndex) {
    const auto& names = room_fakes::Get().mapNames;
    const auto it = names.find(nMapIndex);
    return it != names.end() ? it->second.c_str() : nullptr;
}
int GetLocalRiddenUnit() {
    return room_fakes::Get().riddenUnit;
}
int GetLocalRespawnState() {
    return room_fakes::Get().respawnState;
}
void SetLocalRespawnState(int nState) {
    room_fakes::Get().respawnState = nState;
    Record("RespawnState " + std::to_string(nState));
}
void SpawnLocalSoldier(int nArea, int nPoint) {
    Record("SpawnLocalSoldier " + std::to_string(nArea) + " " + std::to_string(nPoint));
}
int GetSpawnPointCount(int nArea) {
    const auto& points = room_fakes::Get().spawnPoints;
    const auto it = points.find(nArea);
    return it != points.end() ? it->second : -1;
}
void StopScreenEffects() {
    Record("StopScreenEffects");
}
void ClearViewKick() {
    Record("ClearViewKick");
}
void ResetRespawnSoundsAndEffects() {
    Record("ResetRespawnSoundsAndEffects");
}
void ClearCameraShake() {
    Record("ClearCameraShake");
}

}  // namespace RoomServices

namespace Physic {
void SendUnitState(int nUnit) {
    Record("SendUnitState " + std::to_string(nUnit));
}
}  // namespace Physic
