// The in-game command handlers' explosion starters (CommandEffects.h) over the effect pools. This
// file holds these three calls alone, so a program that links the handlers' recording fakes never
// pulls it in. Main thread only.
#include "render/effects/BigExplosionEffect.h"
#include "render/effects/CommandEffects.h"
#include "render/effects/EffectPools.h"
#include "render/effects/FireBallEffect.h"
#include "render/effects/SmallExplosionEffect.h"

void Effects::StartBigExplosion(const CVector3& vPosition, float fScale) {
    CBigExplosionEffect* pEffect = FindIdleEffect(g_BigExplosionEffects);
    if (pEffect == nullptr) return;
    pEffect->m_fStrength = fScale;
    pEffect->Start(vPosition.x, vPosition.y, vPosition.z);
}

void Effects::StartSmallExplosion(const CVector3& vPosition) {
    CSmallExplosionEffect* pEffect = FindIdleEffect(g_SmallExplosionEffects);
    if (pEffect == nullptr) return;
    pEffect->m_fScale = 1.0f;
    pEffect->Start(vPosition, CVector3(0.0f, 1.0f, 0.0f));
}

bool Effects::StartFireBall(const CVector3& vPosition, const CVector3& vDirection, float fStrength) {
    CFireBallEffect* pEffect = FindIdleEffect(g_FireBallEffects);
    if (pEffect == nullptr) return false;
    pEffect->Start(vPosition.x, vPosition.y, vPosition.z, vDirection.x, vDirection.y, vDirection.z,
                   fStrength);
    return true;
}
