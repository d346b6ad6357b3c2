/*
 * Lays a textured ribbon of foam behind a ship in shallow water. The owner calls Start, then
 * SetEmitter as the ship moves; Update ages the waves, emits new ones at a fixed interval and
 * rebuilds the box, and Render joins the live waves and the ship's present position into one
 * strip. The waves sit in parallel arrays with the newest at index 0, so every array has to be
 * shifted together. After Stop the effect stays active until its last wave has died.
 */
#include "render/effects/ShipShallowWaterEffect.h"

#include <kv/d3d8/D3D8.h>

#include <algorithm>
#include <cmath>

#include "engine/math/Matrix4.h"
#include "engine/renderer/Renderer.h"
#include "render/effects/EffectFrame.h"
#include "render/effects/SpritePack.h"
#include "render/effects/TrailMath.h"

namespace {

constexpr float kWakeBendLimit = 0.1f;  // |last x D|^2 above this: about 18 degrees
constexpr float kWakeLift = 0.5f;

bool IsFiniteWakeVector(const CVector3& v) {
    return IsFiniteEffectPoint(v.x, v.y, v.z);
}

}  // namespace

void CShipShallowWaterEffect::Start(const CVector3& vPosition, const CVector3& vDirection) {
    if (!IsFiniteWakeVector(vPosition) || !IsFiniteWakeVector(vDirection)) return;
    if (m_bActive == 0) {
        m_bActive = 1;
        m_fEmitTimer = 0.0f;
        m_vPosition = m_vLastPosition = vPosition;
        m_vDirection = m_vLastDirection = vDirection;
        m_fTextureDistance = 0.0f;
        for (int i = 0; i < kWaveCount; ++i) {
            m_fLives[i] = -1.0f;
            // Emit measures from centre 0, so with all centres at the start point the first wave
            // adds no texture distance.
            m_vCentres[i] = vPosition;
        }
        Emit(0.0f);
    }
    // Starting an effect that is still fading only resumes emission; its waves and texture
    // distance carry on.
    m_bEmitting = 1;
}

void CShipShallowWaterEffect::SetEmitter(const CVector3& vPosition, const CVector3& vDirection) {
    // A value that is not finite is ignored and the last good emitter stays, as one bad number
    // would spread through the wave positions and the box.
    if (!IsFiniteWakeVector(vPosition) || !IsFiniteWakeVector(vDirection)) return;
    m_vPosition = vPosition;
    m_vDirection = vDirection;
}

void CShipShallowWaterEffect::Stop() {
    m_bEmitting = 0;
}

void CShipShallowWaterEffect::Emit(float t) {
    // The texture distance divides by twice the width: a wake without width has no waves.
    if (!(m_fWidth > 0.0f)) return;
    const CVector3 Q = m_vLastPosition.Scale(1.0f - t).Add(m_vPosition.Scale(t));
    const CVector3 C = m_vDirection.Cross(m_vLastDirection);
    CVector3 vNew = m_vDirection;
    // Smaller bends take the new direction outright. So does an exact reversal, whose cross
    // product is zero and gives no axis to turn about.
    if (C.LengthSq() > kWakeBendLimit) {
        // Directions the owner hands in need not be unit length: the cosine is kept in range.
        const float fCos = std::clamp(m_vLastDirection.Dot(m_vDirection), -1.0f, 1.0f);
        CMatrix4 turn;
        turn.SetRotationAxis(C, t * std::acos(fCos));
        vNew = turn.TransformNormal(m_vLastDirection);
    }
    m_vLastPosition = Q;
    m_vLastDirection = vNew;
    // This has to run before the shift, while centre 0 is still the previous wave. The width is a
    // half-width, so one texture length covers the full width: 20 units travelled at width 5 add
    // 2.
    m_fTextureDistance += std::sqrt(m_vCentres[0].Subtract(Q).LengthSq()) / (2.0f * m_fWidth);
    // Running from the back keeps each wave from being overwritten before it is copied; the oldest
    // one drops out.
    for (int i = kWaveCount - 1; i > 0; --i) {
        m_vCentres[i] = m_vCentres[i - 1];
        m_vSides[i] = m_vSides[i - 1];
        m_fRadii[i] = m_fRadii[i - 1];
        m_fLives[i] = m_fLives[i - 1];
        m_fTexV[i] = m_fTexV[i - 1];
    }
    m_vCentres[0] = Q;
    m_vSides[0] = vNew.Cross(CVector3(0.0f, 1.0f, 0.0f));
    m_fRadii[0] = m_fWidth;
    m_fLives[0] = kWaveLife;
    m_fTexV[0] = m_fTextureDistance;
}

