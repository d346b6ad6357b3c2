#include "render/effects/MuzzleFlash.h"

#include <kv/crt/Rand.h>
#include <kv/d3d8/D3D8.h>

#include <algorithm>
#include <cmath>

#include "engine/renderer/Renderer.h"
#include "game/leveldata/SpriteVertex.h"
#include "render/effects/EffectFrame.h"
#include "render/effects/EffectRandom.h"
#include "render/effects/SpritePack.h"

namespace {

constexpr float kFlashDegreesToRadians = 0.01745329f;
constexpr float kFlashBoxReach = 2.5f;     // the box is the muzzle +/- this times the size
constexpr float kOutsideHalfSize = 1.25f;  // the outside square is this much larger

// The three texture sets, variants 0..2 in each.
constexpr const char* kFirstPersonFiles[CMuzzleFlash::kVariants] = {
    "Sprite\\muzzleflash_f_b.dds", "Sprite\\muzzleflash_f_c.dds", "Sprite\\muzzleflash_f_d.dds"};
constexpr const char* kSideFiles[CMuzzleFlash::kVariants] = {
    "Sprite\\muzzleflash_ppsh_a.dds", "Sprite\\muzzleflash_ppsh_b.dds", "Sprite\\muzzleflash_ppsh_c.dds"};

// One grey byte repeated in all four channels: bright at the fire, dark at the end.
std::uint32_t FlashColour(float fRemaining, float fDuration) {
    const float x = fDuration > 0.0f ? 1.0f - fRemaining / fDuration : 1.0f;
    const float fScaled = (1.0f - x * x) * 255.0f;
    std::uint32_t k = 0;
    if (fScaled >= 255.0f) {
        k = 255;
    } else if (fScaled > 0.0f) {
        k = static_cast<std::uint32_t>(fScaled);
    }
    return k << 24 | k << 16 | k << 8 | k;
}

// The rotated square of half-size w around P on the camera's right and up axes.
void BuildFlashSquare(const CVector3& P, const CVector3& R, const CVector3& U, float w, float fRadians,
                      std::uint32_t dwColour, SpriteVertex* pOut) {
    const float c = w * std::cos(fRadians);
    const float s = w * std::sin(fRadians);
    pOut[0].Set(P.Add(R.Scale(s - c)).Add(U.Scale(c + s)), dwColour, 0.0f, 1.0f);
    pOut[1].Set(P.Add(R.Scale(-c - s)).Add(U.Scale(s - c)), dwColour, 0.0f, 0.0f);
    pOut[2].Set(P.Add(R.Scale(c + s)).Add(U.Scale(c - s)), dwColour, 1.0f, 1.0f);
    pOut[3].Set(P.Add(R.Scale(c - s)).Add(U.Scale(-s - c)), dwColour, 1.0f, 0.0f);
}

}  // namespace

const CMuzzleFlash::KindRow CMuzzleFlash::kKindTable[kKinds] = {
    {0.15f * 12.0f, 0.15f * 200.0f},     // soldier guns, other letters
    {0.15f * 17.86f, 0.15f * 266.0f},    // soldier guns C, D, E, G
    {0.15f * 22.26f, 0.15f * 366.6f},    // soldier guns H, I, T
    {0.15f * 75.26f, 0.15f * 1050.6f},   // vehicle cannon
    {0.15f * 40.26f, 0.15f * 705.6f},    // vehicle seat weapons
    {0.15f * 60.26f, 0.15f * 850.6f},    // vehicle seat weapons
};

void CMuzzleFlash::LoadTexture(CRenderer* pRenderer, CTextureManager* pTextures) {
    // The outside set is the first-person set again; the manager's cache hands out the same
    // textures, so the folder is visited once for the nine.
    const char* const szFiles[3 * kVariants] = {kFirstPersonFiles[0], kFirstPersonFiles[1], kFirstPersonFiles[2],
                                                kFirstPersonFiles[0], kFirstPersonFiles[1], kFirstPersonFiles[2],
                                                kSideFiles[0],        kSideFiles[1],        kSideFiles[2]};
    CBaseTexture* pLoaded[3 * kVariants] = {};
    LoadEffectTextures(pRenderer, pTextures, szFiles, pLoaded, 3 * kVariants);
    for (int n = 0; n < kVariants; ++n) {
        m_pFirstPersonTextures[n] = pLoaded[n];
        m_pOutsideTextures[n] = pLoaded[kVariants + n];
        m_pSideTextures[n] = pLoaded[2 * kVariants + n];
    }
}

void CMuzzleFlash::Reset() {
    for (int n = 0; n < kVariants; ++n) {
        m_pFirstPersonTextures[n] = nullptr;
        m_pOutsideTextures[n] = nullptr;
        m_pSideTextures[n] = nullptr;
    }
}

void CMuzzleFlash::Fire(std::int16_t nKind) {
    m_nKind = nKind;
    if (nKind >= 0 && nKind < kKinds) SetSize(kKindTable[nKind].fStartSize, kKindTable[nKind].fGrowth);
    m_fRemaining = m_fDuration;
    m_fSize = m_fStartSize;
    m_bActive = 1;
    m_bFresh = 1;
    m_nVariant = static_cast<std::int16_t>(kv_rand() % kVariants);
    m_fAngle = EffectR() * 360.0f;
}

