// The view kick of the local player's shots: the firing code adds each shot's kick to the pitch
// offset and notes how much of it is to return and how fast; the soldier camera adds the offset to
// the camera's pitch for one frame and lets the last kick return. Only the last kick returns, so
// quick shots leave the rest of the earlier ones in the offset. Main thread only.
#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/services/GameGlobals.h"
#include "soldier/chars/LocalSoldier.h"
#include "soldier/services/LocalControlValues.h"

float g_fKickPitch = 0.0f;
float g_fKickLeft = 0.0f;
float g_fKickRecovery = 0.0f;

namespace {
constexpr float kKickSettled = 1e-5f;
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
