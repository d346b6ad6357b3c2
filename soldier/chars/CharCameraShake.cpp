// The in-game command handlers' explosion shake at a point. In a file of its own, so that programs
// with their own stand-in of the handlers' call keep it.
#include "soldier/chars/Char.h"
#include "soldier/chars/ShotDamage.h"

namespace {
constexpr float kCommandShakeRadius = 500.0f;  // the radius the shots' own explosions shake within
}  // namespace

void CharData::ShakeCameraByExplosion(const CVector3& vPosition) {
    ::ShakeCameraByExplosion(vPosition.x, vPosition.y, vPosition.z, kCommandShakeRadius);
}