void CMuzzleFlash::Aim(const CVector3& vMuzzle, const CVector3& vBarrel) {
    m_Transform.m[0][0] = vBarrel.x;
    m_Transform.m[0][1] = vBarrel.y;
    m_Transform.m[0][2] = vBarrel.z;
    m_Transform.m[3][0] = vMuzzle.x;
    m_Transform.m[3][1] = vMuzzle.y;
    m_Transform.m[3][2] = vMuzzle.z;
}

void CMuzzleFlash::SetDuration(float fSeconds) {
    m_fDuration = fSeconds;
}

void CMuzzleFlash::SetSize(float fStartSize, float fGrowth) {
    m_fStartSize = fStartSize;
    m_fGrowth = fGrowth;
}

int CMuzzleFlash::Update(float dt) {
    if (m_bActive == 0) return 0;
    if (m_bFresh != 0) {
        m_bFresh = 0;
        dt = std::min(dt, 0.5f * m_fDuration);
    }
    m_fRemaining -= dt;
    if (m_fRemaining <= 0.0f) m_bActive = 0;
    m_fSize += dt * m_fGrowth;
    const CVector3 vMuzzle = GetMuzzle();
    const float fReach = kFlashBoxReach * m_fSize;
    m_Box.min = vMuzzle.Subtract(CVector3(fReach, fReach, fReach));
    m_Box.max = vMuzzle.Add(CVector3(fReach, fReach, fReach));
    StoreEffectVisibility(m_bActive, m_Box, m_bVisible);
    return 1;
}

int CMuzzleFlash::Render(CRenderer* pRenderer, std::int16_t nMode, std::int16_t bOwnGroup) {
    if (m_bActive == 0 || pRenderer == nullptr) return 0;
    if (nMode != kModeFirstPerson && nMode != kModeOutside) return 0;
    if (nMode == kModeOutside && m_bVisible == 0) return 0;
    const CMatrix4 identity;
    (void)pRenderer->SetTransform(D3DTS_WORLD, &identity);
    const std::uint32_t dwColour = FlashColour(m_fRemaining, m_fDuration);
    const float(*v)[4] = pRenderer->m_matView.m;
    const CVector3 R(v[0][0], v[1][0], v[2][0]);
    const CVector3 U(v[0][1], v[1][1], v[2][1]);
    const CVector3 P = GetMuzzle();
    const float fRadians = m_fAngle * kFlashDegreesToRadians;
    const int nVariant = m_nVariant >= 0 && m_nVariant < kVariants ? m_nVariant : 0;

    if (nMode == kModeFirstPerson) {
        SpriteVertex quad[4];
        BuildFlashSquare(P, R, U, m_fSize, fRadians, dwColour, quad);
        (void)pRenderer->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        (void)pRenderer->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR);
        (void)pRenderer->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        (void)pRenderer->SetVertexShader(kSpriteVertexFvf);
        (void)pRenderer->SetTexture(0, m_pFirstPersonTextures[nVariant]);
        (void)pRenderer->SetTexture(1, nullptr);
        (void)pRenderer->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, kSpriteVertexStride);
        (void)pRenderer->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        (void)pRenderer->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        return 2;
    }

    if (g_pSpritePack == nullptr) return 2;
    if (bOwnGroup != 0) g_pSpritePack->BeginGroup(m_Box);
    const float w = kOutsideHalfSize * m_fSize;
    if (SpriteVertex* pOut = g_pSpritePack->LockVertices(4)) {
        BuildFlashSquare(P, R, U, w, fRadians, dwColour, pOut);
        (void)g_pSpritePack->AddBatch(4, kSpriteQuads, m_pOutsideTextures[nVariant], D3DBLEND_SRCCOLOR,
                                      D3DBLEND_ONE);
    }
    // The side flash lies along the barrel, as wide as the barrel stands across the view: seen
    // straight down the barrel it has no width at all. The cross product stays unnormalised, so
    // that case gives zero rather than a division by zero.
    const CVector3 D = CVector3(m_Transform.m[0][0], m_Transform.m[0][1], m_Transform.m[0][2]).Normalize();
    const CVector3 V(v[0][2], v[1][2], v[2][2]);
    const CVector3 T = D.Cross(V);
    if (SpriteVertex* pOut = g_pSpritePack->LockVertices(4)) {
        pOut[0].Set(P.Add(D.Scale(2.0f * w)).Subtract(T.Scale(w)), dwColour, 0.0f, 1.0f);
        pOut[1].Set(P.Subtract(T.Scale(w)), dwColour, 0.0f, 0.0f);
        pOut[2].Set(P.Add(T.Scale(w)).Add(D.Scale(2.0f * w)), dwColour, 1.0f, 1.0f);
        pOut[3].Set(P.Add(T.Scale(w)), dwColour, 1.0f, 0.0f);
        (void)g_pSpritePack->AddBatch(4, kSpriteQuads, m_pSideTextures[nVariant], D3DBLEND_SRCCOLOR, D3DBLEND_ONE);
    }
    if (bOwnGroup != 0) g_pSpritePack->EndGroup();
    return 2;
}

void DestroyMuzzleFlash(CMuzzleFlash* pFlash) {
    if (pFlash == nullptr) return;
    pFlash->Reset();
    delete pFlash;
}
