/*
 * Renders one caster into an off-screen main target and hands the result to texture stage 0 for
 * the receivers. A Begin fits m_frustum, saves the device's targets and matrices and redirects
 * drawing; the caller then draws the caster. The End blends nine shifted copies of that image into
 * the selected quality target and puts the saved targets and matrices back. SetReceiverStage
 * projects that target through the same m_frustum, so it belongs after the End and before the next
 * Begin.
 */
#include "models/shadow/ShadowMap.h"

#include <kv/d3d8/D3D8.h>
#include <kv/d3dx8/D3DX8Math.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/renderer/Renderer.h"
#include "models/shadow/ShadowProjection.h"

namespace {

constexpr DWORD kSoftenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;  // 0x144
// Field order must follow kSoftenFvf. Positions are already in screen pixels, so the light's view
// and projection do not touch them.
struct CSoftenVertex {
    float x, y, z, rhw;
    DWORD diffuse;
    float u, v;
};
static_assert(sizeof(CSoftenVertex) == 28);

// White leaves the texture's colour unscaled, while alpha 63 of 255 cuts its alpha to about a
// quarter. Where all nine copies overlap at full alpha, coverage builds up to 1 - 0.753^9, about
// 0.92; it is lower where fewer copies reach.
constexpr DWORD kSoftenColour = 0x3FFFFFFFu;
// The nine copies of the silhouette, each moved by whole pixels: the soft edge.
constexpr int kSoftenOffsets[9][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {0, 0},
                                      {2, 0}, {-2, 0}, {0, 2}, {0, -2}};
// The farthest code of the ramp: what the depth-coded pass compares against.
constexpr D3DCOLOR kFarthestDepthCode = 0x00FFE000u;
// An orthographic extent below this would make the projection infinite.
constexpr float kMinExtent = 1e-3f;

// Creation results are dropped, so a wrapper can exist with no texture inside; both have to be
// tested.
bool Has(const std::unique_ptr<CTexture>& p) {
    return p && p->m_pTexture;
}

}  // namespace

CShadowMap::CShadowMap() = default;

CShadowMap::~CShadowMap() = default;

CTexture* CShadowMap::GetQualityTarget(int nQuality) const {
    return nQuality >= 0 && nQuality < kQualityCount ? m_pQuality[nQuality].get() : nullptr;
}

// The stored size governs only the main target and its depth surface; quality targets and the ramp
// are created regardless.
void CShadowMap::CreateResources(CRenderer* pRenderer) {
    ReleaseTargets();
    if (m_nWidth > 0 && m_nHeight > 0) {
        m_pTarget = std::make_unique<CTexture>();
        (void)pRenderer->CreateTexture(static_cast<UINT>(m_nWidth), static_cast<UINT>(m_nHeight), 1,
                                       D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                       m_pTarget.get());
        m_pDepth = std::make_unique<CSurface>();
        (void)pRenderer->CreateDepthStencilSurface(static_cast<UINT>(m_nWidth), static_cast<UINT>(m_nHeight),
                                                   D3DFMT_D16, D3DMULTISAMPLE_NONE, m_pDepth.get());
    }
    for (int i = 0; i < kQualityCount; ++i) {
        m_pQuality[i] = std::make_unique<CTexture>();
        const UINT n = static_cast<UINT>(kQualitySize[i]);
        (void)pRenderer->CreateTexture(n, n, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                       m_pQuality[i].get());
    }
    m_pRamp = std::make_unique<CTexture>();
    if (SUCCEEDED(
            pRenderer->CreateTexture(kRampWidth, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, m_pRamp.get())) &&
        m_pRamp->m_pTexture) {
        D3DLOCKED_RECT locked{};
        if (SUCCEEDED(m_pRamp->LockRect(0, &locked, nullptr, 0))) {
            auto* pTexels = static_cast<uint32_t*>(locked.pBits);
            // There is a single row, so the pitch is not needed. Texel 300 (0x12C) becomes
            // 0x002C2000, and the last one, 2047, becomes 0x00FFE000, the same value as
            // kFarthestDepthCode.
            for (unsigned i = 0; i < kRampWidth; ++i) pTexels[i] = RampTexel(i);
            (void)m_pRamp->UnlockRect(0);
        }
    }
}

int CShadowMap::Create(CRenderer* pRenderer, int nWidth, int nHeight) {
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    CreateResources(pRenderer);
    return 1;
}

// Both the End and SetReceiverStage read this value, so changing it between them projects a target
// that this End did not write.
int CShadowMap::SetQuality(int nQuality) {
    if (nQuality < 0 || nQuality >= kQualityCount) return -1;
    m_nQuality = nQuality;
    return 1;
}

void CShadowMap::ReleaseHeld() {
    m_keptTarget.Attach(nullptr);
    m_keptDepth.Attach(nullptr);
    m_current.Attach(nullptr);
    m_bHolding = false;
}

