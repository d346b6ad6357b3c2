#pragma once
// A cloud of 40 smoke puffs that drift out in the first fifth of their lives and then hang. Its
// pool is built, updated, drawn and cleared with the others, but nothing in the game starts it: an
// instance does work only once something sets its particles and its active flag. Pool
// g_SmokePuffEffects (20).
#include <cstdint>

#include "engine/math/BoundBox.h"
#include "render/effects/Particle.h"

class CBaseTexture;
class CRenderer;
class CTextureManager;

class CSmokePuffEffect {
public:
    static constexpr int kParticleCount = 40;

    // "Sprite\smk.dds".
    void LoadTexture(CRenderer* pRenderer, CTextureManager* pTextures);
    // Only while both active and visible (an instance that turns invisible is not updated again
    // until its flags change): each puff with life above 0.0001 moves only in the first fifth of
    // its life, slowing as it goes; the effect ends with its last puff.
    void Update(float fFrameTime);
    // While active and visible: the puffs at 0.4 of their life's fraction of opacity.
    void Render(CRenderer* pRenderer);

    std::int16_t m_bActive = 0;
    CParticle m_Particles[kParticleCount];
    CBaseTexture* m_pTexture = nullptr;
    CBoundBox m_Box;
    std::int16_t m_bVisible = 0;
};
