// The game-state handlers' explosions (the bomb sites' blast at the end of the bomb clock, the
// server's large explosions) started on the effect pools. Main thread.
#include "net/services/GameStateServices.h"
#include "render/effects/BigExplosionEffect.h"
#include "render/effects/EffectPools.h"
#include "render/effects/ExplosionEffect.h"

bool GameServices::StartGroundExplosion(const float* pPosition, float fSize, const float* pNormal) {
    if (pPosition == nullptr || pNormal == nullptr) return false;
    CExplosionEffect* pEffect = FindIdleEffect(g_ExplosionEffects);
    if (pEffect == nullptr) return false;
    pEffect->m_fScale = fSize;
    pEffect->Start(CVector3(pPosition[0], pPosition[1], pPosition[2]),
                   CVector3(pNormal[0], pNormal[1], pNormal[2]));
    return true;
}

bool GameServices::StartBigExplosion(const float* pPosition) {
    if (pPosition == nullptr) return false;
    CBigExplosionEffect* pEffect = FindIdleEffect(g_BigExplosionEffects);
    if (pEffect == nullptr) return false;
    pEffect->m_fStrength = 1.0f;
    pEffect->Start(pPosition[0], pPosition[1], pPosition[2]);
    return true;
}
