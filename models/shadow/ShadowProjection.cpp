/*
 * Builds the matrices and device state that project a shadow texture onto receivers.
 * FitFrustumFromPoint produces the light's view and projection; SetProjectedShadowStage reads the
 * camera view from the device and joins it with such a frustum into one texture matrix. The camera
 * view must therefore be on the device before that call.
 */
#include "models/shadow/ShadowProjection.h"

#include <kv/d3d8/D3D8.h>

#include <cmath>
#include <cstring>

#include "engine/renderer/Renderer.h"

namespace {

// Corners closer to the light's eye plane than this would give |x / z| without bound, or flip
// its sign; they take no part in the fit.
constexpr float kMinDepth = 1e-4f;
// Below this the box has no extent to fit on that axis (seen edge-on, or nothing left).
constexpr float kMinSlope = 1e-6f;
constexpr float kFill = 0.98f;

void BoxCorners(const CBoundBox& box, CVector3 (&corners)[8]) {
    for (int i = 0; i < 8; ++i)
        corners[i] = CVector3((i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y,
                              (i & 4) ? box.max.z : box.min.z);
}

}  // namespace

void FitFrustumFromPoint(const CVector3& vLight, const CMatrix4& mWorld, const CBoundBox& box,
                         CFrustum& frustum) {
    const CVector3 vCentre((box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f,
                           (box.min.z + box.max.z) * 0.5f);
    const CVector4 target = mWorld.Transform(vCentre);
    CMatrix4 view;
    view.SetLookAt(vLight, CVector3(target.x, target.y, target.z), CVector3(0.0f, 1.0f, 0.0f));

    const CMatrix4 toLight = mWorld.Multiply(view);
    CVector3 corners[8];
    BoxCorners(box, corners);
    float fSx = 0.0f, fSy = 0.0f;
    for (const CVector3& corner : corners) {
        const CVector4 p = toLight.Transform(corner);
        // Written as a negated test so that a NaN depth is skipped too.
        if (!(p.z > kMinDepth)) continue;
        fSx = std::fmax(fSx, std::fabs(p.x / p.z));
        fSy = std::fmax(fSy, std::fabs(p.y / p.z));
    }

    CMatrix4 projection;
    projection.SetPerspectiveFov(3.1415927f, 1.0f, 5.0f, 10000.0f);
    // Replaces the wide projection's scale: a largest slope of 0.25 gives 3.92, which puts that
    // corner at 0.98. The guard avoids dividing by zero or by an infinite slope.
    if (fSx >= kMinSlope && std::isfinite(fSx)) projection.m[0][0] = kFill / fSx;
    if (fSy >= kMinSlope && std::isfinite(fSy)) projection.m[1][1] = kFill / fSy;
    frustum.Build(view, projection);
}

CMatrix4 ReceiverTextureMatrix(const CMatrix4& mCameraView, const CFrustum& frustum) {
    // With row vectors, u is 0.5x + 0.5w, v is -0.5y + 0.5w, and w goes into the third coordinate,
    // the divisor. Clip x 2, y -4, w 4 gives 3, 4, 4, which divides to (0.75, 1).
    CMatrix4 bias;
    bias.m[0][0] = 0.5f;
    bias.m[1][1] = -0.5f;
    bias.m[2][2] = 0.0f;
    bias.m[3][0] = 0.5f;
    bias.m[3][1] = 0.5f;
    bias.m[3][2] = 1.0f;
    bias.m[3][3] = 1.0f;
    // Camera space goes back to world space first, then through the light's matrices.
    return mCameraView.InverseAffine().Multiply(frustum.view).Multiply(frustum.projection).Multiply(bias);
}

CMatrix4 DeviceTransform(CRenderer* pRenderer, int nState) {
    CMatrix4 out;
    if (!pRenderer || !pRenderer->m_pd3dDevice) return out;
    D3DMATRIX m{};
    if (SUCCEEDED(pRenderer->m_pd3dDevice->GetTransform(static_cast<D3DTRANSFORMSTATETYPE>(nState), &m)))
        std::memcpy(out.m, &m, sizeof(out.m));
    // A failed GetTransform also ends here with the identity.
    return out;
}

void SetProjectedShadowStage(CRenderer* pRenderer, const CFrustum& frustum, CBaseTexture* pTexture) {
    const CMatrix4 identity;
    (void)pRenderer->SetTransform(D3DTS_WORLD, &identity);
    // Depends on the camera view but not on the world matrix, so a receiver may set its own world
    // matrix afterwards; a new view needs a new call.
    const CMatrix4 texture = ReceiverTextureMatrix(DeviceTransform(pRenderer, D3DTS_VIEW), frustum);
    (void)pRenderer->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    (void)pRenderer->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    (void)pRenderer->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
    (void)pRenderer->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS,
                                          D3DTTFF_COUNT3 | D3DTTFF_PROJECTED);
    (void)pRenderer->SetTransform(D3DTS_TEXTURE0, &texture);
    (void)pRenderer->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    (void)pRenderer->SetTexture(0, pTexture);
}

// The texture, world matrix and depth function stay as SetProjectedShadowStage left them.
void ResetProjectedShadowStage(CRenderer* pRenderer) {
    (void)pRenderer->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    (void)pRenderer->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    (void)pRenderer->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
    (void)pRenderer->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
}
