// The game managers live above the loader (game/world); the loader's own tests only need the
// engine-data load to link.
#include "game/loading/EngineDataServices.h"

int CreateGameManagers() {
    return 1;
}
