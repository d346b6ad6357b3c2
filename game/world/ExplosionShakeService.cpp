// The game-state handlers' explosion shake: the shots' shake, with the handler's strength as the
// radius within which the camera shakes.
#include "net/services/GameStateServices.h"
#include "soldier/chars/ShotDamage.h"

void GameServices::ShakeCameraByExplosion(const float* pPosition, float fStrength) {
    if (pPosition == nullptr) return;
    ::ShakeCameraByExplosion(pPosition[0], pPosition[1], pPosition[2], fStrength);
}
