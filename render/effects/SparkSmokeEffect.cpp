/*
 * Emits smoke puffs and spark triplets from a fixed point for a set time, then lets them die out.
 * Start fills the first slot of each array, and Update fills the rest at their intervals. From
 * then on a slot that dies is refilled at once while emission lasts, so the interval timers matter
 * only during the initial filling. Render draws the puffs as one particle batch and each live
 * triplet as a ribbon through its three members, all inside one sprite group.
 */
#include "render/effects/SparkSmokeEffect.h"

#include <kv/d3d8/D3D8.h>

#include <cmath>

#include "engine/renderer/Renderer.h"
#include "render/effects/EffectFrame.h"
#include "render/effects/SmokeDraws.h"
#include "render/effects/SpritePack.h"
#include "render/effects/TrailMath.h"
#include "render/effects/TrailViewDirection.h"

namespace {

// Life equals interval times slot count, so the first puff dies about when the last slot has been
// filled and its refill keeps the rhythm.
constexpr float kSparkSmokeLife = 4.0f;  // 0.1 s x 40
constexpr float kSparkLife = 0.6f;       // 0.04 s x 15
constexpr float kSparkHalfWidth = 3.5f;
// Below this distance a segment has no usable direction, and normalizing it would divide by nearly
// zero.
constexpr float kSparkMinGap = 1e-6f;
constexpr int kRibbonVertices = 6;

// The ribbon's side at a member: across the view and the segment from->to, or straight up when
// the two members have not parted yet.
CVector3 SparkSide(const CVector3& v, const CVector3& vFrom, const CVector3& vTo) {
    const CVector3 d = vFrom.Subtract(vTo);
    if (std::sqrt(d.LengthSq()) < kSparkMinGap) return CVector3(0.0f, 1.0f, 0.0f);
    // The cross product is perpendicular to both the view and the segment, which turns the
    // ribbon's flat side to the viewer.
    return v.Cross(d.Normalize()).Normalize();
}

}  // namespace

void CSparkSmokeEffect::Start(float x, float y, float z) {
    if (!IsFiniteEffectPoint(x, y, z)) return;
    m_bActive = 1;
    m_bEmitting = 1;
    // The counts start at 1 because slot 0 of both arrays is filled below; they also serve as the
    // index of the next slot to fill.
    m_nSmokeCount = 1;
    m_nSparkCount = 1;
    m_fSmokeTimer = m_fSparkTimer = m_fElapsed = 0.0f;
    m_vPosition = CVector3(x, y, z);
    EmitSmoke(m_Smoke[0], m_vPosition);
    EmitSpark(0, m_vPosition);
}

void CSparkSmokeEffect::EmitSmoke(CParticle& particle, const CVector3& vPoint) {
    particle.m_fLife = particle.m_fLifeSpan = kSparkSmokeLife;
    particle.m_vPos = particle.m_vPrevPos = vPoint.Add(CVector3(SmokeS() * 20.0f, 0.0f, SmokeS() * 20.0f));
    particle.m_bSpin = 1;
    particle.m_fSpinAngle = SmokeS() * 360.0f;
    particle.m_fSpinSpeed = 0.0f;
    particle.m_vVelocity = CVector3(SmokeS() * 80.0f, SmokeR() * 8.0f, SmokeS() * 80.0f);
    particle.m_fDrag = 0.0f;
    particle.m_fAlpha = 1.0f;
    // Negative gravity makes the puff rise faster as it ages.
    particle.m_fGravity = -2.0f - SmokeR();
    particle.m_fSize = (SmokeR() + 1.0f) * 15.0f;
    particle.m_fGrowth = SmokeR() * 30.0f + 55.0f;
}

