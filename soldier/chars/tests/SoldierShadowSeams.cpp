// What the blob shadows' receiver pass reads of the game beyond the soldier: the game's renderer
// (none: the drawing tests hand theirs in) and the map's light direction (the map lights come from
// the recording seams instead).
#include "engine/math/Vector3.h"
#include "game/services/GameRenderer.h"

CVector3 g_vLightDirection;

CRenderer* GetGameRenderer() {
    return nullptr;
}
