#pragma once
// What a helicopter's rotor blows up: over ground, sandy dust thrown outward (one particle every
// 0.01 s, thirty at most); over water, white spray drawn with the water texture and, every 0.3 s, a
// flat ring spreading on the water (three at most). Pool g_DustWindEffects (40), handed out one per
// helicopter at level load and driven by the vehicle physics (EffectGlue), which also writes the
// scale, the intensity and the over-water flag. Main thread, except LoadTexture (InitEffects).
#include <cstdint>

#include "engine/math/BoundBox.h"
#include "engine/math/Vector3.h"
#include "render/effects/Particle.h"

class CBaseTexture;
class CRenderer;
class CTextureManager;

class CDustWindEffect {
public:
    static constexpr int kParticleCount = 30;
    static constexpr int kRingCount = 3;
    static constexpr float kDustInterval = 0.01f;
    static constexpr float kRingInterval = 0.3f;
    static constexpr std::int32_t kOverGround = 0;
    static constexpr std::int32_t kOverWater = 1;

    // An idle instance starts with its timers at 0 and every particle and ring dead; either way it
    // emits again.
    void Start();
    // Ends the emission of an active instance; what exists dies out.
    void Stop();
    // The point on the ground or water under the rotor; a point that is not finite is not taken.
    void SetPosition(float x, float y, float z);
    // Throws one dust (over ground) or spray (over water) particle outward from the point.
    void EmitDust(const CVector3& vPosition, CParticle& particle, std::int32_t nOverWater) const;
    // Lays ring n flat on the water at the point, turned at random about the vertical.
    void EmitRing(int n, const CVector3& vPosition);
    // Ring n spreads (its speed slowing to 100 x scale) and ages; true while it lives.
    bool UpdateRing(int n, float dt);
    // The first particle or ring whose life is not above 0; null or -1 when all live.
    [[nodiscard]] CParticle* FindFreeParticle();
    [[nodiscard]] int FindFreeRing() const;
    // "Sprite\dustwind.dds", "Sprite\waterwind.dds", "Sprite\splash_water_wake3.dds".
    void LoadTexture(CRenderer* pRenderer, CTextureManager* pTextures);
    // While active: emission at the two intervals while emitting (rings only over water), then the
    // particles and rings age. Idle once stopped and all have died.
    void Update(float fFrameTime);
    // While active and visible: the rings as flat squares, then the dust and the spray particles.
    void Render(CRenderer* pRenderer);

    float m_fTotalTime = 0.0f;
    float m_fDustTimer = 0.0f;
    float m_fRingTimer = 0.0f;
    std::int16_t m_bActive = 0;
    std::int16_t m_bEmitting = 0;
    float m_fScale = 1.0f;
    float m_fIntensity = 1.0f;
    CParticle m_Particles[kParticleCount];
    CVector3 m_vRingDirections[kRingCount];
    CVector3 m_vRingSides[kRingCount];
    float m_fRingLives[kRingCount] = {};
    CVector3 m_vRingPositions[kRingCount];
    float m_fRingSizes[kRingCount] = {};
    float m_fRingSpeeds[kRingCount] = {};
    CVector3 m_vPosition;
    std::int32_t m_nOverWater = kOverGround;
    CBaseTexture* m_pDustTexture = nullptr;
    CBaseTexture* m_pWaterTexture = nullptr;
    CBaseTexture* m_pWakeTexture = nullptr;
    CBoundBox m_Box;
    std::int16_t m_bVisible = 0;
};