void CSparkSmokeEffect::EmitSpark(int nTriplet, const CVector3& vPoint) {
    if (nTriplet < 0 || nTriplet >= kTripletCount) return;
    CParticle& lead = m_Sparks[3 * nTriplet];
    lead.m_fLife = lead.m_fLifeSpan = kSparkLife;
    lead.m_vPos = lead.m_vPrevPos = vPoint;
    lead.m_bSpin = 0;
    const CVector3 d = CVector3(SmokeS() * 0.7f, SmokeR(), SmokeS() * 0.7f).Normalize();
    lead.m_vVelocity = d.Scale(SmokeS() * 80.0f + 200.0f);
    lead.m_fDrag = 0.0f;
    lead.m_fAlpha = 1.0f;
    lead.m_fGravity = 80.0f;
    lead.m_fSize = 1.0f;
    lead.m_fGrowth = 0.0f;
    // Copying the finished lead, with its random velocity already drawn, is what makes the later
    // members retrace its path. Separate draws would send them elsewhere.
    m_Sparks[3 * nTriplet + 1] = lead;
    m_Sparks[3 * nTriplet + 2] = lead;
}

void CSparkSmokeEffect::LoadTexture(CRenderer* pRenderer, CTextureManager* pTextures) {
    static constexpr const char* kFiles[2] = {"Sprite\\spark_tail_b.dds", "Sprite\\smk_p_none_wht_b.dds"};
    CBaseTexture* textures[2] = {};
    LoadEffectTextures(pRenderer, pTextures, kFiles, textures, 2);
    m_pSparkTexture = textures[0];
    m_pSmokeTexture = textures[1];
}

void CSparkSmokeEffect::AdvanceLaterMembers(int nTriplet, float t) {
    // A new triplet may already be older than a delay. With t = 0.2 the second member moves 0.08 s
    // and the third, due after 0.24 s, stays at the emitter.
    if (t > kTripletDelay) (void)m_Sparks[3 * nTriplet + 1].Update(t - kTripletDelay);
    if (t > 2.0f * kTripletDelay) (void)m_Sparks[3 * nTriplet + 2].Update(t - 2.0f * kTripletDelay);
}

void CSparkSmokeEffect::Update(float fFrameTime) {
    if (m_bActive == 0) return;
    m_fElapsed += fFrameTime;
    // Tested before emission, so the frame that reaches the limit adds nothing new.
    if (m_fElapsed >= kEmitDuration) m_bEmitting = 0;
    if (m_nSmokeCount < kSmokeCount && m_bEmitting == 1) {
        m_fSmokeTimer += fFrameTime;
        while (m_fSmokeTimer >= kSmokeInterval && m_nSmokeCount < kSmokeCount) {
            CParticle& particle = m_Smoke[m_nSmokeCount];
            EmitSmoke(particle, m_vPosition);
            // The interval is taken off first, so what remains is the time since this puff was
            // due, and the puff is advanced by it.
            m_fSmokeTimer -= kSmokeInterval;
            (void)particle.Update(m_fSmokeTimer);
            ++m_nSmokeCount;
        }
    }
    if (m_nSparkCount < kTripletCount && m_bEmitting == 1) {
        m_fSparkTimer += fFrameTime;
        while (m_fSparkTimer >= kSparkInterval && m_nSparkCount < kTripletCount) {
            const int k = m_nSparkCount;
            EmitSpark(k, m_vPosition);
            m_fSparkTimer -= kSparkInterval;
            (void)m_Sparks[3 * k].Update(m_fSparkTimer);
            AdvanceLaterMembers(k, m_fSparkTimer);
            ++m_nSparkCount;
        }
    }
    // Set again below by a puff or lead spark that survives its step; later members do not count.
    m_bActive = 0;
    for (int n = 0; n < m_nSmokeCount; ++n) {
        CParticle& particle = m_Smoke[n];
        if (particle.Update(fFrameTime) != 0) {
            m_bActive = 1;
        } else if (m_bEmitting == 1) {
            // The size of the dead puff's life value is taken as the time since it ran out, and
            // the replacement is advanced by that much to keep its place in the rhythm.
            const float fLate = std::fabs(particle.m_fLife);
            EmitSmoke(particle, m_vPosition);
            (void)particle.Update(fLate);
        }
    }
    for (int k = 0; k < kTripletCount; ++k) {
        CParticle& lead = m_Sparks[3 * k];
        // Taken before the lead moves, so the later members wait for a step that begins past their
        // delay. With a lead at ages 0, 0.05, 0.10 and 0.15 s, the second member first moves in
        // the step that begins at 0.15.
        const float fAge = lead.m_fLifeSpan - lead.m_fLife;
        if (lead.Update(fFrameTime) != 0) {
            m_bActive = 1;
            if (fAge > kTripletDelay) (void)m_Sparks[3 * k + 1].Update(fFrameTime);
            if (fAge > 2.0f * kTripletDelay) (void)m_Sparks[3 * k + 2].Update(fFrameTime);
        } else if (m_bEmitting == 1) {
            const float h = std::fabs(lead.m_fLife);
            EmitSpark(k, m_vPosition);
            (void)lead.Update(h);
            // EmitSpark has put the three members back at the emitter, so they need the same
            // catch-up as a new triplet.
            AdvanceLaterMembers(k, h);
        }
    }
    ResetEffectBox(m_Box);
    GrowParticleBounds(m_nSmokeCount, m_Smoke, m_Box);
    StoreEffectVisibility(m_bActive, m_Box, m_bVisible);
}

