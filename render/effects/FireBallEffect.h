#pragma once
// The aimed fire-ball blast a game event announces (g_FireBallEffects, 20): a growing core, fifteen
// fire puffs released one every 0.008 s, each shedding a black smoke puff as it burns out, and five
// fast jets and twenty-five thin sparks thrown along the blast direction, drawn as streaks. It runs
// once and ends in the update after its last particle dies. Main thread, except LoadTexture
// (InitEffects on the loading thread).
#include <cstdint>

#include "engine/math/BoundBox.h"
#include "engine/math/Vector3.h"
#include "render/effects/FireBallParts.h"
#include "render/effects/Particle.h"

class CBaseTexture;
class CRenderer;
class CTextureManager;

class CFireBallEffect {
public:
    static constexpr float kPuffInterval = 0.008f;
    static constexpr int kJetCount = 5;
    static constexpr int kSparkCount = 25;
    // The strongest blast a start makes, whatever it is given: the largest strength any starter of
    // the fire-ball family writes (an aeroplane's big explosion).
    static constexpr float kMaxStrength = 1.5f;

    CFireBallEffect() = default;
    CFireBallEffect(const CFireBallEffect&) = delete;
    CFireBallEffect& operator=(const CFireBallEffect&) = delete;

    // Starts a blast at (x, y, z) along the direction (dx, dy, dz) with the strength k. The values
    // may come from a peer: any that is not finite starts nothing, the strength is cut into
    // 0 .. kMaxStrength (0 shows nothing and ends within the particles' lives) and a direction
    // longer than 1 is scaled back to length 1. The smoke of an earlier run is left to die out.
    void Start(float x, float y, float z, float dx, float dy, float dz, float k);
    // Puff nIndex (0 .. 14) around the point, pushed along the blast direction by a fifth of its size.
    void EmitPuff(int nIndex, const CVector3& vPoint);
    // Smoke particle nIndex (0 .. 14) at the point with the half-size, drifting along the blast
    // direction and rising.
    void EmitSmoke(int nIndex, float fHalfSize, const CVector3& vPoint);
    // The twelve textures: "Sprite\exp_gen_a.dds", "_d", "_f", the four fire-ball pictures, the three
    // small black smoke pictures, "Sprite\spark_shower_a.dds" and "Sprite\spark_tail_a.dds".
    void LoadTexture(CRenderer* pRenderer, CTextureManager* pTextures);
    // While active: the puffs due are released; core, released puffs (a puff below a life of 0.35,
    // or dying, releases its smoke at the midpoint between it and the origin, once), smoke, jets and
    // sparks advance. The box covers the released puffs and the smoke.
    void Update(float fFrameTime);
    // While active and visible: puffs, smoke, the core, then jets (half as wide as long) and sparks
    // (an eighth of that) as streak quads along their flight.
    void Render(CRenderer* pRenderer);

    std::int16_t m_bActive = 0;
    float m_fReleaseTimer = 0.0f;
    CVector3 m_vOrigin;
    CVector3 m_vDirection;
    std::int32_t m_nPuffCount = 0;
    float m_fStrength = 0.0f;
    CParticle m_Core;
    CParticle m_Puffs[kFirePuffCount];
    std::int16_t m_bSmokeReleased[kFirePuffCount] = {};
    CParticle m_Smoke[kFirePuffCount];
    CParticle m_Jets[kJetCount];
    CParticle m_Sparks[kSparkCount];
    CBaseTexture* m_pTextures[12] = {};
    CBoundBox m_Box;
    std::int16_t m_bVisible = 0;
};
