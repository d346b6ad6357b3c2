#pragma once
// The pooled effect of a vehicle cannon shot (g_CannonFireEffects, 15): its muzzle flash, a bright
// flash sprite, dark muzzle smoke and a cloud of pale dust thrown back from the muzzle. The smoke
// and dust (15 particles) appear one per millisecond from the start; the effect ends when the last
// of them dies. It follows the common frame of the effect family. Main thread, except LoadTexture
// (InitEffects on the loading thread).
#include <cstdint>

#include "engine/math/BoundBox.h"
#include "engine/math/Vector3.h"
#include "render/effects/MuzzleFlash.h"
#include "render/effects/Particle.h"

class CBaseTexture;
class CRenderer;
class CTextureManager;

class CCannonFireEffect {
public:
    static constexpr int kParticleSlots = 30;  // of which the first kReleased are used
    static constexpr int kReleased = 15;
    static constexpr int kSmokeCount = 8;     // particles 0..7 smoke, 8..14 dust
    static constexpr float kReleaseStep = 0.001f;
    static constexpr float kFlashDuration = 0.13f;

    // Starts a shot at the muzzle vPosition along the barrel vDirection (unit length): the flash
    // particle, the fifteen smoke and dust particles (not yet released) and the member flash (kind
    // 3, 0.13 s, placed at the muzzle along the barrel). Random draws from the calling thread's
    // kv_rand.
    void Start(const CVector3& vPosition, const CVector3& vDirection);
    // "Sprite\smk_p_none_wht_a.dds" .. "_c.dds" and "Sprite\flash_a.dds", then the member flash's.
    void LoadTexture(CRenderer* pRenderer, CTextureManager* pTextures);
    // While active: releases the due particles (each advanced by the release time left after its
    // own release), ages the released ones, the flash particle and the member flash; the effect
    // ends once all fifteen are released and none lives. The box covers the released particles and
    // the flash particle.
    void Update(float fFrameTime);
    // While active: out of view only the member flash (in a group of its own, when its own box is
    // visible); in view one group with the smoke and dust, the member flash and the flash sprite.
    void Render(CRenderer* pRenderer);

    std::int16_t m_bActive = 0;
    CMuzzleFlash m_Flash;
    float m_fReleaseTime = 0.0f;
    std::int16_t m_nReleased = 0;
    CParticle m_FlashParticle;
    CParticle m_Particles[kParticleSlots];
    CBaseTexture* m_pSmokeTextures[3] = {};
    CBaseTexture* m_pFlashTexture = nullptr;
    CBoundBox m_Box;
    std::int16_t m_bVisible = 0;
};
