#include "soldier/chars/AngleMath.h"

#include <cmath>

namespace CharAngles {

float WrapAngle360(float fAngle) {
    // A value that is not finite would make the integer step undefined; it counts as 0.
    if (!std::isfinite(fAngle)) return 0.0f;
    if (fAngle >= 0.0f) {
        if (fAngle <= 360.0f) return fAngle;
        return fAngle - static_cast<float>(static_cast<int>(fAngle * (1.0f / 360.0f))) * 360.0f;
    }
    return fAngle + 360.0f * static_cast<float>(static_cast<int>(-fAngle / 360.0f)) + 360.0f;
}

float LerpAngle(float fFrom, float fTo, float t) {
    // An angle outside 0..360 is only brought back by one turn; the caller's next step wraps it.
    if (fFrom > 360.0f) return fFrom - 360.0f;
    if (fFrom < 0.0f) return fFrom + 360.0f;
    if (std::fabs(fTo - fFrom) > std::fabs(fTo + 360.0f - fFrom))
        return fFrom * (1.0f - t) + (fTo + 360.0f) * t;
    if (std::fabs(fTo - fFrom) > std::fabs(fTo - (fFrom + 360.0f)))
        return (fFrom + 360.0f) * (1.0f - t) + fTo * t;
    return fFrom * (1.0f - t) + fTo * t;
}

}  // namespace CharAngles
