/*
 * Lays, fades and draws a camera-facing ribbon behind a moving head. SetPosition moves only the
 * head; Update turns elapsed time into points between the newest point and the head, and Render
 * builds one strip from the head back through them. AddPoint and Update both insert through
 * PushPoint, which keeps the newest point at index 0. FadeOut turns m_fTimer from an emission
 * clock into a countdown, during which Update lays no points.
 */
#include "render/effects/TraceEffect.h"

#include <kv/d3d8/D3D8.h>

#include <algorithm>

#include "render/effects/EffectFrame.h"
#include "render/effects/EffectPools.h"
#include "render/effects/SpritePack.h"
#include "render/effects/TrailMath.h"
#include "render/effects/TrailViewDirection.h"

namespace {

// Indexed by colour kind, so the row order is part of the meaning of m_nColourKind, and
// IsTraceKind must accept exactly these rows.
constexpr float kTraceColours[4][3] = {
    {1.0f, 0.25f, 0.25f},  // red
    {0.25f, 1.0f, 0.25f},  // green
    {0.25f, 0.25f, 1.0f},  // blue
    {1.0f, 1.0f, 1.0f},    // white
};
constexpr float kTraceHalfWidth = 5.0f;
constexpr float kTraceFadeRate = 2.0f;  // the fade's timer of 1 runs out in 0.5 s

bool IsTraceKind(std::int32_t nKind) {
    return nKind >= 0 && nKind <= 3;
}

}  // namespace

void CTraceEffect::Start(float x, float y, float z, std::int32_t nColourKind) {
    if (!IsFiniteEffectPoint(x, y, z)) return;
    if (m_bActive == 0) {
        m_bActive = 1;
        m_nColourKind = nColourKind;
        if (IsTraceKind(nColourKind)) std::copy(kTraceColours[nColourKind], kTraceColours[nColourKind] + 3, m_fColor);
        m_vHead = CVector3(x, y, z);
        // With every point on the head, the first step in Update and the first distance test in
        // AddPoint measure from the start position, even though no point counts as used yet.
        std::fill(m_vPoints, m_vPoints + kPointCount, m_vHead);
        m_nPointCount = 0;
        m_fTimer = 0.0f;
    }
    m_bFading = 0;
}

void CTraceEffect::SetPosition(float x, float y, float z) {
    if (IsFiniteEffectPoint(x, y, z)) m_vHead = CVector3(x, y, z);
}

void CTraceEffect::AddPoint(float x, float y, float z) {
    if (m_bActive == 0 || !IsFiniteEffectPoint(x, y, z)) return;
    const CVector3 vPoint(x, y, z);
    if (vPoint.Subtract(m_vPoints[0]).LengthSq() >= kMinAddDistanceSq) PushPoint(vPoint);
}

void CTraceEffect::FadeOut() {
    if (m_bFading == 1) return;
    m_bFading = 1;
    m_fTimer = 1.0f;
}

void CTraceEffect::LoadTexture(CRenderer* pRenderer, CTextureManager* pTextures) {
    static constexpr const char* kFiles[] = {"Sprite\\Trace_a.dds"};
    LoadEffectTextures(pRenderer, pTextures, kFiles, &m_pTexture, 1);
}

void CTraceEffect::PushPoint(const CVector3& vPoint) {
    // The ranges overlap and move toward higher indices, so the copy runs from the back; a forward
    // copy would smear point 0 over the whole array.
    std::copy_backward(m_vPoints, m_vPoints + kPointCount - 1, m_vPoints + kPointCount);
    m_vPoints[0] = vPoint;
    m_nPointCount = std::min(m_nPointCount + 1, kPointCount);
}

