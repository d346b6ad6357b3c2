// game/loading is not built yet: no loading thread, no game managers, no map list. Delete this
// file when the loading code lands.
#include "engine/services/LoadingThread.h"
#include "game/absent/AbsentLog.h"
#include "game/loading/GameManagers.h"
#include "net/services/RoomServices.h"

char g_szMapName[kMapNameSize] = {};
std::atomic<int16_t> g_bEngineDataLoaded{0};

int16_t PrepareLoadingScreen(void*) {
    return 1;
}
void StartLoadingThread(void*) {
    absent::LogMissing("loading thread not built yet");
}
void ReleaseGameManagers() {}
void BuildMapNameList() {}
int LobbyMenuHoverTest(WPARAM, LPARAM) {
    return 0;
}

const char* RoomServices::GetMapName(int) {
    return nullptr;
}
