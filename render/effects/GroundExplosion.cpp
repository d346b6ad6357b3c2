#include "render/effects/GroundExplosion.h"

#include <kv/crt/Rand.h>
#include <kv/d3d8/D3D8.h>

#include <algorithm>
#include <cmath>

#include "engine/renderer/Renderer.h"
#include "render/effects/EffectFrame.h"
#include "render/effects/EffectRandom.h"
#include "render/effects/TrailMath.h"

namespace {

constexpr float kGroundTwoPi = 6.2831853f;
constexpr float kGroundTiltAxisMin = 0.00001f;
constexpr float kGroundFireSpread = 50.0f;
constexpr float kRingFullLife = 0.5f;
constexpr float kFollowSmokeFadeIn = 0.15f;
constexpr float kFollowSmokeFullLife = 0.4f;

// A fire ball or a puff of its smoke that stands about as near the eye as it is wide covers the
// whole view as one flat sheet. A player at a bomb's site stands among fire balls of its scale, and
// the light of a dozen of them piled up at his eye over the grass read as one pale yellow wash
// with nothing of the fire in it, the smoke as black sheets. So a sprite that near dims: whole
// while its middle lies kNearWhole x its half-size or more in front of the eye, at its least
// kNearDimmest x it or nearer (a fire ball keeps kNearFireLeast of its light there, so that he
// still stands in a red glow; a puff of smoke goes). From where a blast is watched, a couple of
// its widths off, nothing changes.
constexpr float kNearDimmest = 0.5f;
constexpr float kNearWhole = 1.5f;
constexpr float kNearFireLeast = 0.35f;

// What is left of a sprite of the particle's half-size at its depth before the eye: fLeast near
// the eye, rising to 1 from kNearDimmest to kNearWhole half-sizes off.
float NearFade(const CRenderer* pRenderer, const CParticle& p, float fLeast) {
    if (pRenderer == nullptr || !(p.m_fSize > 0.0f)) return 1.0f;
    const float(*m)[4] = pRenderer->m_matView.m;
    const float fDepth = p.m_vPos.x * m[0][2] + p.m_vPos.y * m[1][2] + p.m_vPos.z * m[2][2] + m[3][2];
    const float f = (fDepth - kNearDimmest * p.m_fSize) / ((kNearWhole - kNearDimmest) * p.m_fSize);
    if (!std::isfinite(f)) return 1.0f;
    return fLeast + (1.0f - fLeast) * std::clamp(f, 0.0f, 1.0f);
}

void SetGroundGrey(CParticle& p, float g) {
    p.m_fColor[0] = p.m_fColor[1] = p.m_fColor[2] = g;
}

bool IsFiniteGroundVector(const CVector3& v) {
    return IsFiniteEffectPoint(v.x, v.y, v.z);
}

}  // namespace

const char* const kGroundExplosionTextures[kGroundTextureCount + 1] = {
    "Sprite\\exp_gen_b.dds",
    "Sprite\\exp_gen_c.dds",
    "Sprite\\exp_gen_d.dds",
    "Sprite\\exp_gen_e.dds",
    "Sprite\\smk_p_fractal_twht_a.dds",
    "Sprite\\smk_p_fractal_twht_b.dds",
    "Sprite\\smk_p_fractal_twht_c.dds",
    "Temp\\exp_dirt.dds",
    "Temp\\exp_dirt.dds",
    "Sprite\\smk_p_fractal_twht_a.dds",
};

CMatrix4 GroundTilt(const CVector3& N) {
    CMatrix4 tilt;
    const CVector3 vAxis(-N.z, 0.0f, N.x);
    if (vAxis.LengthSq() > kGroundTiltAxisMin)
        tilt.SetRotationAxis(vAxis, std::acos(std::clamp(N.y, -1.0f, 1.0f)));
    return tilt;
}

template <int F, int R, int D>
void CGroundExplosion<F, R, D>::LoadGroundTextures(CRenderer* pRenderer, CTextureManager* pTextures) {
    LoadEffectTextures(pRenderer, pTextures, kGroundExplosionTextures, m_pTextures, kGroundTextureCount);
}

template <int F, int R, int D>
bool CGroundExplosion<F, R, D>::BeginStart(const CVector3& vPosition, const CVector3& vNormal,
                                           CMatrix4& tilt) {
    if (!IsFiniteGroundVector(vPosition) || !IsFiniteGroundVector(vNormal) || !std::isfinite(m_fScale))
        return false;
    m_vPosition = vPosition;
    m_vNormal = vNormal;
    m_bActive = 1;
    tilt = GroundTilt(vNormal);
    return true;
}

