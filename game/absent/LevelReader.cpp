// The map readers of game/world are not built yet: no level loads, so a "/map" fails at once and
// the loader's own failure path runs (the "m409" box, the room left). Delete this file when the
// level loader lands.
#include "game/absent/AbsentLog.h"
#include "game/loading/AbsentOwners.h"
#include "game/loading/LoadingThread.h"

char g_szLevelName[256] = {};

// Loading thread: the line goes through the main window like every loader line.
int16_t ReadLevelData(const char*) {
    absent::LogMissing("level loader not built yet: the map is not loaded");
    return -1;
}
