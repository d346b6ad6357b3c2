// What the blob shadows' receiver pass reads of the game beyond the soldier, for the soldier
// programs: the game's renderer (none: the drawing tests hand theirs in) and the map's light
// direction (the soldier reads the map's lights through the recording seams instead). A program
// that defines them itself does not take these.
#include "engine/math/Vector3.h"
#include "game/services/GameRenderer.h"

CVector3 g_vLightDirection;

CRenderer* GetGameRenderer() {
    return nullptr;
}
