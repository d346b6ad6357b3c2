// The down-sample, the separable Gaussian passes, the blur sequence and the composite of depth of
// field.
#include <kv/d3d8/D3D8.h>

#include "engine/renderer/Renderer.h"
#include "engine/renderer/Resources.h"
#include "game/leveldata/FrameFlags.h"
#include "game/leveldata/LevelFlags.h"
#include "game/services/GameRenderer.h"
#include "render/postprocess/DepthOfField.h"
#include "render/postprocess/DofResources.h"

namespace PostProcess {

namespace {

bool HasDofShaders(std::uint32_t nVertex, std::uint32_t nPixel) {
    return nVertex != kNoDofShader && nPixel != kNoDofShader;
}

bool HasBlurShaders(const DofResources& d) {
    return HasDofShaders(d.nSamplerVertexShader, d.nSamplerPixelShader) &&
           HasDofShaders(d.nGaussianVertexShader, d.nGaussianSidePixelShader) &&
           d.nGaussianJoinPixelShader != kNoDofShader;
}

void SetDofDepthAndFog(CRenderer& r, BOOL bOn) {
    (void)r.SetRenderState(D3DRS_ZENABLE, bOn ? D3DZB_TRUE : D3DZB_FALSE);
    (void)r.SetRenderState(D3DRS_FOGENABLE, bOn);
}

void SetDofStageAddress(CRenderer& r, DWORD dwAddress) {
    for (DWORD s = 0; s < 3; ++s) {
        (void)r.SetTextureStageState(s, D3DTSS_ADDRESSU, dwAddress);
        (void)r.SetTextureStageState(s, D3DTSS_ADDRESSV, dwAddress);
    }
}

void UnbindDofStages(CRenderer& r, DWORD dwCount) {
    for (DWORD s = 0; s < dwCount; ++s) (void)r.SetTexture(s, nullptr);
}

// One Gaussian shader pass into pTarget: false (nothing drawn) when its target cannot be set.
bool DrawGaussianPass(CRenderer& r, CTexture* pTarget, std::uint32_t nPixelShader) {
    const DofResources& d = g_DofResources;
    if (!DofSupport::SetTarget(r, pTarget, nullptr)) return false;
    (void)r.SetVertexShader(d.nGaussianVertexShader);
    (void)r.SetPixelShader(nPixelShader);
    DofSupport::DrawClipQuad(r, d.nWidth >> 1, d.nHeight >> 1, 1.0f, 1.0f);
    return true;
}

// The sharp scene alone, for a composite whose blurs could not be made.
void DrawSharpScene(CRenderer& r, CTexture* pScene) {
    const DofResources& d = g_DofResources;
    (void)r.SetPixelShader(0);
    (void)r.SetTexture(0, pScene);
    DofSupport::DrawScreenQuad(r, static_cast<float>(d.nWidth), static_cast<float>(d.nHeight), 0xFFFFFFFFu);
    (void)r.SetTexture(0, nullptr);
}

}  // namespace

GaussianPassConstants MakeGaussianConstants(std::uint32_t nWidth, std::uint32_t nHeight, float fScale,
                                            float fFactorX, float fFactorY) {
    GaussianPassConstants c;
    const float sx = nWidth > 0 ? fScale * fFactorX / static_cast<float>(nWidth) : 0.0f;
    const float sy = nHeight > 0 ? fScale * fFactorY / static_cast<float>(nHeight) : 0.0f;
    for (int n = 0; n < 3; ++n) {
        c.vsOffsets[n + 1][0] = kGaussianOffsets[n] * sx;
        c.vsOffsets[n + 1][1] = kGaussianOffsets[n] * sy;
    }
    for (int n = 0; n < 4; ++n) c.psWeights[n] = kGaussianWeightsLessOne[n] + 1.0f;
    c.psScale[0] = 1.0f / kGaussianWeightSum;
    c.psJoin[0] = 0.5f;
    c.psJoin[1] = 0.5f;
    return c;
}

std::int16_t DownsampleScene() {
    if (g_bPostProcessAvailable == 0) return 0;
    const DofResources& d = g_DofResources;
    CRenderer* pRenderer = GetGameRenderer();
    if (pRenderer == nullptr || !d.pHalf[0] || !d.pDepthTarget || !d.pSceneTarget) return -1;
    if (!HasDofShaders(d.nSamplerVertexShader, d.nSamplerPixelShader)) return 0;
    CRenderer& r = *pRenderer;
    if (!DofSupport::SetTarget(r, d.pHalf[0].get(), nullptr)) return -1;
    SetDofDepthAndFog(r, FALSE);
    (void)r.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    (void)r.SetTexture(0, d.pSceneTarget.get());
    (void)r.SetTexture(1, d.pDepthTarget.get());
    (void)r.SetVertexShader(d.nSamplerVertexShader);
    (void)r.SetPixelShader(d.nSamplerPixelShader);
    DofSupport::DrawClipQuad(r, d.nWidth >> 1, d.nHeight >> 1, 1.0f, 1.0f);
    UnbindDofStages(r, 2);
    (void)r.SetPixelShader(0);
    SetDofDepthAndFog(r, TRUE);
    return 1;
}

std::int16_t GaussianBlurPass(CTexture* pTarget, CTexture* pSource, float fScale, float fFactorX,
                              float fFactorY) {
    if (g_bPostProcessAvailable == 0) return 0;
    const DofResources& d = g_DofResources;
    CRenderer* pRenderer = GetGameRenderer();
    if (pRenderer == nullptr || pTarget == nullptr || pSource == nullptr || !d.pHalf[1] || !d.pHalf[2]) return -1;
    if (!HasDofShaders(d.nGaussianVertexShader, d.nGaussianSidePixelShader) ||
        d.nGaussianJoinPixelShader == kNoDofShader)
        return 0;
    CRenderer& r = *pRenderer;
    const GaussianPassConstants c = MakeGaussianConstants(d.nWidth, d.nHeight, fScale, fFactorX, fFactorY);
    const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const float unit[4] = {1.0f, 1.0f, 1.0f, 1.0f / 256.0f};
    (void)r.SetVertexShaderConstant(0, zero, 1);
    (void)r.SetVertexShaderConstant(5, zero, 1);
    (void)r.SetPixelShaderConstant(0, unit, 1);
    SetDofDepthAndFog(r, FALSE);

    // Passes 1 and 2: the four samples on one side of the centre, then on the other.
    (void)r.SetPixelShaderConstant(5, c.psWeights, 1);
    (void)r.SetPixelShaderConstant(6, c.psScale, 1);
    for (DWORD s = 0; s < 4; ++s) (void)r.SetTexture(s, pSource);
    for (int nSide = 0; nSide < 2; ++nSide) {
        const float fSign = nSide == 0 ? 1.0f : -1.0f;
        for (DWORD n = 0; n < 4; ++n) {
            const float offset[4] = {fSign * c.vsOffsets[n][0], fSign * c.vsOffsets[n][1], 0.0f, 0.0f};
            (void)r.SetVertexShaderConstant(1 + n, offset, 1);
        }
        (void)DrawGaussianPass(r, d.pHalf[1 + nSide].get(), d.nGaussianSidePixelShader);
    }

    // Pass 3: the halves joined, the source's alpha kept.
    for (DWORD n = 1; n <= 4; ++n) (void)r.SetVertexShaderConstant(n, zero, 1);
    (void)r.SetPixelShaderConstant(5, c.psJoin, 1);
    (void)r.SetTexture(0, pSource);
    (void)r.SetTexture(1, d.pHalf[1].get());
    (void)r.SetTexture(2, d.pHalf[2].get());
    (void)r.SetTexture(3, nullptr);
    (void)DrawGaussianPass(r, pTarget, d.nGaussianJoinPixelShader);
    UnbindDofStages(r, 5);
    SetDofDepthAndFog(r, TRUE);
    (void)r.SetPixelShader(0);
    return 1;
}

std::int16_t RenderDepthOfField() {
    if (g_bPostProcessAvailable == 0) return 0;
    const DofResources& d = g_DofResources;
    CRenderer* pRenderer = GetGameRenderer();
    if (pRenderer == nullptr || !d.pHalf[0] || !d.pBlur[0] || !d.pBlur[1]) return -1;
    CRenderer& r = *pRenderer;
    std::int16_t nResult = 1;
    if (RenderDepthTarget() < 0) nResult = -1;
    if (DownsampleScene() < 0) nResult = -1;
    (void)r.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    SetDofStageAddress(r, D3DTADDRESS_CLAMP);
    const float k = g_fDofBlurScale;
    CTexture* pS0 = d.pHalf[0].get();
    CTexture* pP0 = d.pBlur[0].get();
    CTexture* pP1 = d.pBlur[1].get();
    const struct {
        CTexture* pTarget;
        CTexture* pSource;
        float fScale, fx, fy;
    } sequence[] = {
        {pP1, pS0, 0.5f, k, 0.0f},  // horizontal
        {pP0, pP1, 0.5f, 0.0f, k},  // vertical: P0 is the small blur
        {pS0, pP0, 1.5f, k, 0.0f},  // horizontal, wider
        {pP1, pS0, 1.5f, 0.0f, k},  // vertical: P1 is the large blur
    };
    for (const auto& step : sequence)
        if (GaussianBlurPass(step.pTarget, step.pSource, step.fScale, step.fx, step.fy) < 0) nResult = -1;
    SetDofStageAddress(r, D3DTADDRESS_WRAP);
    return nResult;
}

std::int16_t ComposeDepthOfField() {
    if (g_bPostProcessAvailable == 0) return 0;
    const DofResources& d = g_DofResources;
    CRenderer* pRenderer = GetGameRenderer();
    if (pRenderer == nullptr || !d.pSceneTarget) return -1;
    CRenderer& r = *pRenderer;
    for (DWORD s : {0u, 2u}) {
        (void)r.SetTextureStageState(s, D3DTSS_MINFILTER, D3DTEXF_POINT);
        (void)r.SetTextureStageState(s, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    }
    SetDofDepthAndFog(r, FALSE);
    (void)r.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    const bool bBlurred = HasBlurShaders(d) && HasDofShaders(d.nDofVertexShader, d.nDofPixelShader) &&
                          d.pBlur[0] && d.pBlur[1] && d.pDepthTarget;
    if (bBlurred) {
        (void)r.SetTexture(0, d.pSceneTarget.get());
        (void)r.SetTexture(1, d.pBlur[0].get());
        (void)r.SetTexture(2, d.pBlur[1].get());
        (void)r.SetTexture(3, d.pDepthTarget.get());
        (void)r.SetVertexShader(d.nDofVertexShader);
        (void)r.SetPixelShader(d.nDofPixelShader);
        const float fU = d.nWidth > 0 ? static_cast<float>(r.m_d3dsdBackBuffer.Width) / static_cast<float>(d.nWidth)
                                      : 1.0f;
        const float fV = d.nHeight > 0
                             ? static_cast<float>(r.m_d3dsdBackBuffer.Height) / static_cast<float>(d.nHeight)
                             : 1.0f;
        DofSupport::DrawClipQuad(r, d.nWidth, d.nHeight, fU, fV);
    } else {
        DrawSharpScene(r, d.pSceneTarget.get());
    }
    UnbindDofStages(r, 4);
    (void)r.SetPixelShader(0);
    SetDofDepthAndFog(r, TRUE);
    (void)r.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    for (DWORD s : {0u, 2u}) {
        (void)r.SetTextureStageState(s, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        (void)r.SetTextureStageState(s, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    }
    return 1;
}

}  // namespace PostProcess
