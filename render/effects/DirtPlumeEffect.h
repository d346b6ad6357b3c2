#pragma once
// Eight dirt plumes thrown up from a point, each a camera-facing band from its base to a tip that
// flies out and stops within 0.08 s, with 18 dust puffs around them. Its pool is built, updated,
// drawn and cleared with the others, but nothing in the game starts it: an instance does work only
// once something sets its fields and its active flag. Pool g_DirtPlumeEffects (20).
#include <cstdint>

#include "engine/math/BoundBox.h"
#include "engine/math/Vector3.h"
#include "render/effects/Particle.h"

class CBaseTexture;
class CRenderer;
class CTextureManager;

class CDirtPlumeEffect {
public:
    static constexpr int kParticleCount = 18;
    static constexpr int kPlumeCount = 8;
    // The plumes' tips stop moving this long after the start.
    static constexpr float kPlumeBurst = 0.08f;

    // "Sprite\dirtplume_modelf.dds" (plumes) and "Sprite\ultra_smoke1.dds" (puffs).
    void LoadTexture(CRenderer* pRenderer, CTextureManager* pTextures);
    // While active: each live plume ages, its tip moves and slows to a stop at 0.08 s, its width
    // grows; each live puff moves only in the first 40 % of its life, slowing as it goes. Live
    // plumes and puffs keep it active; the box covers the puffs and both points of every plume.
    void Update(float fFrameTime);
    // While active and visible: the puffs at half their life's fraction of opacity, then every live
    // plume as one quad from base to tip turned to the view, all in one batch.
    void Render(CRenderer* pRenderer);

    std::int16_t m_bActive = 0;
    float m_fElapsed = 0.0f;
    CParticle m_Particles[kParticleCount];
    float m_fPlumeLifeSpan[kPlumeCount] = {};
    float m_fPlumeLife[kPlumeCount] = {};
    float m_fWidth[kPlumeCount] = {};
    float m_fWidthRate[kPlumeCount] = {};
    CVector3 m_vVelocity[kPlumeCount];
    CVector3 m_vStartVelocity[kPlumeCount];
    CVector3 m_vAxis[kPlumeCount];
    CVector3 m_vBase[kPlumeCount];
    CVector3 m_vTip[kPlumeCount];
    CBaseTexture* m_pPlumeTexture = nullptr;
    CBaseTexture* m_pParticleTexture = nullptr;
    CBoundBox m_Box;
    std::int16_t m_bVisible = 0;
};
