#pragma once
// A column of black smoke that follows a source for its first 3 s: 20 puffs in a ring, one every
// 0.02 s, emitted between the last emission point and the source, then the column fades over the
// following second. Its pool is built, updated, drawn and cleared with the others, but nothing in
// the game starts it or sets a source: an instance does work only once something sets its fields
// and its active flag. Pool g_BlackSmokeEffects (40).
#include <cstdint>

#include "engine/math/BoundBox.h"
#include "engine/math/Vector3.h"
#include "render/effects/Particle.h"

class CBaseTexture;
class CRenderer;
class CTextureManager;

class CBlackSmokeEffect {
public:
    static constexpr int kParticleCount = 20;
    static constexpr float kEmitInterval = 0.02f;
    // Emission and the following of the source end this long after the start.
    static constexpr float kFollowTime = 3.0f;

    // One puff at the point: life 0.4 +- 0.1 s, spread up to 5 on each axis, rising at 27 to 90
    // units a second, half-size 8 to 12 growing 15 to 24 a second, black.
    static void EmitParticle(CParticle& particle, const CVector3& vPoint);
    // "Sprite\smk_p_top_blk_a.dds".
    void LoadTexture(CRenderer* pRenderer, CTextureManager* pTextures);
    // While active: the owed time released puff by puff toward the source (only in the first 3 s
    // and with a source), the puffs aged, dead ones emitted again at the source meanwhile.
    void Update(float fFrameTime);
    // While active and visible: the puffs last to first, their opacity the life's fraction times
    // what is left of the fourth second.
    void Render(CRenderer* pRenderer);

    std::int16_t m_bActive = 0;
    float m_fEmitTimer = 0.0f;
    float m_fElapsed = 5.0f;
    std::int32_t m_nUsedCount = 0;
    CVector3 m_vEmitter;
    CParticle m_Particles[kParticleCount];
    CBaseTexture* m_pTexture = nullptr;
    const CVector3* m_pSource = nullptr;  // the followed position; not owned
    CBoundBox m_Box;
    std::int16_t m_bVisible = 0;
};
