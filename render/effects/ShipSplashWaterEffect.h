#pragma once
// The spray thrown up at a boat's bow: one of 13 particles every 0.04 s, thrown back against the
// emitter's direction and up by the intensity, falling back under ten times gravity. Stop only ends
// the emission. Pool g_ShipSplashWaterEffects (30), handed out two per boat at level load and driven
// by the vehicle physics (EffectGlue). Main thread, except LoadTexture (InitEffects).
#include <cstdint>

#include "engine/math/BoundBox.h"
#include "engine/math/Vector3.h"
#include "render/effects/Particle.h"

class CBaseTexture;
class CRenderer;
class CTextureManager;

class CShipSplashWaterEffect {
public:
    static constexpr int kParticleCount = 13;
    static constexpr float kEmitInterval = 0.04f;

    // An idle spray starts with every particle dead; either way it emits again.
    void Start();
    // Moves the emitter; a position or direction that is not finite is not taken.
    void SetEmitter(const CVector3& vPosition, const CVector3& vDirection);
    void Stop();
    // Throws the particle from the emitter (life 0.52 s).
    void Emit(CParticle& particle);
    // The first particle whose life is not above 0; null when all 13 live.
    [[nodiscard]] CParticle* FindFreeParticle();
    // "Sprite\ship_splash_water.dds".
    void LoadTexture(CRenderer* pRenderer, CTextureManager* pTextures);
    // While active: the particles age; while emitting, one particle per 0.04 s owed into a free
    // slot (none free: that emission is skipped). Idle once stopped and every particle has died.
    void Update(float fFrameTime);
    // While active and visible: the live particles, alpha from the intensity and their life.
    void Render(CRenderer* pRenderer);

    std::int16_t m_bActive = 0;
    std::int16_t m_bEmitting = 0;
    float m_fEmitTimer = 0.0f;
    float m_fSize = 1.0f;
    float m_fIntensity = 1.0f;
    CParticle m_Particles[kParticleCount];
    CVector3 m_vPosition;
    CVector3 m_vDirection;
    CBaseTexture* m_pTexture = nullptr;
    CBoundBox m_Box;
    std::int16_t m_bVisible = 0;
};
