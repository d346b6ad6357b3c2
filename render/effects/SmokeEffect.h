#pragma once
// The single smoke effect the manager keeps beside its pools (g_pSmokeEffect): thirty smoke
// particles that fade in over half a second, hold and fade out. Nothing in the game starts it, so
// its update and render return at once; it follows the common frame of the effect family.
#include <cstdint>

#include "engine/math/BoundBox.h"
#include "render/effects/Particle.h"

class CBaseTexture;
class CRenderer;
class CTextureManager;

class CSmokeEffect {
public:
    static constexpr int kParticleCount = 30;

    // "Sprite\smk.dds" from the texture folder; null when it does not load.
    void LoadTexture(CRenderer* pRenderer, CTextureManager* pTextures);
    // The common update frame over the thirty particles.
    void Update(float fFrameTime);
    // While active and visible: every live particle's alpha from its age, one quad batch with
    // source-alpha blending inside the instance's sprite group.
    void Render(CRenderer* pRenderer);

    CParticle m_Particles[kParticleCount];
    CBaseTexture* m_pTexture = nullptr;
    std::int16_t m_bActive = 0;
    CBoundBox m_Box;
    std::int16_t m_bVisible = 0;
};

// The smoke instance; made by InitEffects, destroyed by ReleaseEffects.
extern CSmokeEffect* g_pSmokeEffect;
