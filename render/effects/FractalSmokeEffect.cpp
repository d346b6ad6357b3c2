/*
 * Lays a smoke trail behind a moving emitter. SetPosition only records where the emitter is;
 * Update then places the puffs that are due along the line from the last emission point to that
 * position, so their spacing does not depend on the frame rate. Slots are filled in order first,
 * and afterwards a dead puff is emitted again in its own slot. Each emission moves m_vLastEmit
 * forward, so the next one measures from there. Stop ends both kinds of emission and the trail
 * lasts until its puffs have died.
 */
#include "render/effects/FractalSmokeEffect.h"

#include <kv/d3d8/D3D8.h>

#include <cmath>

#include "render/effects/EffectFrame.h"
#include "render/effects/SmokeDraws.h"
#include "render/effects/TrailMath.h"
#include "render/effects/TrailViewDirection.h"

namespace {

// The timer starts below zero, so the first puff comes 0.1 s later than the interval alone would
// bring it.
constexpr float kFractalFirstDelay = -0.1f;
constexpr float kFractalLife = 1.5f;
constexpr float kFractalAlpha = 0.65f;

// Fade in over the first tenth of the life, out over the second half.
float FractalFade(const CParticle& particle) {
    const float f = particle.m_fLife;
    const float T = particle.m_fLifeSpan;
    if (f < T / 2.0f) return f / (T / 2.0f);
    // For a life span of 1.5 s, 1.425 s left gives 0.5 while fading in, and 0.375 s left gives 0.5
    // while fading out.
    if (f > 0.9f * T) return 1.0f - (f - 0.9f * T) / (0.1f * T);
    return 1.0f;
}

}  // namespace

void CFractalSmokeEffect::Start(float x, float y, float z) {
    if (!IsFiniteEffectPoint(x, y, z)) return;
    m_bActive = 1;
    m_bEmitting = 1;
    m_fEmitTimer = kFractalFirstDelay;
    // Puffs of an earlier run are dropped at once, because Update and Render stop at this count.
    m_nUsedCount = 0;
    // All three points start equal, so the first stretch of path begins here and not where an
    // earlier run ended.
    m_vStart = m_vEmitter = m_vLastEmit = CVector3(x, y, z);
}

void CFractalSmokeEffect::SetPosition(float x, float y, float z) {
    if (IsFiniteEffectPoint(x, y, z)) m_vEmitter = CVector3(x, y, z);
}

void CFractalSmokeEffect::Stop() {
    m_bEmitting = 0;
    m_fEmitTimer = 0.0f;
}

void CFractalSmokeEffect::EmitParticle(CParticle& particle, const CVector3& vPoint) {
    // Dead slots are used again, so this function sets the particle's state afresh instead of
    // relying on what the last puff left.
    particle.m_fLife = particle.m_fLifeSpan = kFractalLife + SmokeS() * 0.5f;
    particle.m_vPos = particle.m_vPrevPos = vPoint.Add(CVector3(SmokeS() * 8.0f, SmokeS() * 8.0f, SmokeS() * 8.0f));
    particle.m_bSpin = 1;
    particle.m_fSpinAngle = SmokeS() * 360.0f;
    particle.m_fSpinSpeed = SmokeS() * 60.0f;
    particle.m_vVelocity = CVector3();
    particle.m_fDrag = 0.0f;
    particle.m_fAlpha = 1.0f;
    particle.m_fGravity = 0.0f;
    particle.m_fSize = SmokeR() * 4.5f + 3.5f;
    particle.m_fGrowth = SmokeR() * 4.5f + 2.5f;
    // One draw for all three channels keeps the puff a neutral grey.
    const float g = SmokeR() * 0.3f + 0.4f;
    particle.m_fColor[0] = particle.m_fColor[1] = particle.m_fColor[2] = g;
    particle.m_nTexture = kv_rand() % kTextureCount;
}