void CTraceEffect::Update(float fFrameTime) {
    if (m_bActive == 0) return;
    if (m_bFading != 0) {
        m_fTimer -= kTraceFadeRate * fFrameTime;
        if (m_fTimer >= 0.0f) return;
        m_fTimer = 0.0f;
        m_bActive = 0;
        m_bFading = 0;
        return;
    }
    m_fTimer += fFrameTime;
    // A long frame lays several evenly spaced points. With the timer at 0.12, t is 0.417 and then
    // 0.05 / 0.07 = 0.714 of what remains, which puts points at 0.417 and 0.833 of the way to the
    // head and carries 0.02 over.
    while (m_fTimer > kEmitInterval) {
        const float t = kEmitInterval / m_fTimer;
        PushPoint(m_vPoints[0].Add(m_vHead.Subtract(m_vPoints[0]).Scale(t)));
        m_fTimer -= kEmitInterval;
    }
    ResetEffectBox(m_Box);
    for (int n = 0; n < m_nPointCount; ++n) GrowEffectBoxByPoint(m_Box, m_vPoints[n]);
    StoreEffectVisibility(m_bActive, m_Box, m_bVisible);
}

void CTraceEffect::Render(CRenderer* pRenderer) {
    if (pRenderer == nullptr || m_nPointCount < 1) return;
    if (!BeginEffectGroup(m_bActive, m_bVisible, m_Box)) return;
    // One vertex pair for the head and one for each point, so a full trail of 30 takes 62.
    const auto nVertices = static_cast<std::uint32_t>(2 * m_nPointCount + 2);
    SpriteVertex* pOut = g_pSpritePack->LockVertices(nVertices);
    if (pOut != nullptr) {
        const CVector3 v = GetTrailViewDirection(*pRenderer);
        const float r = m_fColor[0], g = m_fColor[1], b = m_fColor[2];
        const std::uint32_t dwHead = 0xFF000000u | EffectUnitByte(r) << 16 | EffectUnitByte(g) << 8 | EffectUnitByte(b);
        // The cross product with the view direction turns the ribbon's flat side to the camera.
        // Its length shrinks as the segment lines up with the view, so the ribbon narrows when
        // seen end on.
        CVector3 vSide = m_vHead.Subtract(m_vPoints[0]).Normalize().Cross(v).Scale(kTraceHalfWidth);
        pOut[0].Set(m_vHead.Subtract(vSide), dwHead, 1.0f, 0.0f);
        pOut[1].Set(m_vHead.Add(vSide), dwHead, 0.0f, 0.0f);
        pOut[2].Set(m_vPoints[0].Subtract(vSide), dwHead, 1.0f, 1.0f);
        pOut[3].Set(m_vPoints[0].Add(vSide), dwHead, 0.0f, 1.0f);
        const float fCount = static_cast<float>(m_nPointCount);
        for (int i = 1; i < m_nPointCount; ++i) {
            const CVector3& p = m_vPoints[i];
            vSide = m_vPoints[i - 1].Subtract(p).Normalize().Cross(v).Scale(kTraceHalfWidth);
            // Point 0 is drawn at full colour and later points fall in equal steps: with 4 points,
            // J is 0.75, 0.5 and 0.25. The colour is scaled as well as the alpha because SRCCOLOR,
            // ONE does not use alpha as a factor, so only a darker colour fades the ribbon.
            const float J = static_cast<float>(m_nPointCount - i) / fCount;
            const std::uint32_t dwColour =
                EffectUnitByte(J) << 24 | EffectUnitByte(J * r) << 16 | EffectUnitByte(J * g) << 8 | EffectUnitByte(J * b);
            // The texture's length is spent between the head and point 0; from there on v stays at
            // 1 and the last texture row is stretched along the tail.
            pOut[2 + 2 * i].Set(p.Subtract(vSide), dwColour, 1.0f, 1.0f);
            pOut[3 + 2 * i].Set(p.Add(vSide), dwColour, 0.0f, 1.0f);
        }
        (void)g_pSpritePack->AddBatch(nVertices, kSpriteStrip, IsTraceKind(m_nColourKind) ? m_pTexture : nullptr,
                                      D3DBLEND_SRCCOLOR, D3DBLEND_ONE);
    }
    // Closes the group even when the pack had no room, since batches added later would otherwise
    // join it.
    EndEffectGroup();
}

CBaseTexture* GetTraceEffectTexture() {
    const CTraceEffect* pFirst = g_TraceEffects.Get(0);
    return pFirst != nullptr ? pFirst->m_pTexture : nullptr;
}
