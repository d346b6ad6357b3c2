// The camera shake of a shot or a blow: two impulses, the second kind after the first, of a
// strength a little above the shot's and a rate of either sign. Main thread only.
#include <kv/crt/Rand.h>

#include <initializer_list>

#include "physics/services/GlueGame.h"
#include "soldier/chars/Firing.h"
#include "soldier/chars/FiringSupport.h"

namespace {
constexpr int kKickShakeFirst = 2;
constexpr int kKickShakeSecond = 1;
constexpr float kKickShakeRate = 40.0f;  // per unit of strength
constexpr float kKickShakeLife = 0.1f;   // seconds
}  // namespace

void KickCamera(float fStrength) {
    for (const int nKind : {kKickShakeFirst, kKickShakeSecond}) {
        const float a = fStrength + firing::Random01() * fStrength * 0.5f;
        const float b = (kv_rand() & 1) != 0 ? a * kKickShakeRate : -a * kKickShakeRate;
        (void)AddCameraShake(nKind, a, b, kKickShakeLife, 0.0f, 0.0f);
    }
}