template <int F, int R, int D>
void CGroundExplosion<F, R, D>::EmitRing(const CMatrix4& tilt, const GroundRingReach& reach) {
    const float s = StartScale();
    for (CParticle& p : m_Ring) {
        p.m_nTexture = kv_rand() % 3;
        p.m_fLifeSpan = p.m_fLife = (EffectR() + 1.0f) / 2.0f;
        const float a = EffectR() * kGroundTwoPi;
        const CVector3 vFlat(std::cos(a), 0.0f, std::sin(a));
        const CVector3 d = tilt.TransformNormal(vFlat).Add(EffectScatter().Scale(0.25f)).Normalize();
        const float fDistance = (EffectR() + reach.fOffset) * reach.fRange * s;
        p.m_vPos = p.m_vPrevPos = m_vPosition.Add(d.Scale(fDistance));
        p.m_vVelocity = d.Scale(EffectR() * 150.0f * s);
        p.m_bSpin = 1;
        p.m_fSpinAngle = EffectR() * 360.0f;
        p.m_fSpinSpeed = EffectS() * 60.0f;
        p.m_fDrag = 10.0f;
        p.m_fAlpha = 1.0f;
        p.m_fGravity = 0.0f;
        p.m_fSize = (EffectR() * 15.0f + 10.0f) * s;
        p.m_fGrowth = (EffectR() + 1.0f) * 25.0f * s;
        // Lifted off the surface by its own size; the previous position stays on the ring.
        p.m_vPos = p.m_vPos.Add(m_vNormal.Scale(p.m_fSize));
        SetGroundGrey(p, EffectR() * 0.25f);
    }
}

template <int F, int R, int D>
void CGroundExplosion<F, R, D>::EmitFire(int i, const CVector3& vAnchor) {
    if (i < 0 || i >= F) return;
    const float s = StartScale();
    CParticle& p = m_Fire[i];
    p.m_nTexture = kv_rand() % 4;
    p.m_fLifeSpan = p.m_fLife = EffectR() * 0.2f + 0.3f;
    const float h = (EffectS() * 0.1f + static_cast<float>(i) / 6.0f + 0.15f) / 2.0f;
    const CVector3 vOffset = m_vNormal.Scale(h).Add(EffectScatter());
    p.m_vPos = p.m_vPrevPos = vAnchor.Add(vOffset.Scale(kGroundFireSpread * s));
    p.m_vVelocity = m_vNormal.Scale(EffectR() * 150.0f * s);
    p.m_bSpin = 0;
    p.m_fDrag = 3.0f;
    p.m_fAlpha = 1.0f;
    p.m_fGravity = 0.0f;
    p.m_fSize = (EffectR() * 23.0f + 38.0f) * s;
    p.m_fGrowth = (EffectR() + 1.0f) * 30.0f * s;
    m_FollowSmoke[i].m_fLife = -1.0f;
}

template <int F, int R, int D>
void CGroundExplosion<F, R, D>::EmitFollowSmoke(int i) {
    if (i < 0 || i >= F) return;
    const float s = StartScale();
    const CParticle& fire = m_Fire[i];
    CParticle& p = m_FollowSmoke[i];
    p.m_nTexture = kv_rand() % 3;
    p.m_fLifeSpan = p.m_fLife = EffectR() * 0.35f + 0.6f;
    p.m_vPos = p.m_vPrevPos = fire.m_vPos;
    p.m_fSize = fire.m_fSize / 2.0f;
    p.m_fGrowth = (EffectR() + 1.0f) * 15.0f * s;
    p.m_vVelocity = fire.m_vVelocity.Add(m_vNormal.Scale(EffectR() * 200.0f + 100.0f));
    p.m_fDrag = 4.0f;
    p.m_bSpin = 1;
    p.m_fSpinAngle = EffectR() * 360.0f;
    p.m_fSpinSpeed = EffectS() * 240.0f;
    p.m_fGravity = -5.0f;
    SetGroundGrey(p, 0.0f);
}

