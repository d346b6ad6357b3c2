/*
 * Plays a cannon shot: a short flash square, a muzzle flash object, and smoke and dust released
 * one after another. Start prepares every particle at once but releases none; m_nReleased marks
 * how many of them are in play, and Update raises it as release time builds up. Update and Render
 * touch only that leading part of the array. Update also rebuilds the box and visibility that
 * Render depends on.
 */
#include "render/effects/CannonFireEffect.h"

#include <kv/crt/Rand.h>
#include <kv/d3d8/D3D8.h>

#include <algorithm>

#include "render/effects/EffectFrame.h"
#include "render/effects/EffectRandom.h"

namespace {

// Half strength while young, fading over the last fraction of the life.
float FadeOver(float fLife, float fFade) {
    // Continuous at fFade and never above 0.5: with a fade of 0.7, life 0.7 gives 0.5 and life
    // 0.35 gives 0.25.
    return 0.5f * (fLife >= fFade ? 1.0f : fLife / fFade);
}

}  // namespace

// Resetting the release time and count restarts the sequence from the first particle, whatever the
// instance was doing before.
void CCannonFireEffect::Start(const CVector3& P, const CVector3& D) {
    CParticle& flash = m_FlashParticle;
    flash.m_fLifeSpan = flash.m_fLife = 0.26f;
    flash.m_vPos = flash.m_vPrevPos = P;
    flash.m_bSpin = 0;
    flash.m_fDrag = 0.0f;
    flash.m_fAlpha = 1.0f;
    flash.m_fGravity = 0.0f;
    flash.m_fSize = 28.0f;
    flash.m_fGrowth = 245.0f;
    flash.m_fColor[0] = flash.m_fColor[1] = flash.m_fColor[2] = 1.0f;
    flash.m_nTexture = 0;
    m_bActive = 1;
    m_fReleaseTime = 0.0f;
    m_nReleased = 0;
    for (int i = 0; i < kReleased; ++i) {
        CParticle& p = m_Particles[i];
        const float b = static_cast<float>(i) / 8.0f;
        p.m_bSpin = 1;
        p.m_fSpinAngle = EffectR() * 360.0f;
        p.m_fSpinSpeed = 0.0f;
        p.m_fAlpha = 1.0f;
        p.m_nTexture = kv_rand() % 3;
        if (i < kSmokeCount) {
            // The scatter radius widens with the number: i = 0 gives 85, i = 4 gives 98.75. The
            // position below uses 0.35 of it.
            const float r = 85.0f + 55.0f * b * b;
            p.m_fLifeSpan = p.m_fLife = EffectR() * 1.2f + 2.1f;
            // Drawn in separate statements because C++ leaves the order of argument evaluation
            // open; inside the constructor call, the random values could land on different axes.
            const float sx = EffectS() * r;
            const float sy = EffectS() * r;
            const CVector3 vScatter(sx, sy, EffectS() * r);
            p.m_vPos = p.m_vPrevPos = P.Add(vScatter.Scale(0.35f)).Add(D.Scale(0.35f * 15.0f * b * b));
            const float fSpeed = 0.35f * (EffectR() * 1600.0f + 400.0f);
            // Mostly scatter with a slight lean against D; the later particles below subtract the
            // whole of D and so move back more strongly.
            p.m_vVelocity = D.Scale(-0.35f).Add(EffectScatter()).Scale(fSpeed);
            p.m_fSize = (EffectR() * 65.0f + 45.0f) * 0.35f;
            p.m_fGrowth = (EffectR() * 15.0f + 10.0f) * 0.35f;
            p.m_fDrag = 8.0f;
            p.m_fGravity = -5.0f;
            p.m_fColor[0] = p.m_fColor[1] = p.m_fColor[2] = 0.23f;
        } else {
            p.m_fLifeSpan = p.m_fLife = 1.25f;
            const CVector3 vScatter = EffectScatter().Scale(35.0f);
            p.m_vPos = p.m_vPrevPos = P.Add(vScatter.Add(D.Scale(5.0f)).Scale(0.35f));
            const float fSpeed = 0.35f * (EffectR() * 1000.0f + 400.0f);
            p.m_vVelocity = EffectScatter().Subtract(D).Scale(fSpeed);
            p.m_fSize = (EffectR() + 1.0f) * 45.0f * 0.35f;
            p.m_fGrowth = (EffectR() * 400.0f + 360.0f) * 0.35f;
            p.m_fDrag = 2.0f;
            p.m_fGravity = -3.0f;
            p.m_fColor[0] = 0.73f;
            p.m_fColor[1] = 0.68f;
            p.m_fColor[2] = 0.54f;
        }
    }
    // The duration is set before the fire, so that the first shot of an instance lasts as long as
    // every later one.
    m_Flash.SetDuration(kFlashDuration);
    m_Flash.Fire(3);
    m_Flash.m_Transform.SetIdentity();
    m_Flash.Aim(P, D);
}

