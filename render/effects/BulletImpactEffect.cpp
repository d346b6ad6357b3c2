/*
 * Seeds, ages and draws one bullet impact, either as dust or as metal sparks. Start fixes the
 * choice in m_bMetal, and Update and Render both branch on it, so the particles of the other kind
 * keep whatever they held and are neither aged nor drawn. Start fills the particles, Update
 * advances them and rebuilds the box and visibility, and Render works from those results, so
 * Update has to run between a Start and its first Render.
 */
#include "render/effects/BulletImpactEffect.h"

#include <kv/d3d8/D3D8.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/renderer/Renderer.h"
#include "game/leveldata/LevelDrawables.h"
#include "game/leveldata/LevelFlags.h"
#include "render/effects/EffectFrame.h"
#include "render/effects/EffectRandom.h"
#include "render/effects/SpritePack.h"
#include "render/effects/TrailMath.h"
#include "render/effects/TrailViewDirection.h"

namespace {

// Life from which a piece counts as alive for drawing. The counting and the writing loops must
// share this limit.
constexpr float kImpactDrawnLife = 0.00001f;
constexpr float kImpactLightBoost = 1.35f;
constexpr float kFlashStackStep = 2.0f;  // the flash's three squares, this far apart along the view

// Reduces a light colour to one strength, so the hue in DustBaseColour comes from g_vGlobalAmbient
// alone.
float MeanOfImpactComponents(const CVector3& v) {
    return (v.x + v.y + v.z) / 3.0f;
}

// 1 while life >= fFull, else life x fRate: the fades of the impact's pieces.
float ImpactFade(float fLife, float fFull, float fRate) {
    // The callers pass a rate of about 1 / fFull, so there is no jump where the fade starts: with
    // 0.3 and 3.3333333, life 0.3 gives 1 and life 0.15 gives 0.5.
    return fLife >= fFull ? 1.0f : fLife * fRate;
}

// Puts the strength in all three colour bytes, because the sparks are blended ONE/ONE, where alpha
// has no effect and only a darker colour fades them.
std::uint32_t ImpactGrey(float g) {
    const std::uint32_t c = EffectUnitByte(g);
    return 0xFF000000u | c << 16 | c << 8 | c;
}

}  // namespace

CVector3 CBulletImpactEffect::DustBaseColour(const CVector3& vNormal) {
    if (g_bLevelLoaded.load(std::memory_order_acquire) == 0) return CVector3(1.0f, 1.0f, 1.0f);
    const CVector3 a = g_vGlobalAmbient.Scale(MeanOfImpactComponents(g_vAmbient) * kImpactLightBoost);
    const CVector3 l = g_vGlobalAmbient.Scale(MeanOfImpactComponents(g_vDiffuse) * kImpactLightBoost);
    // A negative dot product would subtract diffuse light from the ambient part.
    const float f = std::max(0.0f, vNormal.Dot(g_vLightDirection));
    return a.Add(l.Scale(f)).Add(CVector3(0.5f, 0.5f, 0.5f)).Scale(0.5f);
}

// All checks come before the first write, so a refused call cannot disturb a burst that is still
// running. The normal is stored as given: its length scales the puffs' speed and width.
void CBulletImpactEffect::Start(float x, float y, float z, float nx, float ny, float nz, std::int16_t nMaterial) {
    if (nMaterial == kMaterialNoImpact) return;
    if (!IsFiniteEffectPoint(x, y, z) || !IsFiniteEffectPoint(nx, ny, nz)) return;
    if (nx == 0.0f && ny == 0.0f && nz == 0.0f) return;
    m_bMetal = nMaterial == kMaterialMetal ? 1 : 0;
    m_bActive = 1;
    m_fTime = 0.0f;
    m_vPosition = CVector3(x, y, z);
    m_vNormal = CVector3(nx, ny, nz);
    if (m_bMetal == 1)
        StartSparks();
    else
        StartDust();
}

