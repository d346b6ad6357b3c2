/*
 * Programs one Direct3D 8 texture stage at a time so that a reflection or a specular highlight is
 * laid over what the earlier stages produced. The maps, the light direction and the stage limit
 * come from the process-wide values in SharedRenderStates, so those must be stored before a draw
 * sets up a stage. The reflection set-up is paired with a reset that the caller runs after
 * drawing. The specular set-up derives a texture matrix from camera, object and light, and has to
 * be repeated whenever one of them changes.
 */
#include "models/renderstate/MeshTextureStages.h"

#include <algorithm>
#include <cmath>

#include "engine/renderer/Renderer.h"
#include "models/mesh/MeshMaterial.h"
#include "models/renderstate/SharedRenderStates.h"

namespace {

// The limit is exclusive: with a stored count of 2, stages 0 and 1 pass and 2 fails. Until
// StoreDeviceCaps has run the count is 0, so every stage is refused.
bool IsStageAvailable(int nStage) {
    return nStage >= 0 && static_cast<DWORD>(nStage) < GetMaxSimultaneousTextures();
}

// Shorter cross products than this mean V and H are parallel (or zero): no turn.
constexpr float kParallelLength = 1e-6f;

}  // namespace

int SetEnvironmentMapStage(CRenderer* pRenderer, const CMeshMaterial* pMaterial, int nStage) {
    if (!IsStageAvailable(nStage) || GetEnvironmentMap() == nullptr) return 0;
    const DWORD dwStage = static_cast<DWORD>(nStage);
    pRenderer->SetTexture(dwStage, GetEnvironmentMap());
    pRenderer->SetTextureStageState(dwStage, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR);
    // COUNT3 sends the three generated coordinates through the stage's texture matrix, which this
    // function leaves as it is.
    pRenderer->SetTextureStageState(dwStage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3);
    // The null test comes first, so a missing material takes the opaque branch without being read.
    const bool bTranslucent =
        pMaterial != nullptr && (pMaterial->m_nAlphaBlendEnable != 0 || pMaterial->m_nAlphaTestEnable != 0);
    if (bTranslucent) {
        pRenderer->SetTextureStageState(dwStage, D3DTSS_COLOROP, D3DTOP_ADD);
        // Keeping the current alpha lets the blend or alpha test still work on the material's own
        // value, not on the map's.
        pRenderer->SetTextureStageState(dwStage, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    } else {
        // Computes current + current alpha * texture: a colour of 0.5 with alpha 0.25 and a map
        // value of 0.8 gives 0.5 + 0.25 * 0.8 = 0.7.
        pRenderer->SetTextureStageState(dwStage, D3DTSS_COLOROP, D3DTOP_MODULATEALPHA_ADDCOLOR);
        pRenderer->SetTextureStageState(dwStage, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    }
    pRenderer->SetTextureStageState(dwStage, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
    pRenderer->SetTextureStageState(dwStage, D3DTSS_ALPHAARG2, D3DTA_TEXTURE);
    pRenderer->SetTextureStageState(dwStage, D3DTSS_COLORARG1, D3DTA_CURRENT);
    pRenderer->SetTextureStageState(dwStage, D3DTSS_COLORARG2, D3DTA_TEXTURE);
    return 1;
}

int ResetEnvironmentMapStage(CRenderer* pRenderer, int nStage) {
    if (!IsStageAvailable(nStage)) return 0;
    const DWORD dwStage = static_cast<DWORD>(nStage);
    pRenderer->SetTexture(dwStage, nullptr);
    // Writing the plain stage number also drops the reflection-vector flag, which shares this
    // state with the coordinate index.
    pRenderer->SetTextureStageState(dwStage, D3DTSS_TEXCOORDINDEX, dwStage);
    pRenderer->SetTextureStageState(dwStage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    pRenderer->SetTextureStageState(dwStage, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    pRenderer->SetTextureStageState(dwStage, D3DTSS_COLOROP, D3DTOP_MODULATE);
    pRenderer->SetTextureStageState(dwStage, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
    pRenderer->SetTextureStageState(dwStage, D3DTSS_ALPHAARG2, D3DTA_TEXTURE);
    pRenderer->SetTextureStageState(dwStage, D3DTSS_COLORARG1, D3DTA_CURRENT);
    pRenderer->SetTextureStageState(dwStage, D3DTSS_COLORARG2, D3DTA_TEXTURE);
    return 1;
}

// For V = (0, 0, 1) and light (0, -1, 0), H is (0, 0.707, 0.707), the axis V x H is (-0.707, 0, 0)
// and the angle is acos(0.707), 45 degrees.
CMatrix4 SpecularTextureMatrix(const CVector3& vCamera, const CVector3& vObject, const CVector3& vLight) {
    const CVector3 V = vCamera.Subtract(vObject).Normalize();
    const CVector3 H = V.Add(vLight.Negate()).Normalize();
    CMatrix4 R = CMatrix4::Identity();
    const CVector3 vAxis = V.Cross(H);
    // Both sides are squared, which saves a square root. When the test fails, R stays the
    // identity.
    if (vAxis.LengthSq() >= kParallelLength * kParallelLength) {
        // Rounding can push H . V of unit vectors a little past 1; acos would answer NaN.
        const float fCos = std::clamp(H.Dot(V), -1.0f, 1.0f);
        R.SetRotationAxis(vAxis, std::acos(fCos));
    }
    CMatrix4 T = CMatrix4::Identity();
    T.m[0][0] = 0.5f;
    T.m[1][1] = -0.5f;
    T.m[3][0] = 0.5f;
    T.m[3][1] = 0.5f;
    // R comes first so that the 0.5 offsets in row 3 are not rotated. T maps x from -1..1 to 0..1
    // and y to 1..0.
    return R.Multiply(T);
}

// The caller picks a stage the device has and passes a non-null pWorld, as neither is checked
// here.
int SetSpecularCubeMapStage(CRenderer* pRenderer, const CMatrix4* pWorld, int nStage) {
    const DWORD dwStage = static_cast<DWORD>(nStage);
    pRenderer->SetTextureStageState(dwStage, D3DTSS_ADDRESSU, D3DTADDRESS_BORDER);
    pRenderer->SetTextureStageState(dwStage, D3DTSS_ADDRESSV, D3DTADDRESS_BORDER);
    // Row 3 of the inverse view matrix is the camera's world position, so that matrix must be
    // current before this call.
    const CVector3 vCamera(pRenderer->m_matInvView.m[3][0], pRenderer->m_matInvView.m[3][1],
                           pRenderer->m_matInvView.m[3][2]);
    const CVector3 vObject(pWorld->m[3][0], pWorld->m[3][1], pWorld->m[3][2]);
    const CMatrix4 texture = SpecularTextureMatrix(vCamera, vObject, *GetLightDirection());
    pRenderer->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + dwStage), &texture);
    pRenderer->SetTexture(dwStage, GetSpecularCubeMap());
    pRenderer->SetTextureStageState(dwStage, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACENORMAL);
    pRenderer->SetTextureStageState(dwStage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3);
    pRenderer->SetTextureStageState(dwStage, D3DTSS_COLORARG1, D3DTA_CURRENT);
    pRenderer->SetTextureStageState(dwStage, D3DTSS_COLOROP, D3DTOP_MODULATEALPHA_ADDCOLOR);
    pRenderer->SetTextureStageState(dwStage, D3DTSS_COLORARG2, D3DTA_TEXTURE);
    pRenderer->SetTextureStageState(dwStage, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
    pRenderer->SetTextureStageState(dwStage, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    pRenderer->SetTextureStageState(dwStage, D3DTSS_ALPHAARG2, D3DTA_TEXTURE);
    return 1;
}
