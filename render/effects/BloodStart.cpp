// The in-game command handlers' blood (render/effects CommandEffects.h): a kind-0 burst on the first
// idle instance of g_BloodEffects. This file holds this call alone, so a program that links a
// recording stand-in of it never pulls it in. Main thread only.
#include "render/effects/BloodEffect.h"
#include "render/effects/CommandEffects.h"
#include "render/effects/EffectPools.h"

void Effects::StartBlood(const CVector3& vPosition, const CVector3& vDirection) {
    CBloodEffect* pBlood = FindIdleEffect(g_BloodEffects);
    if (pBlood != nullptr)
        pBlood->Start(vPosition.x, vPosition.y, vPosition.z, vDirection.x, vDirection.y, vDirection.z, 0);
}