// Debris numbers run from slow pieces near the surface to fast, large ones further out, which
// gives the burst its depth.
void CBulletImpactEffect::StartDust() {
    const float k = m_fScale;
    const CVector3 B = DustBaseColour(m_vNormal);
    for (int i = 0; i < kDebrisCount; ++i) {
        CParticle& p = m_Debris[i];
        // Squared, so that most pieces stay low: i = 3 gives 0.11, i = 9 gives 1. Without the
        // random share, the speed below goes from 45 x 0.7 = 31.5 to 285 x 0.7 = 199.5.
        const float q = (static_cast<float>(i) / 9.0f) * (static_cast<float>(i) / 9.0f);
        const CVector3 d = m_vNormal.Add(EffectScatter().Scale(0.55f)).Normalize();
        p.m_vPos = p.m_vPrevPos = m_vPosition.Add(d.Scale(q * k * 5.0f));
        // At least 0.33 as long as EffectR is not negative, so a piece starts above the 0.3 where
        // RenderDust begins to fade it.
        p.m_fLife = p.m_fLifeSpan = EffectR() * 0.25f + 0.33f;
        p.m_vVelocity = d.Scale((EffectR() * 50.0f + q * 240.0f + 45.0f) * k);
        p.m_fGravity = 0.1f;
        p.m_bSpin = 1;
        p.m_fSpinAngle = EffectS() * 360.0f;
        p.m_fSpinSpeed = EffectS() * 180.0f;
        p.m_fSize = (EffectR() + q * 3.0f + 1.5f) * k;
        p.m_fGrowth = (EffectR() * 15.0f + q * 30.0f + 5.0f) * k;
        p.m_fDrag = 5.0f;
        // Must stay within 0 to 2, the slots RenderDust draws.
        p.m_nTexture = static_cast<std::int32_t>(kv_rand() % 3);
        // One factor for all three channels varies the brightness and keeps the hue.
        const float fShade = EffectR() * 0.25f + 0.75f;
        p.m_fColor[0] = B.x * fShade;
        p.m_fColor[1] = B.y * fShade;
        p.m_fColor[2] = B.z * fShade;
    }
    for (int j = 0; j < kPuffCount; ++j) {
        CParticle& p = m_Puffs[j];
        p.m_fLife = p.m_fLifeSpan = EffectR() * 0.05f + 0.18f;
        // The start point is kept apart from the particle, which moves away from it; RenderDust
        // spans the ribbon between the two.
        m_vPuffOrigins[j] = m_vPosition.Add(EffectScatter().Scale(2.0f * k));
        p.m_vPos = p.m_vPrevPos = m_vPuffOrigins[j];
        p.m_fSize = (EffectR() + 1.0f) * 2.0f * k;
        p.m_fGrowth = (EffectR() + 1.0f) * k;
        p.m_vVelocity = m_vNormal.Scale((EffectR() + 1.0f) * 150.0f * k);
        p.m_fGravity = 0.0f;
        p.m_fDrag = 5.0f;
        const float fShade = EffectR() * 0.25f + 0.75f;
        p.m_fColor[0] = B.x * fShade;
        p.m_fColor[1] = B.y * fShade;
        p.m_fColor[2] = B.z * fShade;
    }
}

// The flash and every spark are seeded here, since an instance may still hold values from an
// earlier impact.
void CBulletImpactEffect::StartSparks() {
    const float k = m_fScale;
    CParticle& f = m_Flash;
    f.m_vPos = f.m_vPrevPos = m_vPosition.Add(m_vNormal.Scale(0.5f));
    // Full brightness for the first 0.05, then RenderSparks fades it over the last 0.03.
    f.m_fLife = f.m_fLifeSpan = 0.08f;
    f.m_vVelocity = CVector3();
    f.m_fGravity = 0.0f;
    f.m_bSpin = 1;
    f.m_fSpinAngle = EffectS() * 360.0f;
    f.m_fSpinSpeed = 0.0f;
    f.m_fSize = (EffectR() * 6.0f + 9.0f) * k;
    f.m_fGrowth = (EffectR() * 40.0f + 70.0f) * k;
    f.m_fDrag = 0.0f;
    f.m_nTexture = static_cast<std::int32_t>(kv_rand() % 3);
    for (int j = 0; j < kSparkCount; ++j) {
        CParticle& p = m_Sparks[j];
        const CVector3 d = m_vNormal.Add(EffectScatter()).Normalize();
        // RenderSparks lays the streak along this direction. The velocity uses the same one, and
        // gravity, drag and force are zero, so the streak keeps pointing along its path.
        m_vSparkDirections[j] = d;
        p.m_fLife = p.m_fLifeSpan = (EffectR() + 1.0f) * 0.12f;
        p.m_fSize = (EffectR() * 18.0f + 3.0f) * k;
        // The size is the streak's length here, so it must not grow.
        p.m_fGrowth = 0.0f;
        p.m_vPos = p.m_vPrevPos = m_vPosition.Add(d.Scale(p.m_fSize * 0.5f * k));
        // The streak's width, a quarter of its length: a size of 12 gives 3, drawn as 1.5 to each
        // side.
        m_fSparkTails[j] = p.m_fSize * 0.25f;
        p.m_vVelocity = d.Scale((EffectR() * 300.0f + 50.0f) * k);
        p.m_fGravity = 0.0f;
        p.m_fDrag = 0.0f;
        p.m_vForce = CVector3();
        p.m_bSpin = 0;
        p.m_fSpinAngle = 0.0f;
        p.m_fSpinSpeed = 0.0f;
    }
}

