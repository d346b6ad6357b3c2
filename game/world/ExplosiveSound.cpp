// The landing sound of an explosive, from the effect sound list.
#include "engine/sound/SoundManager.h"
#include "game/world/ExplosiveWorld.h"

void ExplosiveWorld::PlaySound3D(int nSound, const CVector3& vPosition) {
    (void)::PlaySound3D(0, nSound, vPosition, false);
}