void CFractalSmokeEffect::LoadTexture(CRenderer* pRenderer, CTextureManager* pTextures) {
    static constexpr const char* kFiles[kTextureCount] = {"Sprite\\smk_p_fractal_twht_a.dds",
                                                          "Sprite\\smk_p_fractal_twht_b.dds",
                                                          "Sprite\\smk_p_fractal_twht_c.dds"};
    LoadEffectTextures(pRenderer, pTextures, kFiles, m_pTextures, kTextureCount);
}

CVector3 CFractalSmokeEffect::PathPoint(float f) const {
    // A share of 0 gives the last emission point and 1 the emitter's present position.
    return m_vLastEmit.Add(m_vEmitter.Subtract(m_vLastEmit).Scale(f));
}

void CFractalSmokeEffect::Update(float fFrameTime) {
    if (m_bActive == 0) return;
    m_fEmitTimer += fFrameTime;
    // Cleared here and set again below by a live puff or by emission; a trail stopped before its
    // first puff therefore ends in this update.
    if (m_nUsedCount > 0 || m_bEmitting == 0) m_bActive = 0;
    while (m_nUsedCount < kParticleCount && m_bEmitting == 1 && m_fEmitTimer > kEmitInterval) {
        // The share is taken of the path still left. With four intervals on the timer the shares
        // are 1/4, 1/3 and 1/2, which puts puffs at 1/4, 1/2 and 3/4 of the whole stretch. This
        // holds only because the timer and m_vLastEmit both move on in each pass.
        const CVector3 p = PathPoint(kEmitInterval / m_fEmitTimer);
        CParticle& particle = m_Particles[m_nUsedCount];
        EmitParticle(particle, p);
        // Taken off first, so what remains is the age the new puff should already have.
        m_fEmitTimer -= kEmitInterval;
        (void)particle.Update(m_fEmitTimer);
        ++m_nUsedCount;
        m_vLastEmit = p;
    }
    for (int n = 0; n < m_nUsedCount; ++n) {
        CParticle& particle = m_Particles[n];
        if (particle.Update(fFrameTime) != 0) {
            m_bActive = 1;
            continue;
        }
        // After Stop a dead slot stays dead, which lets the trail run out.
        if (m_bEmitting != 1) continue;
        // Dead for |L| already: emitted again that far back along the path, and aged by it.
        const float fLate = std::fabs(particle.m_fLife);
        // A puff that died just now gives a share of 1, the emitter itself; one that is a full
        // interval late gives 1/2, halfway back to the last emission point.
        const CVector3 p = PathPoint(kEmitInterval / (fLate + kEmitInterval));
        EmitParticle(particle, p);
        (void)particle.Update(fLate);
        m_vLastEmit = p;
    }
    // A trail that still emits belongs to its projectile, even after a frame longer than any puff
    // lives: it must not look idle to the spawn rule while its owner still moves it.
    if (m_bEmitting == 1) m_bActive = 1;
    ResetEffectBox(m_Box);
    GrowParticleBounds(m_nUsedCount, m_Particles, m_Box);
    StoreEffectVisibility(m_bActive, m_Box, m_bVisible);
}

void CFractalSmokeEffect::Render(CRenderer* pRenderer) {
    if (pRenderer == nullptr || !BeginEffectGroup(m_bActive, m_bVisible, m_Box)) return;
    for (int n = 0; n < m_nUsedCount; ++n) {
        CParticle& particle = m_Particles[n];
        if (particle.m_fLife > 0.0f) particle.m_fAlpha = kFractalAlpha * FractalFade(particle);
    }
    // Ordinary alpha blending depends on the drawing order, so the order is chosen by whether the
    // trail runs along the view direction or against it. An emitter still at its start gives 0 and
    // no reversal.
    const bool bReverse = GetTrailViewDirection(*pRenderer).Dot(m_vEmitter.Subtract(m_vStart)) > 0.0f;
    for (int nSlot = 0; nSlot < kTextureCount; ++nSlot)
        (void)DrawParticles(pRenderer, m_nUsedCount, m_Particles, nSlot, m_pTextures[nSlot], D3DBLEND_SRCALPHA,
                            D3DBLEND_INVSRCALPHA, bReverse);
    EndEffectGroup();
}