void CBulletImpactEffect::LoadTexture(CRenderer* pRenderer, CTextureManager* pTextures) {
    // The order must match the slot constants: three flash pictures, the spark, the puff, three
    // debris pictures.
    static constexpr const char* kFiles[kTextureCount] = {
        "Sprite\\spark_static_a.dds", "Sprite\\spark_static_b.dds", "Sprite\\spark_static_c.dds",
        "Sprite\\spark_tail_b.dds",   "Sprite\\dirtplume_modelf.dds", "Sprite\\smk_wht_a.dds",
        "Sprite\\smk_wht_b.dds",      "Sprite\\smk_wht_c.dds"};
    LoadEffectTextures(pRenderer, pTextures, kFiles, m_pTextures, kTextureCount);
}

void CBulletImpactEffect::Update(float fFrameTime) {
    if (m_bActive == 0) return;
    m_fTime += fFrameTime;
    m_bActive = 0;
    ResetEffectBox(m_Box);
    if (m_bMetal == 0) {
        // Both results are taken before they are combined; calling inside the || would skip the
        // puffs' update while any debris lives.
        const bool bDebris = UpdateParticles(kDebrisCount, m_Debris, fFrameTime);
        const bool bPuffs = UpdateParticles(kPuffCount, m_Puffs, fFrameTime);
        if (bDebris || bPuffs) m_bActive = 1;
        GrowParticleBounds(kDebrisCount, m_Debris, m_Box);
    } else {
        const bool bFlash = m_Flash.Update(fFrameTime) != 0;
        const bool bSparks = UpdateParticles(kSparkCount, m_Sparks, fFrameTime);
        if (bFlash || bSparks) m_bActive = 1;
        GrowParticleBounds(1, &m_Flash, m_Box);
        GrowParticleBounds(kSparkCount, m_Sparks, m_Box);
    }
    // Comes last because it needs the finished box and the new active state.
    StoreEffectVisibility(m_bActive, m_Box, m_bVisible);
}

void CBulletImpactEffect::Render(CRenderer* pRenderer) {
    if (pRenderer == nullptr || !BeginEffectGroup(m_bActive, m_bVisible, m_Box)) return;
    if (m_bMetal == 0)
        RenderDust(*pRenderer);
    else
        RenderSparks(*pRenderer);
    // Closes the group on every path after a successful begin, including the early returns inside
    // RenderDust and RenderSparks.
    EndEffectGroup();
}

