/*
 * Simulates and draws a water splash made of a flat ring, upright columns and droplets. Start
 * rolls random sizes, speeds and lives for all parts, Update advances them and decides whether the
 * effect is still alive, and Render writes them into one sprite group in the order ring, columns,
 * droplets. The parts age independently, and each is skipped once its own life has run out. Each
 * LockVertices is followed by its AddBatch before the next lock, because uncommitted room is
 * handed out again.
 */
#include "render/effects/WaterSplashEffect.h"

#include <kv/d3d8/D3D8.h>

#include <algorithm>
#include <cmath>

#include "engine/renderer/Renderer.h"
#include "render/effects/EffectFrame.h"
#include "render/effects/EffectRandom.h"
#include "render/effects/SpritePack.h"
#include "render/effects/TrailMath.h"
#include "render/effects/TrailViewDirection.h"

namespace {
constexpr float kSplashPi = 3.1415927f;
}  // namespace

void CWaterSplashEffect::Start(CVector3 vPosition, float fScale) {
    // Written as a negated comparison so that a not-a-number scale fails too; the separate finite
    // test is there for infinity.
    if (!IsFiniteEffectPoint(vPosition.x, vPosition.y, vPosition.z) || !(fScale > 0.0f) || !std::isfinite(fScale))
        return;
    const float c = fScale;
    m_fScale = c;
    m_fTime = 0.0f;
    m_bActive = 1;
    m_vPosition = vPosition.Add(CVector3(0.0f, 0.5f, 0.0f));
    // Refers to the raised position, so the ring, columns and droplets all start from the same
    // height.
    const CVector3& X = m_vPosition;

    const float a = EffectR() * kSplashPi;
    m_vRingDirection = CVector3(std::sin(a), 0.0f, std::cos(a)).Normalize();
    // The direction turned a quarter turn in the horizontal plane; both are unit vectors, so the
    // ring's quad stays square at a random angle.
    m_vRingSide = CVector3(-m_vRingDirection.z, 0.0f, m_vRingDirection.x);
    m_fRingLife = m_fRingLifeSpan = EffectR() * 0.85f + 1.5f;
    m_fRingSize = (EffectR() * 1.5f + 4.0f) * c;
    m_fRingSpeed = (EffectR() * 50.0f + 120.0f) * c;

    for (int k = 0; k < kColumnCount; ++k) {
        // Drawn into a local first because C++ leaves the evaluation order of arguments open; two
        // random calls in one argument list could swap x and z between compilers. The droplets
        // below do the same.
        const float fX = EffectS() * 4.0f;
        m_vColumnPositions[k] = X.Add(CVector3(fX, 0.0f, EffectS() * 4.0f));
        Column& col = m_Columns[k];
        col.fLife = col.fLifeSpan = EffectR() * 0.25f + 0.35f;
        col.fWidth = (EffectR() * 1.5f + 3.0f) * c;
        col.fHeight = (EffectR() * 1.5f + 3.0f) * c;
        col.fWidthSpeed = (EffectR() * 120.0f + 300.0f) * c;
        col.fHeightSpeed = (EffectR() * 250.0f + 400.0f) * c;
    }

    for (CParticle& p : m_Droplets) {
        const float fX = EffectS();
        const float fY = EffectR();
        const CVector3 d = CVector3(fX, fY, EffectS()).Normalize();
        const float fSpeed = (EffectR() + 1.0f) * 75.0f * c;
        p.m_vPos = p.m_vPrevPos = X.Add(d.Scale((EffectR() * 6.0f + 2.0f) * c));
        p.m_fLife = p.m_fLifeSpan = EffectR() * 0.3f + 0.5f;
        p.m_vVelocity = d.Scale(fSpeed);
        p.m_fGravity = 30.0f * c;
        p.m_bSpin = 1;
        p.m_fSpinAngle = EffectS() * 360.0f;
        p.m_fSpinSpeed = 0.0f;
        p.m_fSize = (EffectR() * 0.4f + 0.2f) * c;
        p.m_fGrowth = 0.0f;
        p.m_fDrag = 3.0f;
    }
}

void CWaterSplashEffect::LoadTexture(CRenderer* pRenderer, CTextureManager* pTextures) {
    // The order must match the assignments from textures[] below.
    static constexpr const char* kFiles[3] = {"Sprite\\splash_water_piece.dds", "Sprite\\splash_water_wake1.dds",
                                              "Sprite\\splash_water.dds"};
    CBaseTexture* textures[3] = {};
    LoadEffectTextures(pRenderer, pTextures, kFiles, textures, 3);
    m_pDropletTexture = textures[0];
    m_pRingTexture = textures[1];
    m_pColumnTexture = textures[2];
}