bool CShipShallowWaterEffect::UpdateWave(int i, float dt) {
    if (i < 0 || i >= kWaveCount || !(m_fLives[i] > 0.0f)) return false;
    m_fLives[i] -= dt;
    // At intensity 1 a wave widens by 1.5 widths per second, at intensity 0 by 0.6.
    m_fRadii[i] += (m_fIntensity * 0.9f + 0.6f) * m_fWidth * dt;
    return true;
}

void CShipShallowWaterEffect::LoadTexture(CRenderer* pRenderer, CTextureManager* pTextures) {
    static constexpr const char* kFiles[1] = {"Sprite\\ship_shallow_water.dds"};
    LoadEffectTextures(pRenderer, pTextures, kFiles, &m_pTexture, 1);
}

void CShipShallowWaterEffect::Update(float fFrameTime) {
    if (m_bActive == 0) return;
    // The flag is cleared first and set again by any wave that was still alive, which is how a
    // stopped wake ends by itself.
    if (m_bEmitting == 0) m_bActive = 0;
    for (int i = 0; i < kWaveCount; ++i)
        if (UpdateWave(i, fFrameTime)) m_bActive = 1;
    m_fEmitTimer += fFrameTime;
    while (m_fEmitTimer > kEmitInterval && m_bEmitting == 1) {
        // The blend factor is the share of the remaining path. With 2.5 intervals on the timer, t
        // is 0.4 and then 1 / 1.5, which puts the waves at 0.4 and 0.8 of the way, evenly spaced.
        // Each new wave is then aged by the time left on the timer.
        const float t = kEmitInterval / m_fEmitTimer;
        m_fEmitTimer -= kEmitInterval;
        Emit(t);
        (void)UpdateWave(0, m_fEmitTimer);
    }
    ResetEffectBox(m_Box);
    for (int i = 0; i < kWaveCount; ++i) {
        if (!(m_fLives[i] > 0.0f)) continue;
        const CVector3& c = m_vCentres[i];
        const float r = m_fRadii[i];
        GrowEffectBoxByPoint(m_Box, CVector3(c.x - r, c.y, c.z - r));
        GrowEffectBoxByPoint(m_Box, CVector3(c.x + r, c.y, c.z + r));
    }
    StoreEffectVisibility(m_bActive, m_Box, m_bVisible);
}

void CShipShallowWaterEffect::Render(CRenderer* pRenderer) {
    if (pRenderer == nullptr || m_bActive != 1 || m_bVisible != 1 || g_pSpritePack == nullptr) return;
    int nLive = 0;
    for (float fLife : m_fLives)
        if (fLife > 0.0f) ++nLive;
    if (nLive == 0 || !(m_fWidth > 0.0f)) return;
    if (!BeginEffectGroup(m_bActive, m_bVisible, m_Box)) return;
    // Each live wave gives a left and a right vertex, and the head at the ship adds two: 3 waves
    // need 8. The loop below uses the same life test, so it fills exactly this many.
    const std::uint32_t nCount = static_cast<std::uint32_t>(2 * nLive + 2);
    SpriteVertex* pOut = g_pSpritePack->LockVertices(nCount);
    if (pOut != nullptr) {
        const CVector3 lift(0.0f, kWakeLift, 0.0f);
        const CVector3 H = m_vPosition.Add(lift);
        // This is the direction crossed with the up axis, written out, so the head's edges lie on
        // the same sides as those of the waves.
        const CVector3 W = CVector3(-m_vDirection.z, 0.0f, m_vDirection.x).Scale(m_fWidth);
        // The texture runs on from the newest wave to the ship, so it does not jump when the next
        // wave is emitted.
        const float vh = m_fTexV[0] + std::sqrt(m_vCentres[0].Subtract(m_vPosition).LengthSq()) / (2.0f * m_fWidth);
        const std::uint32_t dwHead = EffectUnitByte(m_fIntensity) << 24 | 0x00FFFFFFu;
        pOut[0].Set(H.Subtract(W), dwHead, 0.0f, vh);
        pOut[1].Set(H.Add(W), dwHead, 1.0f, vh);
        int n = 2;
        for (int i = 0; i < kWaveCount; ++i) {
            if (!(m_fLives[i] > 0.0f)) continue;
            const CVector3 C = m_vCentres[i].Add(lift);
            const CVector3 S = m_vSides[i].Scale(m_fRadii[i]);
            const std::uint32_t dwColour =
                EffectUnitByte(m_fLives[i] / kWaveLife * m_fIntensity) << 24 | 0x00FFFFFFu;
            pOut[n].Set(C.Subtract(S), dwColour, 0.0f, m_fTexV[i]);
            pOut[n + 1].Set(C.Add(S), dwColour, 1.0f, m_fTexV[i]);
            n += 2;
        }
        (void)g_pSpritePack->AddBatch(nCount, kSpriteStrip, m_pTexture, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    }
    // The group was opened above, so it is closed even when no vertices could be locked.
    EndEffectGroup();
}
