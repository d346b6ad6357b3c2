/*
 * Keeps one call log and one State object for the room services. Functions that act append a short
 * text to the log, and functions that answer a question read values a test has put in the State.
 * SetLocalRespawnState does both, while SetChosenSpawnArea stores its value without a record.
 * Control points are reached through LevelData, which holds raw pointers to objects the State
 * owns.
 */
#include "net/session/tests/fakes/RoomServicesFake.h"

#include "engine/services/CharData.h"
#include "game/leveldata/LevelData.h"
#include "net/services/RoomServices.h"
#include "net/session/RoomRecords.h"
#include "net/session/tests/fakes/SessionScreensFake.h"
#include "soldier/chars/ScopeZoom.h"

namespace room_fakes {

State& Get() {
    static State state;
    return state;
}

void Reset() {
    // The list goes first because its pointers refer to control points that the next line
    // destroys. The call log is untouched here; session_fakes::Reset empties that.
    LevelData::ControlPoints.clear();
    Get() = State{};
    g_bLevelLoaded.store(0);
    g_bZoomed = false;
    g_fFieldOfView = 60.0f;
}

void SetSpawnPoints(int nArea, int nCount) {
    if (nArea < 0) return;  // a negative area is never a control point
    auto& points = LevelData::ControlPoints;
    // Fills the gap as well: nArea 2 on an empty list makes points 0, 1 and 2.
    while (static_cast<int>(points.size()) <= nArea) {
        Get().points.push_back(std::make_unique<ControlPoint>());
        points.push_back(Get().points.back().get());
    }
    ControlPoint& cp = *points[static_cast<size_t>(nArea)];
    // A second call for an area replaces its linked spawns; the old objects stay owned by the
    // State until Reset. Area 2 with three spawns gets ids 200, 201 and 202, so ids stay distinct
    // only up to 100 spawns per area.
    cp.spawns.clear();
    for (int i = 0; i < nCount; ++i) {
        auto spawn = std::make_unique<PlayerSpawn>();
        spawn->id = nArea * 100 + i;
        cp.spawns.push_back(spawn.get());
        Get().spawns.push_back(std::move(spawn));
    }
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

void HideLevelPanel() {
    Record("HideLevelPanel");
}
void SetRespawnCountdown(int nSeconds) {
    Record("Countdown " + std::to_string(nSeconds));
}
int GetChosenSpawnArea() {
    return room_fakes::Get().chosenArea;
}
void SetChosenSpawnArea(int nArea) {
    room_fakes::Get().chosenArea = nArea;
}
const char* GetMapName(int nMapIndex) {
    const auto& names = room_fakes::Get().mapNames;
    const auto it = names.find(nMapIndex);
    // The text belongs to the map entry, so the pointer lasts until that entry changes or Reset
    // runs.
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
void ClearViewKick() {
    Record("ClearViewKick");
}
void ResetMusicState() {
    Record("ResetMusicState");
}
void ClearCameraShake() {
    Record("ClearCameraShake");
}

}  // namespace RoomServices

void CharData::SpawnChar(int nSlot, const PlayerSpawn* pSpawn) {
    Record("SpawnChar " + std::to_string(nSlot) + " " +
           (pSpawn != nullptr ? std::to_string(pSpawn->id) : "(null)"));
}

namespace Physic {
void SendUnitState(int nUnit) {
    Record("SendUnitState " + std::to_string(nUnit));
}
}  // namespace Physic
