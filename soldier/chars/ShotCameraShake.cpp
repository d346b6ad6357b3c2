// The camera shake of an explosion, scaled by the camera's distance to it.
#include <algorithm>
#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/services/GameGlobals.h"
#include "physics/services/GlueGame.h"
#include "soldier/chars/ShotDamage.h"

namespace {
constexpr int kExplosionShakeKind = 3;
}  // namespace

void ShakeCameraByExplosion(float x, float y, float z, float fRadius) {
    if (g_pCamera == nullptr || !(fRadius > 0.0f)) return;
    const CVector3 d = g_pCamera->m_vEye.Subtract(CVector3(x, y, z));
    const float fDistance = std::sqrt(d.LengthSq());
    if (!(fDistance < fRadius)) return;  // also a point that is not a number
    const float e = std::min(1.0f - fDistance / fRadius, 1.0f);
    (void)AddCameraShake(kExplosionShakeKind, 2.0f * e, 300.0f * e, 2.0f, 3.0f, 0.0f);
}