void CBulletImpactEffect::RenderDust(const CRenderer& renderer) {
    for (CParticle& p : m_Debris)
        if (p.m_fLife >= kImpactDrawnLife) p.m_fAlpha = ImpactFade(p.m_fLife, 0.3f, 3.3333333f);
    // One pass per picture, because each draw call takes a single texture.
    for (int nSlot = 0; nSlot < 3; ++nSlot)
        (void)DrawParticles(&renderer, kDebrisCount, m_Debris, nSlot, m_pTextures[kDebrisTexture + nSlot],
                            D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, false);
    // Counted first because the vertices are locked and batched by number; the writing loop
    // repeats the same test so that it fills exactly 4 x nLive.
    int nLive = 0;
    for (const CParticle& p : m_Puffs)
        if (p.m_fLife >= kImpactDrawnLife) ++nLive;
    if (nLive == 0) return;
    SpriteVertex* pOut = g_pSpritePack->LockVertices(static_cast<std::uint32_t>(4 * nLive));
    if (pOut == nullptr) return;
    const CVector3 v = GetTrailViewDirection(renderer);
    // Perpendicular to view and normal, so the ribbon turns its flat side to the viewer. It is not
    // normalised: the ribbon narrows to nothing when seen straight along the normal.
    const CVector3 vAcross = v.Cross(m_vNormal);
    for (int j = 0; j < kPuffCount; ++j) {
        const CParticle& p = m_Puffs[j];
        if (!(p.m_fLife >= kImpactDrawnLife)) continue;
        const CVector3 W = vAcross.Scale(p.m_fSize);
        const CVector3& O = m_vPuffOrigins[j];
        const CVector3& Q = p.m_vPos;
        const std::uint32_t dwColour = EffectUnitByte(ImpactFade(p.m_fLife, 0.2f, 5.0f)) << 24 | 0x00FFFFFFu;
        // Corners 0 and 2 sit at the fixed origin, 1 and 3 at the moving end.
        pOut[0].Set(O.Subtract(W), dwColour, 0.0f, 1.0f);
        pOut[1].Set(Q.Subtract(W), dwColour, 0.0f, 0.0f);
        pOut[2].Set(O.Add(W), dwColour, 1.0f, 1.0f);
        pOut[3].Set(Q.Add(W), dwColour, 1.0f, 0.0f);
        pOut += 4;
    }
    (void)g_pSpritePack->AddBatch(static_cast<std::uint32_t>(4 * nLive), kSpriteQuads, m_pTextures[kPuffTexture],
                                  D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
}

void CBulletImpactEffect::RenderSparks(const CRenderer& renderer) {
    const CVector3 v = GetTrailViewDirection(renderer);
    if (m_Flash.m_fLife > kImpactDrawnLife) {
        const float g = ImpactFade(m_Flash.m_fLife, 0.03f, 33.333336f);
        // The fade goes into the colour because the SRCCOLOR/ONE blend ignores alpha.
        m_Flash.m_fColor[0] = m_Flash.m_fColor[1] = m_Flash.m_fColor[2] = g;
        SpriteVertex* pOut = g_pSpritePack->LockVertices(12);
        if (pOut != nullptr) {
            // The billboard is built from the particle's own position, so that is shifted by +2, 0
            // and -2 along the view and then put back; otherwise the next Update would go on from
            // the shifted place.
            const CVector3 vKept = m_Flash.m_vPos;
            for (int n = 0; n < 3; ++n) {
                m_Flash.m_vPos = vKept.Add(v.Scale(kFlashStackStep * static_cast<float>(1 - n)));
                (void)m_Flash.BuildBillboard(&renderer, pOut + 4 * n);
            }
            m_Flash.m_vPos = vKept;
            // Keeps the index inside the three flash textures.
            const int nSlot = std::clamp(m_Flash.m_nTexture, 0, 2);
            (void)g_pSpritePack->AddBatch(12, kSpriteQuads, m_pTextures[kFlashTexture + nSlot], D3DBLEND_SRCCOLOR,
                                          D3DBLEND_ONE);
        }
    }
    // Reached even when the flash got no vertices, so the sparks do not depend on it.
    int nLive = 0;
    for (const CParticle& p : m_Sparks)
        if (p.m_fLife >= kImpactDrawnLife && p.m_fSize > 0.0f) ++nLive;
    if (nLive == 0) return;
    SpriteVertex* pOut = g_pSpritePack->LockVertices(static_cast<std::uint32_t>(4 * nLive));
    if (pOut == nullptr) return;
    for (int j = 0; j < kSparkCount; ++j) {
        const CParticle& p = m_Sparks[j];
        if (!(p.m_fLife >= kImpactDrawnLife && p.m_fSize > 0.0f)) continue;
        const CVector3& d = m_vSparkDirections[j];
        // The tail lies one streak length behind the particle, which is the head.
        const CVector3 T = p.m_vPos.Subtract(d.Scale(p.m_fSize));
        // The width shrinks as a spark flies along the line of sight, since the cross product goes
        // to zero there.
        const CVector3 Wv = v.Cross(d).Scale(m_fSparkTails[j] * 0.5f);
        const std::uint32_t dwColour = ImpactGrey(ImpactFade(p.m_fLife, 0.03f, 33.333336f));
        pOut[0].Set(T.Subtract(Wv), dwColour, 0.0f, 1.0f);
        pOut[1].Set(p.m_vPos.Subtract(Wv), dwColour, 0.0f, 0.0f);
        pOut[2].Set(T.Add(Wv), dwColour, 1.0f, 1.0f);
        pOut[3].Set(p.m_vPos.Add(Wv), dwColour, 1.0f, 0.0f);
        pOut += 4;
    }
    (void)g_pSpritePack->AddBatch(static_cast<std::uint32_t>(4 * nLive), kSpriteQuads, m_pTextures[kSparkTexture],
                                  D3DBLEND_ONE, D3DBLEND_ONE);
}