template <int F, int R, int D>
void CGroundExplosion<F, R, D>::EmitDirt(const GroundDirtShape& dirt) {
    const float s = StartScale();
    for (CParticle& p : m_Dirt) {
        p.m_nTexture = kv_rand() % 2;
        const CVector3 d = m_vNormal.Add(EffectScatter().Scale(2.0f)).Normalize();
        p.m_bSpin = 1;
        p.m_fSpinAngle = EffectR() * 360.0f;
        p.m_fDrag = 1.0f;
        p.m_fAlpha = 1.0f;
        p.m_fGravity = 50.0f;
        SetGroundGrey(p, 0.0f);
        p.m_fLifeSpan = p.m_fLife = EffectR() * dirt.fLifeRange + dirt.fLifeBase;
        p.m_vPos = p.m_vPrevPos =
            m_vPosition.Add(d.Scale((EffectS() * dirt.fDistanceRange + dirt.fDistanceBase) * s));
        p.m_vVelocity = d.Scale((EffectS() * dirt.fSpeedRange + dirt.fSpeedBase) * s);
        p.m_fSize = (EffectR() * dirt.fSizeRange + dirt.fSizeBase) * s;
        p.m_fGrowth = (EffectR() * dirt.fSizeRange + dirt.fSizeBase) * s;
    }
}

template <int F, int R, int D>
bool CGroundExplosion<F, R, D>::AdvanceArrays(float dt) {
    bool bAlive = false;
    for (int i = 0; i < F; ++i) {
        if (m_Fire[i].Update(dt) != 0) bAlive = true;
        const float fLife = m_Fire[i].m_fLife;
        if (fLife > 0.0f && fLife < kFollowSmokeLife && m_FollowSmoke[i].m_fLife < 0.0f) EmitFollowSmoke(i);
    }
    if (UpdateParticles(F, m_FollowSmoke, dt)) bAlive = true;
    if (UpdateParticles(R, m_Ring, dt)) bAlive = true;
    if (UpdateParticles(D, m_Dirt, dt)) bAlive = true;
    return bAlive;
}

template <int F, int R, int D>
void CGroundExplosion<F, R, D>::FinishUpdate(bool bAlive) {
    m_bActive = bAlive ? 1 : 0;
    ResetEffectBox(m_Box);
    GrowParticleBounds(F, m_Fire, m_Box);
    GrowParticleBounds(F, m_FollowSmoke, m_Box);
    GrowParticleBounds(R, m_Ring, m_Box);
    StoreEffectVisibility(m_bActive, m_Box, m_bVisible);
}

template <int F, int R, int D>
void CGroundExplosion<F, R, D>::DrawArrays(const CRenderer* pRenderer, float fDirtFade) {
    for (CParticle& p : m_Ring)
        if (p.m_fLife > 0.0f) p.m_fAlpha = p.m_fLife >= kRingFullLife ? 1.0f : 2.0f * p.m_fLife;
    for (int nSlot = 0; nSlot < 3; ++nSlot)
        (void)DrawParticles(pRenderer, R, m_Ring, nSlot, m_pTextures[4 + nSlot], D3DBLEND_SRCALPHA,
                            D3DBLEND_INVSRCALPHA, false);
    for (CParticle& p : m_FollowSmoke) {
        if (!(p.m_fLife > 0.0f)) continue;
        const float fAge = p.m_fLifeSpan - p.m_fLife;
        if (fAge < kFollowSmokeFadeIn)
            p.m_fAlpha = fAge / kFollowSmokeFadeIn;
        else
            p.m_fAlpha = p.m_fLife >= kFollowSmokeFullLife ? 1.0f : 2.5f * p.m_fLife;
        p.m_fAlpha *= NearFade(pRenderer, p, 0.0f);
    }
    for (int nSlot = 0; nSlot < 3; ++nSlot)
        (void)DrawParticles(pRenderer, F, m_FollowSmoke, nSlot, m_pTextures[4 + nSlot], D3DBLEND_SRCALPHA,
                            D3DBLEND_INVSRCALPHA, false);
    for (CParticle& p : m_Fire)
        if (p.m_fLife > 0.0f)
            SetGroundGrey(p, (p.m_fLife >= kFollowSmokeLife ? 1.0f : p.m_fLife / kFollowSmokeLife) *
                                 NearFade(pRenderer, p, kNearFireLeast));
    for (int nSlot = 0; nSlot < 4; ++nSlot)
        (void)DrawParticles(pRenderer, F, m_Fire, nSlot, m_pTextures[nSlot], D3DBLEND_SRCCOLOR, D3DBLEND_ONE,
                            false);
    for (CParticle& p : m_Dirt)
        if (p.m_fLife > 0.0f) p.m_fAlpha = p.m_fLife >= fDirtFade ? 1.0f : p.m_fLife / fDirtFade;
    for (int nSlot = 0; nSlot < 2; ++nSlot)
        (void)DrawParticles(pRenderer, D, m_Dirt, nSlot, m_pTextures[7 + nSlot], D3DBLEND_SRCALPHA,
                            D3DBLEND_INVSRCALPHA, false);
}

template class CGroundExplosion<18, 25, 30>;
template class CGroundExplosion<6, 15, 15>;