void CSparkSmokeEffect::Render(CRenderer* pRenderer) {
    if (pRenderer == nullptr || !BeginEffectGroup(m_bActive, m_bVisible, m_Box)) return;
    for (int n = 0; n < m_nSmokeCount; ++n) {
        CParticle& particle = m_Smoke[n];
        if (particle.m_fLife > 0.0f) particle.m_fAlpha = particle.m_fLife / particle.m_fLifeSpan;
    }
    (void)DrawParticles(pRenderer, m_nSmokeCount, m_Smoke, 0, m_pSmokeTexture, D3DBLEND_SRCALPHA,
                        D3DBLEND_INVSRCALPHA, false);
    (void)pRenderer->SetTexture(0, m_pSparkTexture);
    (void)pRenderer->SetTexture(1, nullptr);
    (void)pRenderer->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR);
    (void)pRenderer->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    const CVector3 v = GetTrailViewDirection(*pRenderer);
    for (int k = 0; k < m_nSparkCount; ++k) {
        const CParticle& lead = m_Sparks[3 * k];
        if (!(lead.m_fLife > 0.0f)) continue;
        SpriteVertex* pOut = g_pSpritePack->LockVertices(kRibbonVertices);
        // No vertex room ends the sparks for this frame, but the group is still closed below.
        if (pOut == nullptr) break;
        const CVector3& A = lead.m_vPos;
        const CVector3& B = m_Sparks[3 * k + 1].m_vPos;
        const CVector3& C = m_Sparks[3 * k + 2].m_vPos;
        const CVector3 e = SparkSide(v, A, B);
        const CVector3 h = SparkSide(v, B, C);
        // The middle pair uses the average of the two segment sides, so both halves share one edge
        // and the ribbon bends without a gap.
        const CVector3 m = e.Add(h).Normalize();
        // The lead's remaining life goes into the alpha byte over white; the whole ribbon shares
        // it.
        const std::uint32_t dwColour = EffectUnitByte(lead.m_fLife / lead.m_fLifeSpan) << 24 | 0x00FFFFFFu;
        // Pairs run from lead to last member, left then right, as a triangle strip expects. The
        // texture's v goes 0, 0.5, 1 along the ribbon and u spans its width.
        pOut[0].Set(A.Subtract(e.Scale(kSparkHalfWidth)), dwColour, 0.0f, 0.0f);
        pOut[1].Set(A.Add(e.Scale(kSparkHalfWidth)), dwColour, 1.0f, 0.0f);
        pOut[2].Set(B.Subtract(m.Scale(kSparkHalfWidth)), dwColour, 0.0f, 0.5f);
        pOut[3].Set(B.Add(m.Scale(kSparkHalfWidth)), dwColour, 1.0f, 0.5f);
        pOut[4].Set(C.Subtract(h.Scale(kSparkHalfWidth)), dwColour, 0.0f, 1.0f);
        pOut[5].Set(C.Add(h.Scale(kSparkHalfWidth)), dwColour, 1.0f, 1.0f);
        (void)g_pSpritePack->AddBatch(kRibbonVertices, kSpriteStrip, m_pSparkTexture, D3DBLEND_SRCCOLOR, D3DBLEND_ONE);
    }
    EndEffectGroup();
}
