#pragma once
// One particle step with the velocity scaled for that step only: the puffs that slow to a halt
// early in their lives keep their launch velocity and move by a shrinking share of it.
#include <cstdint>

#include "render/effects/Particle.h"

// CParticle::Update (dt) with the velocity times fScale during the step; the stored velocity is
// put back afterwards. The step's result.
inline std::int16_t StepWithVelocityScale(CParticle& particle, float fScale, float dt) {
    const CVector3 vKept = particle.m_vVelocity;
    particle.m_vVelocity = vKept.Scale(fScale);
    const std::int16_t bAlive = particle.Update(dt);
    particle.m_vVelocity = vKept;
    return bAlive;
}
