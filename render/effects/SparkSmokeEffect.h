#pragma once
// A thrown smoke device on the ground: for 20 s it gives off rising white smoke (40 puffs, one
// every 0.1 s, each living 4 s) and arcing sparks (15 triplets, one every 0.04 s, each living
// 0.6 s), then its particles die out. The three members of a triplet follow one path 0.12 s apart
// and are drawn as one ribbon through them. The thrown-weapon detonation starts it. Pool
// g_SparkSmokeEffects (20). Main thread, except LoadTexture (InitEffects).
#include <cstdint>

#include "engine/math/BoundBox.h"
#include "engine/math/Vector3.h"
#include "render/effects/Particle.h"

class CBaseTexture;
class CRenderer;
class CTextureManager;

class CSparkSmokeEffect {
public:
    static constexpr int kSmokeCount = 40;
    static constexpr int kTripletCount = 15;
    static constexpr float kSmokeInterval = 0.1f;
    static constexpr float kSparkInterval = 0.04f;
    static constexpr float kTripletDelay = 0.12f;  // between two members of a triplet
    static constexpr float kEmitDuration = 20.0f;

    // Active and emitting at the point, one puff and one triplet out at once, timers 0. A point
    // that is not finite starts nothing.
    void Start(float x, float y, float z);
    // One puff: life 4 s, spread 10 to each side, thrown outward, rising (gravity -2 to -3), large
    // and growing fast.
    static void EmitSmoke(CParticle& particle, const CVector3& vPoint);
    // Triplet nTriplet (0..14) from the point: a spark thrown mostly upward at 160 to 240 units a
    // second, falling with 80 times gravity, life 0.6 s; members 1 and 2 are copies of member 0.
    // Out-of-range triplets are ignored.
    void EmitSpark(int nTriplet, const CVector3& vPoint);
    // "Sprite\spark_tail_b.dds" (sparks) and "Sprite\smk_p_none_wht_b.dds" (smoke).
    void LoadTexture(CRenderer* pRenderer, CTextureManager* pTextures);
    // While active: 20 s of emission at the two intervals (never past the arrays), every puff and
    // triplet aged, dead ones emitted again while emitting; the box covers the counted puffs.
    void Update(float fFrameTime);
    // While active and visible: the counted puffs (alpha from their life, source alpha over the
    // frame), then each counted live triplet as a 6-vertex strip 7 units wide through its members,
    // additive (SRCCOLOR, ONE).
    void Render(CRenderer* pRenderer);

    std::int16_t m_bActive = 0;
    std::int16_t m_bEmitting = 0;
    float m_fSmokeTimer = 0.0f;
    float m_fSparkTimer = 0.0f;
    float m_fElapsed = 0.0f;
    CVector3 m_vPosition;
    std::int32_t m_nSmokeCount = 0;
    std::int32_t m_nSparkCount = 0;
    CParticle m_Smoke[kSmokeCount];
    CParticle m_Sparks[kTripletCount * 3];  // triplet k: 3k, 3k + 1, 3k + 2
    CBaseTexture* m_pSparkTexture = nullptr;
    CBaseTexture* m_pSmokeTexture = nullptr;
    CBoundBox m_Box;
    std::int16_t m_bVisible = 0;

private:
    // Ages the triplet's later members by t less their delays (only those already out).
    void AdvanceLaterMembers(int nTriplet, float t);
};
