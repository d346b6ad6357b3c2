/*
 * Shapes one shared white tube into a pulsing glow for each burner. Update advances the clock,
 * derives a flicker that climbs from 0 towards 1 and drops back, and refreshes the box and the
 * visibility flag; Render then stretches the tube through FlickerWorld and tints a copy of it.
 * m_bVisible starts at 0, so Render relies on an Update made while the effect is active.
 */
#include "render/effects/AfterBurnerEffect.h"

#include <kv/d3d8/D3D8.h>

#include <cmath>

#include "engine/renderer/Renderer.h"
#include "render/effects/EffectFrame.h"
#include "render/effects/SpritePack.h"
#include "render/effects/TrailMath.h"

namespace {

constexpr float kBurnerTwoPi = 6.2831855f;

std::array<SpriteVertex, CAfterBurnerEffect::kRingVertices> BuildBurnerRing() {
    std::array<SpriteVertex, CAfterBurnerEffect::kRingVertices> ring;
    // The tenth pair lands back on the first but carries u = 1 instead of 0, so the tube closes
    // and the picture wraps round it exactly once.
    for (int i = 0; i < 10; ++i) {
        const float fStep = static_cast<float>(i) / 9.0f;
        const float a = kBurnerTwoPi * fStep;
        const float s = std::sin(a);
        const float c = std::cos(a);
        ring[static_cast<std::size_t>(2 * i)].Set(CVector3(0.0f, s, c), 0xFFFFFFFFu, fStep, 0.0f);
        ring[static_cast<std::size_t>(2 * i + 1)].Set(CVector3(2.4f, 0.65f * s, 0.65f * c), 0xFFFFFFFFu, fStep, 1.0f);
    }
    return ring;
}

const std::array<SpriteVertex, CAfterBurnerEffect::kRingVertices> kBurnerRing = BuildBurnerRing();

}  // namespace

const std::array<SpriteVertex, CAfterBurnerEffect::kRingVertices>& CAfterBurnerEffect::Ring() {
    return kBurnerRing;
}

void CAfterBurnerEffect::LoadTexture(CRenderer* pRenderer, CTextureManager* pTextures) {
    static constexpr const char* kFiles[1] = {"Sprite\\after_burner.dds"};
    LoadEffectTextures(pRenderer, pTextures, kFiles, &m_pTexture, 1);
}

void CAfterBurnerEffect::Update(float fFrameTime) {
    if (m_bActive == 0) return;
    m_fTime += fFrameTime;
    // At 0.40 s two whole periods have passed: 0.40 - 2 * 0.15 = 0.10, times 6.67 gives a flicker
    // of 0.67.
    m_fFlicker = (m_fTime - std::trunc(m_fTime * 6.6666665f) * kFlickerPeriod) * 6.6666665f;
    const CVector3 t(m_Frame.m[3][0], m_Frame.m[3][1], m_Frame.m[3][2]);
    const CVector3 r(m_fSize, m_fSize, m_fSize);
    m_Box.min = t.Subtract(r);
    m_Box.max = t.Add(r);
    StoreEffectVisibility(m_bActive, m_Box, m_bVisible);
}

CMatrix4 CAfterBurnerEffect::FlickerWorld() const {
    CMatrix4 scale;
    scale.m[0][0] = m_fSize * (1.0f + 0.2f * m_fFlicker);
    scale.m[1][1] = m_fSize * (1.0f + 0.05f * m_fFlicker);
    scale.m[2][2] = m_fSize * (1.0f + 0.05f * m_fFlicker);
    // Scaling comes first so the stretch follows the tube's own axis. Size 2 and flicker 0.5 give
    // 2.2 along x and 2.05 across.
    return scale.Multiply(m_Frame);
}

void CAfterBurnerEffect::Render(CRenderer* pRenderer) {
    if (pRenderer == nullptr || m_bActive != 1 || m_bVisible != 1) return;
    CRenderer& r = *pRenderer;
    const CMatrix4 world = FlickerWorld();
    (void)r.SetTransform(D3DTS_WORLD, &world);
    const std::uint32_t k = EffectUnitByte(m_fBrightness);
    // The tint goes into a local copy because every instance reads the same ring.
    std::array<SpriteVertex, kRingVertices> strip = kBurnerRing;
    for (SpriteVertex& v : strip) v.color = k << 24 | k << 16 | k << 8 | k;
    (void)r.SetTexture(0, m_pTexture);
    (void)r.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR);
    (void)r.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    (void)r.SetVertexShader(kSpriteVertexFvf);
    (void)r.DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, kRingTriangles, strip.data(), kSpriteVertexStride);
    (void)r.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    (void)r.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    const CMatrix4 identity;
    (void)r.SetTransform(D3DTS_WORLD, &identity);
}
