// What the blob shadows' receiver pass reads of the game beyond the soldier, for the soldier tests
// and the soldier drawing benchmark: the game's renderer (none: they hand theirs in) and the map's
// light direction (the soldier reads the map's lights through the recording seams instead).
#include "engine/math/Vector3.h"
#include "game/services/GameRenderer.h"

CVector3 g_vLightDirection;

CRenderer* GetGameRenderer() {
    return nullptr;
}
