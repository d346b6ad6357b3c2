// The loading thread, the game managers and the map list of game/loading are not built yet: no
// thread starts, no manager is made, no map is listed. Delete this file when they land.
#include "engine/services/LoadingThread.h"
#include "game/absent/AbsentLog.h"
#include "game/loading/EngineDataServices.h"
#include "game/loading/GameManagers.h"
#include "net/services/RoomServices.h"

char g_szMapName[kMapNameSize] = {};

int16_t PrepareLoadingScreen(void*) {
    return 1;
}
void StartLoadingThread(void*) {
    absent::LogMissing("loading thread not built yet");
}
// No loader ever runs, so a "/map" is never only queued.
bool QueueMapLoad(const char*) {
    return false;
}
int CreateGameManagers() {
    return 1;
}
void ReleaseGameManagers() {}
void BuildMapNameList() {}
int LobbyMenuHoverTest(WPARAM, LPARAM) {
    return 0;
}

const char* RoomServices::GetMapName(int) {
    return nullptr;
}
