/*
 * Writes one quad for each live particle into the shared sprite pack and adds them as a single
 * batch, so the vertices locked, written and batched must be the same number.
 */
#include "render/effects/FireStreaks.h"

#include <kv/d3d8/D3D8.h>

#include <algorithm>

#include "render/effects/Particle.h"
#include "render/effects/SpritePack.h"
#include "render/effects/TrailMath.h"
#include "render/effects/TrailViewDirection.h"

void DrawFireStreaks(const CRenderer& renderer, int nCount, const CParticle* pParticles, float fWidthShare,
                     CBaseTexture* pTexture) {
    // Counted beforehand because the lock is asked for the exact vertex total; the writing loop
    // below has to skip by the same life test.
    int nLive = 0;
    for (int n = 0; n < nCount; ++n)
        if (pParticles[n].m_fLife > 0.0f) ++nLive;
    if (nLive == 0 || g_pSpritePack == nullptr) return;
    const auto nVertices = static_cast<std::uint32_t>(4 * nLive);
    SpriteVertex* pOut = g_pSpritePack->LockVertices(nVertices);
    if (pOut == nullptr) return;
    const CVector3 v = GetTrailViewDirection(renderer);
    for (int n = 0; n < nCount; ++n) {
        const CParticle& p = pParticles[n];
        if (!(p.m_fLife > 0.0f)) continue;
        // Full brightness for the first half of the life, then a linear fall: with a quarter of
        // the life left t is 0.5.
        const float t = std::min(2.0f * p.m_fLife / p.m_fLifeSpan, 1.0f);
        const std::uint32_t dwGrey = EffectUnitByte(t);
        const std::uint32_t dwColour = 0xFF000000u | dwGrey << 16 | dwGrey << 8 | dwGrey;
        const CVector3 d = p.m_vVelocity.Normalize();
        const CVector3 f = d.Scale(p.m_fSize / 2.0f);
        // The cross product is not normalised, so a streak gets thinner as its flight nears the
        // view direction.
        const CVector3 w = d.Cross(v).Scale(p.m_fSize * fWidthShare);
        pOut[0].Set(p.m_vPos.Add(f).Subtract(w), dwColour, 0.0f, 0.0f);
        pOut[1].Set(p.m_vPos.Subtract(f).Subtract(w), dwColour, 0.0f, 1.0f);
        pOut[2].Set(p.m_vPos.Add(f).Add(w), dwColour, 1.0f, 0.0f);
        pOut[3].Set(p.m_vPos.Subtract(f).Add(w), dwColour, 1.0f, 1.0f);
        pOut += 4;
    }
    (void)g_pSpritePack->AddBatch(nVertices, kSpriteQuads, pTexture, D3DBLEND_SRCCOLOR, D3DBLEND_ONE);
}
