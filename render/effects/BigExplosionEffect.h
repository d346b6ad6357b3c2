#pragma once
// The explosion of a destroyed vehicle or of a bomb (g_BigExplosionEffects, 10): a growing core,
// fifteen fire puffs released one every 0.01 s, each shedding black smoke, five fire jets shot
// straight up, three columns of fifteen rising smoke puffs and two flat fire rings on the ground,
// the second 0.1 s after the first. The vehicle-kill path writes the strength first; the bomb path
// starts with whatever strength the instance holds. It runs once and ends in the update after its
// last particle dies (the rings do not keep it). Main thread, except LoadTexture (InitEffects).
#include <cstdint>

#include "engine/math/BoundBox.h"
#include "engine/math/Vector3.h"
#include "render/effects/FireBallParts.h"
#include "render/effects/Particle.h"

class CBaseTexture;
class CRenderer;
class CTextureManager;

class CBigExplosionEffect {
public:
    static constexpr float kPuffInterval = 0.01f;
    static constexpr float kRingDelayStep = 0.1f;  // ring n waits n x this
    static constexpr int kJetCount = 5;
    static constexpr int kPlumeCount = 3;
    static constexpr int kPlumeLength = 15;
    static constexpr int kRingCount = 2;

    CBigExplosionEffect() = default;
    CBigExplosionEffect(const CBigExplosionEffect&) = delete;
    CBigExplosionEffect& operator=(const CBigExplosionEffect&) = delete;

    // Starts at (x, y, z) with the strength the instance holds (0 or below shows nothing and ends
    // within the particles' lives). A point or a strength that is not finite starts nothing. Random
    // draws from the calling thread's kv_rand.
    void Start(float x, float y, float z);
    // Puff nIndex (0 .. 14) around the point.
    void EmitPuff(int nIndex, const CVector3& vPoint);
    // Smoke particle nIndex (0 .. 14) up to 75 x strength above the point, the half-size times the
    // strength, rising.
    void EmitSmoke(int nIndex, float fHalfSize, const CVector3& vPoint);
    // The fifteen textures: the first ten of CFireBallEffect, "Sprite\fire_ring_org_a.dds",
    // "Sprite\smk_p_out_blk_a.dds" and "Sprite\smk_p_out_trans_a.dds" .. "_c".
    void LoadTexture(CRenderer* pRenderer, CTextureManager* pTextures);
    // While active: the puffs due are released; core, released puffs (a puff below 0.7 of its life
    // span releases its smoke at its position, once), smoke, jets and plumes advance; each ring runs
    // down its delay and then ages and grows by the frame time plus what the delay went below 0.
    // The box covers core, puffs, smoke, jets and plumes.
    void Update(float fFrameTime);
    // While active and visible: smoke, each plume, puffs, jets, the core, then the rings whose delay
    // is used up as flat squares on the ground (their texture also set on stage 0).
    void Render(CRenderer* pRenderer);

    std::int16_t m_bActive = 0;
    float m_fReleaseTimer = 0.0f;
    CVector3 m_vPosition;
    float m_fStrength = 1.0f;
    std::int32_t m_nPuffCount = 0;
    CParticle m_Core;
    CParticle m_Puffs[kFirePuffCount];
    std::int16_t m_bSmokeReleased[kFirePuffCount] = {};
    CParticle m_Smoke[kFirePuffCount];
    CParticle m_Jets[kJetCount];
    float m_fRingDelay[kRingCount] = {};
    float m_fRingLife[kRingCount] = {};
    float m_fRingLifeSpan[kRingCount] = {};
    float m_fRingSize[kRingCount] = {};
    float m_fRingGrowth[kRingCount] = {};
    CParticle m_Plumes[kPlumeCount * kPlumeLength];  // plume g: particles 15g .. 15g + 14
    CBaseTexture* m_pTextures[15] = {};
    CBoundBox m_Box;
    std::int16_t m_bVisible = 0;

private:
    void EmitPlume(int nPlume, float k);
    void AdvanceRings(float dt);
    void DrawRings(CRenderer* pRenderer);
};