void CCannonFireEffect::LoadTexture(CRenderer* pRenderer, CTextureManager* pTextures) {
    static constexpr const char* kFiles[] = {"Sprite\\smk_p_none_wht_a.dds", "Sprite\\smk_p_none_wht_b.dds",
                                             "Sprite\\smk_p_none_wht_c.dds", "Sprite\\flash_a.dds"};
    // The loader fills one array, while the members are split. The first three entries must stay
    // the smoke pictures that m_nTexture selects.
    CBaseTexture* pLoaded[4] = {};
    LoadEffectTextures(pRenderer, pTextures, kFiles, pLoaded, 4);
    for (int n = 0; n < 3; ++n) m_pSmokeTextures[n] = pLoaded[n];
    m_pFlashTexture = pLoaded[3];
    m_Flash.LoadTexture(pRenderer, pTextures);
}

// Only the released particles decide whether the effect stays active; the results of both flashes
// are ignored.
void CCannonFireEffect::Update(float fFrameTime) {
    if (m_bActive == 0) return;
    m_fReleaseTime += fFrameTime;
    // Cleared only once all are released, so a gap in which the earlier particles have died does
    // not end the effect early. A living particle sets it again below.
    if (m_nReleased >= kReleased) m_bActive = 0;
    for (int i = 0; i < m_nReleased; ++i) {
        CParticle& p = m_Particles[i];
        if (p.m_fLife <= 0.95f) p.m_fGrowth = std::max(fFrameTime * -200.0f, 0.0f);
        if (p.Update(fFrameTime) != 0) m_bActive = 1;
    }
    // Each particle released now starts at its own moment within the frame: it is advanced by the
    // time left after its release.
    while (m_fReleaseTime >= kReleaseStep && m_nReleased < kReleased) {
        // If the release time stands at 2.5 steps, two particles start: the first is advanced by
        // 1.5 steps, the second by 0.5, and that half step carries over to the next frame.
        ++m_nReleased;
        m_fReleaseTime -= kReleaseStep;
        (void)m_Particles[m_nReleased - 1].Update(m_fReleaseTime);
    }
    (void)m_FlashParticle.Update(fFrameTime);
    (void)m_Flash.Update(fFrameTime);
    ResetEffectBox(m_Box);
    // Unreleased particles stay out of the box, as they are not drawn yet.
    GrowParticleBounds(m_nReleased, m_Particles, m_Box);
    GrowParticleBounds(1, &m_FlashParticle, m_Box);
    StoreEffectVisibility(m_bActive, m_Box, m_bVisible);
}

void CCannonFireEffect::Render(CRenderer* pRenderer) {
    if (m_bActive == 0) return;
    // The box does not include m_Flash, so being out of view says nothing about it; it is still
    // drawn, outside an effect group.
    if (m_bVisible == 0) {
        (void)m_Flash.Render(pRenderer, CMuzzleFlash::kModeOutside, 1);
        return;
    }
    if (!BeginEffectGroup(m_bActive, m_bVisible, m_Box)) return;
    for (int i = 0; i < m_nReleased; ++i) {
        CParticle& p = m_Particles[i];
        if (p.m_fLife > 0.0f) p.m_fAlpha = FadeOver(p.m_fLife, 0.7f);
    }
    for (int nSlot = 0; nSlot < 3; ++nSlot)
        (void)DrawParticles(pRenderer, m_nReleased, m_Particles, nSlot, m_pSmokeTextures[nSlot], D3DBLEND_SRCALPHA,
                            D3DBLEND_INVSRCALPHA, false);
    (void)m_Flash.Render(pRenderer, CMuzzleFlash::kModeOutside, 0);
    if (m_FlashParticle.m_fLife > 0.0f) {
        // The fade takes the second half of the 0.26 life: 0.065 left gives 0.25.
        const float a = FadeOver(m_FlashParticle.m_fLife, 0.13f);
        m_FlashParticle.m_fAlpha = a;
        // SRCCOLOR/ONE blending takes its strength from the colour, so alpha alone would not dim
        // the flash.
        m_FlashParticle.m_fColor[0] = m_FlashParticle.m_fColor[1] = m_FlashParticle.m_fColor[2] = a;
        (void)DrawParticles(pRenderer, 1, &m_FlashParticle, m_FlashParticle.m_nTexture, m_pFlashTexture,
                            D3DBLEND_SRCCOLOR, D3DBLEND_ONE, false);
    }
    EndEffectGroup();
}
