/*
 * Advances one camera-facing particle by a time step and turns its state into four coloured,
 * textured vertices. Both operations test the remaining life first, so a dead particle neither
 * moves nor draws. BuildBillboard reads the position, spin and size that Update leaves behind, and
 * takes the camera axes from the renderer's view matrix, which therefore has to be current when
 * the square is built.
 */
#include "render/effects/Particle.h"

#include <cmath>

#include "engine/renderer/Renderer.h"
#include "game/leveldata/SpriteVertex.h"

namespace {

constexpr float kDegreesToRadians = 0.01745329f;

// A channel of 0..1 as a byte; out-of-range and not-a-number values are cut, so a stray value of
// an effect never wraps into another colour.
std::uint32_t ParticleChannel(float fValue) {
    const float fScaled = fValue * 255.0f;
    // The negated test also catches not-a-number, which fails every comparison and would otherwise
    // reach the integer cast.
    if (!(fScaled > 0.0f)) return 0;
    if (fScaled >= 255.0f) return 255;
    return static_cast<std::uint32_t>(fScaled);
}

}  // namespace

std::int16_t CParticle::Update(float dt) {
    if (!(m_fLife > 0.0f)) return 0;
    m_fLife -= dt;
    if (m_fLife < 0.0f) return 0;
    m_vPrevPos = m_vPos;
    m_vPos = m_vPos.Add(m_vVelocity.Scale(dt));
    if (m_bSpin != 0) {
        m_fSpinAngle += dt * m_fSpinSpeed;
        if (m_fSpinAngle > 360.0f) {
            m_fSpinAngle = 0.0f;
        } else if (m_fSpinAngle < 0.0f) {
            m_fSpinAngle = 360.0f;
        }
    }
    // Drag comes after the move and before this step's force: with a drag of 2 and a dt of 0.1,
    // 80% of the velocity is kept.
    m_vVelocity = m_vVelocity.Subtract(m_vVelocity.Scale(dt * m_fDrag));
    m_vForce.y -= m_fGravity * kParticleGravity;
    m_vVelocity = m_vVelocity.Add(m_vForce.Scale(dt));
    m_vForce = CVector3();
    m_fSize += m_fGrowth * dt;
    return 1;
}

std::int16_t CParticle::BuildBillboard(const CRenderer* pRenderer, SpriteVertex* pOut) const {
    if (!(m_fLife > 0.0f)) return 0;
    const float(*m)[4] = pRenderer->m_matView.m;
    // The camera's axes stand in the columns of the view matrix, so each is read down the rows.
    const CVector3 vRight(m[0][0], m[1][0], m[2][0]);
    const CVector3 vUp(m[0][1], m[1][1], m[2][1]);
    const float fTheta = m_bSpin != 0 ? m_fSpinAngle * kDegreesToRadians : 0.0f;
    const float c = std::cos(fTheta) * m_fSize;
    const float s = std::sin(fTheta) * m_fSize;
    const std::uint32_t dwColor = ParticleChannel(m_fAlpha) << 24 | ParticleChannel(m_fColor[0]) << 16 |
                                  ParticleChannel(m_fColor[1]) << 8 | ParticleChannel(m_fColor[2]);
    const CVector3 corners[4] = {
        m_vPos.Add(vUp.Scale(c + s)).Add(vRight.Scale(s - c)),
        m_vPos.Add(vUp.Scale(s - c)).Subtract(vRight.Scale(c + s)),
        m_vPos.Add(vUp.Scale(c - s)).Add(vRight.Scale(c + s)),
        m_vPos.Subtract(vUp.Scale(c + s)).Add(vRight.Scale(c - s)),
    };
    constexpr float kUv[4][2] = {{0.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
    for (int i = 0; i < 4; ++i) pOut[i].Set(corners[i], dwColor, kUv[i][0], kUv[i][1]);
    return 1;
}