// Has to run before the Begin changes the target or the matrices, and only once m_pTarget is known
// to exist. It also points m_current at the main target's top level.
void CShadowMap::KeepCurrentTargets(CRenderer* pRenderer) {
    // A Begin that never saw its End: drawing goes back where it was before that Begin first,
    // so its surfaces are not held forever and the back buffer is not lost.
    if (m_bHolding) RestoreKeptTargets(pRenderer);
    m_matSavedView = DeviceTransform(pRenderer, D3DTS_VIEW);
    m_matSavedProj = DeviceTransform(pRenderer, D3DTS_PROJECTION);
    (void)pRenderer->GetRenderTarget(&m_keptTarget);
    // No depth surface is a normal state (D3DERR_NOTFOUND); the wrapper then stays empty.
    (void)pRenderer->GetDepthStencilSurface(&m_keptDepth);
    (void)m_pTarget->GetSurfaceLevel(0, &m_current);
    m_bHolding = true;
}

void CShadowMap::RestoreKeptTargets(CRenderer* pRenderer) {
    if (m_keptTarget.m_pSurface) (void)pRenderer->SetRenderTarget(&m_keptTarget, &m_keptDepth);
    ReleaseHeld();
    (void)pRenderer->SetTransform(D3DTS_VIEW, &m_matSavedView);
    (void)pRenderer->SetTransform(D3DTS_PROJECTION, &m_matSavedProj);
}

int CShadowMap::BeginFromPoint(CRenderer* pRenderer, const CVector3& vLight, const CMatrix4& mWorld,
                               const CBoundBox& box) {
    if (!Has(m_pTarget)) return -1;
    FitFrustumFromPoint(vLight, mWorld, box, m_frustum);

    // From here on the device is changed and an End is owed. Depth testing goes off because no
    // depth surface is bound. The world matrix is not set here: the caster has to be drawn with
    // the mWorld that was fitted.
    KeepCurrentTargets(pRenderer);
    (void)pRenderer->SetRenderTarget(&m_current, nullptr);
    (void)pRenderer->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);

    (void)pRenderer->SetTransform(D3DTS_VIEW, &m_frustum.view);
    (void)pRenderer->SetTransform(D3DTS_PROJECTION, &m_frustum.projection);
    (void)pRenderer->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFFu);
    (void)pRenderer->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    (void)pRenderer->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    (void)pRenderer->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    (void)pRenderer->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    (void)pRenderer->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    (void)pRenderer->SetRenderState(D3DRS_ZENABLE, FALSE);
    return 1;
}

int CShadowMap::EndFromPoint(CRenderer* pRenderer) {
    CTexture* pQuality = GetQualityTarget(m_nQuality);
    if (!Has(m_pTarget) || !pQuality || !pQuality->m_pTexture || !m_bHolding) return -1;

    (void)pRenderer->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    (void)pRenderer->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    (void)pRenderer->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    (void)pRenderer->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    (void)pRenderer->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    (void)pRenderer->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    (void)pRenderer->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    (void)pRenderer->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    (void)pRenderer->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);

    // The quality target is bound for drawing before the main target is bound as a texture,
    // because a texture must not be sampled while it is the render target.
    const float n = static_cast<float>(kQualitySize[m_nQuality]);
    (void)pQuality->GetSurfaceLevel(0, &m_current);
    (void)pRenderer->SetRenderTarget(&m_current, nullptr);
    (void)pRenderer->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);

    (void)pRenderer->SetTexture(0, m_pTarget.get());
    (void)pRenderer->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    (void)pRenderer->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    (void)pRenderer->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    (void)pRenderer->SetVertexShader(kSoftenFvf);
    for (const auto& offset : kSoftenOffsets) {
        const float dx = static_cast<float>(offset[0]), dy = static_cast<float>(offset[1]);
        // Direct3D 8 puts pixel centres on whole coordinates, hence the half-pixel shift. For a
        // 128 target and dx of 1, x runs from 0.5 to 128.5: columns 1 to 127 are filled and the
        // rest is clipped.
        const CSoftenVertex quad[4] = {
            {dx - 0.5f, dy + n - 0.5f, 0.0f, 1.0f, kSoftenColour, 0.0f, 1.0f},
            {dx - 0.5f, dy - 0.5f, 0.0f, 1.0f, kSoftenColour, 0.0f, 0.0f},
            {dx + n - 0.5f, dy + n - 0.5f, 0.0f, 1.0f, kSoftenColour, 1.0f, 1.0f},
            {dx + n - 0.5f, dy - 0.5f, 0.0f, 1.0f, kSoftenColour, 1.0f, 0.0f},
        };
        (void)pRenderer->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(CSoftenVertex));
    }

    // The border pixels cast nothing, so clamped addressing cannot smear an edge outwards.
    (void)pRenderer->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    (void)pRenderer->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    (void)pRenderer->SetTexture(0, nullptr);
    // Index of the last row and column, 127 for a 128 target. Five points close the loop in four
    // segments, and their zero diffuse makes the modulated result zero.
    const float e = n - 1.0f;
    const CSoftenVertex border[5] = {
        {0.0f, 0.0f, 0.0f, 1.0f, 0, 0.0f, 0.0f}, {e, 0.0f, 0.0f, 1.0f, 0, 0.0f, 0.0f},
        {e, e, 0.0f, 1.0f, 0, 0.0f, 0.0f},       {0.0f, e, 0.0f, 1.0f, 0, 0.0f, 0.0f},
        {0.0f, 0.0f, 0.0f, 1.0f, 0, 0.0f, 0.0f},
    };
    (void)pRenderer->DrawPrimitiveUP(D3DPT_LINESTRIP, 4, border, sizeof(CSoftenVertex));

    // Only the targets, view and projection return to their earlier values; the states set after
    // this get fixed ones.
    RestoreKeptTargets(pRenderer);
    (void)pRenderer->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    (void)pRenderer->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
    (void)pRenderer->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    (void)pRenderer->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    (void)pRenderer->SetRenderState(D3DRS_ZENABLE, TRUE);
    return 1;
}

