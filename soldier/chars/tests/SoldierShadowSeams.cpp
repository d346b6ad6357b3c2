// What the blob shadows' receiver pass reads of the game beyond the soldier, for the soldier tests
// and the soldier drawing benchmark: the game's renderer (none: they hand theirs in). The map's
// light direction comes with the level values (SoldierLevelValues.cpp).
#include "game/services/GameRenderer.h"

CRenderer* GetGameRenderer() {
    return nullptr;
}
