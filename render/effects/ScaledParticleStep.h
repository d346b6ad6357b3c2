#pragma once
// One particle step with the velocity scaled for that step only: the puffs that slow to a halt
// early in their lives keep their launch velocity and move by a shrinking share of it.
#include <cstdint>

#include "render/effects/Particle.h"

// The share of its speed a puff keeps that moves only while more than fStill of its life is left:
// ((life / life span - fStill) / (1 - fStill))^2, and 0 once it is not.
inline float EarlySpeedShare(const CParticle& particle, float fStill) {
    const float fShare = particle.m_fLife / particle.m_fLifeSpan;
    if (!(fShare > fStill)) return 0.0f;
    const float k = (fShare - fStill) / (1.0f - fStill);
    return k * k;
}

// CParticle::Update (dt) with the velocity times fScale during the step; the stored velocity is
// put back afterwards. The step's result.
inline std::int16_t StepWithVelocityScale(CParticle& particle, float fScale, float dt) {
    const CVector3 vKept = particle.m_vVelocity;
    particle.m_vVelocity = vKept.Scale(fScale);
    const std::int16_t bAlive = particle.Update(dt);
    particle.m_vVelocity = vKept;
    return bAlive;
}