int CShadowMap::EndFromDirection(CRenderer* pRenderer) {
    return EndFromPoint(pRenderer);
}

int CShadowMap::BeginFromDirection(CRenderer* pRenderer, CVector3 vDirection, CBoundBox box) {
    if (!Has(m_pTarget) || !m_pDepth || !m_pDepth->m_pSurface) return -1;

    const float fDiagonal = box.GetDiagonalLength();
    const CVector3 vCentre((box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f,
                           (box.min.z + box.max.z) * 0.5f);
    // The eye sits half the diagonal before the centre, which keeps the box in front of it when
    // vDirection has unit length; the vector is not normalised here.
    const CVector3 vEye = vCentre.Subtract(vDirection.Scale(fDiagonal * 0.5f));
    CMatrix4 view;
    view.SetLookAt(vEye, vCentre, CVector3(0.0f, 1.0f, 0.0f));

    float fMx = 0.0f, fMy = 0.0f, fMz = 0.0f;
    for (int i = 0; i < 8; ++i) {
        const CVector4 p =
            view.Transform(CVector3((i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y,
                                    (i & 4) ? box.max.z : box.min.z));
        fMx = std::fmax(fMx, std::fabs(p.x));
        fMy = std::fmax(fMy, std::fabs(p.y));
        fMz = std::fmax(fMz, std::fabs(p.z));
    }
    fMx = std::fmax(fMx, kMinExtent);
    fMy = std::fmax(fMy, kMinExtent);
    fMz = std::fmax(fMz, kMinExtent);
    D3DXMATRIX ortho;
    // Twice the half extent plus five percent: with fMx of 2 the width is 4.2, and the outermost
    // corner lands at 2 / 2.1, about 0.95 of the clip range. Depth starts at the eye and ends five
    // percent past the largest depth found.
    D3DXMatrixOrthoLH(&ortho, 2.1f * fMx, 2.1f * fMy, 0.0f, 1.05f * fMz);
    CMatrix4 projection;
    static_assert(sizeof(projection.m) == sizeof(ortho));
    std::memcpy(projection.m, &ortho, sizeof(projection.m));
    m_frustum.Build(view, projection);

    KeepCurrentTargets(pRenderer);
    (void)pRenderer->SetRenderTarget(&m_current, m_pDepth.get());
    (void)pRenderer->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kFarthestDepthCode, 1.0f, 0);
    return 1;
}

// The projection is built from the device's current view, which is the light's between
// BeginFromPoint and its End; call this once the camera's view is back.
int CShadowMap::SetReceiverStage(CRenderer* pRenderer) {
    CTexture* pQuality = GetQualityTarget(m_nQuality);
    if (!pQuality || !pQuality->m_pTexture) return -1;
    SetProjectedShadowStage(pRenderer, m_frustum, pQuality);
    return 1;
}

// Held surfaces are dropped without being set back on the device, so a pending End then answers
// -1. Default-pool targets must be gone before a device reset can succeed. Size and quality stay
// for RestoreTargets.
int CShadowMap::ReleaseTargets() {
    ReleaseHeld();
    m_pTarget.reset();
    for (auto& p : m_pQuality) p.reset();
    m_pDepth.reset();
    m_pRamp.reset();
    return 1;
}

int CShadowMap::RestoreTargets(CRenderer* pRenderer) {
    if (m_nWidth <= 0 || m_nHeight <= 0) return -1;
    CreateResources(pRenderer);
    return 1;
}

int CShadowMap::ResetShadowStage(CRenderer* pRenderer) {
    ResetProjectedShadowStage(pRenderer);
    return 1;
}