void CWaterSplashEffect::Update(float fFrameTime) {
    if (m_bActive == 0) return;
    const float dt = fFrameTime;
    const float c = m_fScale;
    m_fTime += dt;
    // Cleared here and set again by any part that was alive at the start of this step, so a ring
    // or column that runs out now still keeps the effect active until the next Update.
    m_bActive = 0;
    if (m_fRingLife > 0.0f) {
        m_fRingLife -= dt;
        m_fRingSize += dt * m_fRingSpeed;
        // The ring brakes but never stops while it lives. At scale 1, a speed of 120 falls by 650
        // a second and reaches the floor of 24 after about 0.15 s, then the ring keeps spreading
        // at that rate.
        if (m_fRingSpeed > 24.0f * c) m_fRingSpeed = std::max(m_fRingSpeed - dt * 650.0f * c, 24.0f * c);
        m_bActive = 1;
    }
    for (Column& col : m_Columns) {
        if (!(col.fLife > 0.0f)) continue;
        col.fLife -= dt;
        col.fWidth += dt * col.fWidthSpeed;
        col.fHeight += dt * col.fHeightSpeed;
        // Stopping at 0 keeps the columns from shrinking again: at scale 1, a width speed of 300
        // is used up after 0.125 s, and the column then holds its width until it dies.
        if (col.fWidthSpeed > 0.0f) col.fWidthSpeed = std::max(col.fWidthSpeed - dt * 2400.0f * c, 0.0f);
        if (col.fHeightSpeed > 0.0f) col.fHeightSpeed = std::max(col.fHeightSpeed - dt * 3600.0f * c, 0.0f);
        m_bActive = 1;
    }
    if (UpdateParticles(kDropletCount, m_Droplets, dt)) m_bActive = 1;
    const float h = m_fRingSize * 0.5f;
    const CVector3& X = m_vPosition;
    m_Box.min = CVector3(X.x - h, X.y, X.z - h);
    m_Box.max = CVector3(X.x + h, X.y + m_Columns[0].fHeight, X.z + h);
    // Comes last because it needs both the final active flag and the box just built.
    StoreEffectVisibility(m_bActive, m_Box, m_bVisible);
}

void CWaterSplashEffect::Render(CRenderer* pRenderer) {
    if (pRenderer == nullptr || !BeginEffectGroup(m_bActive, m_bVisible, m_Box)) return;
    const CVector3& X = m_vPosition;
    if (m_fRingLife > 0.0f) {
        if (SpriteVertex* pOut = g_pSpritePack->LockVertices(4)) {
            const float h = m_fRingSize * 0.5f;
            const CVector3 d = m_vRingDirection.Scale(h);
            const CVector3 e = m_vRingSide.Scale(h);
            // The ring is opaque until its last second and then fades linearly; a remaining life
            // of 0.5 gives an alpha byte of 127.
            const std::uint32_t dwColour = EffectUnitByte(std::min(m_fRingLife, 1.0f)) << 24 | 0x00FFFFFFu;
            pOut[0].Set(X.Subtract(d).Add(e), dwColour, 0.0f, 1.0f);
            pOut[1].Set(X.Subtract(d).Subtract(e), dwColour, 0.0f, 0.0f);
            pOut[2].Set(X.Add(d).Add(e), dwColour, 1.0f, 1.0f);
            pOut[3].Set(X.Add(d).Subtract(e), dwColour, 1.0f, 0.0f);
            (void)g_pSpritePack->AddBatch(4, kSpriteStrip, m_pRingTexture, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
        }
    }
    const CVector3 v = GetTrailViewDirection(*pRenderer);
    // Horizontal and at right angles to the view, so the columns turn toward the camera but stay
    // upright. It is as long as the horizontal part of v: a view of (0, -0.6, 0.8) gives 0.8 of
    // the width, and looking straight down gives none.
    const CVector3 q(-v.z, 0.0f, v.x);
    for (int k = 0; k < kColumnCount; ++k) {
        const Column& col = m_Columns[k];
        if (!(col.fLife > 0.0f)) continue;
        SpriteVertex* pOut = g_pSpritePack->LockVertices(4);
        // Used room does not shrink during Render, so another column of the same size would be
        // refused as well.
        if (pOut == nullptr) break;
        const CVector3 w = q.Scale(col.fWidth * 0.5f);
        const CVector3 up(0.0f, col.fHeight, 0.0f);
        const CVector3& base = m_vColumnPositions[k];
        // Both branches meet at 0.75 when the life is 0.4, so the fade starts without a jump; at
        // 0.2 the alpha is 0.375.
        const float a = col.fLife >= 0.4f ? 0.75f : col.fLife * 2.5f * 0.75f;
        const std::uint32_t dwColour = EffectUnitByte(a) << 24 | 0x00FFFFFFu;
        pOut[0].Set(base.Subtract(w).Add(up), dwColour, 0.0f, 0.0f);
        // The vertices run top, bottom, top, bottom as a strip needs. The base samples v = 0.85,
        // which leaves out the lowest part of the picture.
        pOut[1].Set(base.Subtract(w), dwColour, 0.0f, 0.85f);
        pOut[2].Set(base.Add(w).Add(up), dwColour, 1.0f, 0.0f);
        pOut[3].Set(base.Add(w), dwColour, 1.0f, 0.85f);
        (void)g_pSpritePack->AddBatch(4, kSpriteStrip, m_pColumnTexture, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    }
    // Alpha is set just before drawing from the remaining life: 0.5 down to a life of 0.2, then
    // falling evenly to 0, so a life of 0.1 gives 0.25.
    for (CParticle& p : m_Droplets)
        if (p.m_fLife > 0.0f) p.m_fAlpha = p.m_fLife >= 0.2f ? 0.5f : p.m_fLife * 2.5f;
    (void)DrawParticles(pRenderer, kDropletCount, m_Droplets, 0, m_pDropletTexture, D3DBLEND_SRCALPHA,
                        D3DBLEND_INVSRCALPHA, false);
    EndEffectGroup();
}
