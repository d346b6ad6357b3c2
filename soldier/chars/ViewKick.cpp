// The view kick of the local player's shots: the firing code adds each shot's kick to the pitch
// offset and notes how much of it is to return and how fast; the soldier camera adds the offset to
// the camera's pitch for one frame and lets the last kick return. Only the last kick returns, so
// quick shots leave the rest of the earlier ones in the offset. Each shot also shakes the camera
// (KickCamera). Main thread only.
#include <kv/crt/Rand.h>

#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/services/GameGlobals.h"
#include "physics/services/GlueGame.h"
#include "soldier/chars/Firing.h"
#include "soldier/chars/FiringSupport.h"
#include "soldier/chars/LocalSoldier.h"
#include "soldier/services/LocalControlValues.h"

float g_fKickPitch = 0.0f;
float g_fKickLeft = 0.0f;
float g_fKickRecovery = 0.0f;

namespace {
constexpr float kKickSettled = 1e-5f;
// A shot's two camera shakes (KickCamera): kinds, rate per unit of strength and life in seconds.
constexpr int kKickShakeFirst = 2;
constexpr int kKickShakeSecond = 1;
constexpr float kKickShakeRate = 40.0f;
constexpr float kKickShakeLife = 0.1f;
}

float ApplyViewKick() {
    const float fOffset = g_fKickPitch;
    if (g_pCamera != nullptr) g_pCamera->m_fPitch += fOffset;
    if (std::fabs(g_fKickLeft) > kKickSettled) {
        const float d = g_fKickRecovery * g_fFrameTime;
        if (g_fKickPitch > 0.0f) {
            g_fKickPitch -= d;
            g_fKickLeft -= d;
            if (g_fKickLeft < 0.0f) g_fKickLeft = 0.0f;
        } else {
            g_fKickPitch += d;
            g_fKickLeft += d;
            if (g_fKickLeft > 0.0f) g_fKickLeft = 0.0f;
        }
    }
    return fOffset;
}

void KickCamera(float fStrength) {
    for (const int nKind : {kKickShakeFirst, kKickShakeSecond}) {
        const float a = fStrength + firing::Random01() * fStrength * 0.5f;
        const float b = (kv_rand() & 1) != 0 ? a * kKickShakeRate : -a * kKickShakeRate;
        (void)AddCameraShake(nKind, a, b, kKickShakeLife, 0.0f, 0.0f);
    }
}
