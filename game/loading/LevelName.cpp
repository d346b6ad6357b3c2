// The name of the map being loaded: the level loader copies it in, every map reader builds its
// file names from it, the loading screen empties it for a new load.
#include "game/loading/LoadingOwners.h"

char g_szLevelName[256] = {};
