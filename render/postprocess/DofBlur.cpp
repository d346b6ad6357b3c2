// The down-sample, the separable Gaussian passes, the blur sequence and the composite of depth of
// field.
#include <kv/d3d8/D3D8.h>

#include "engine/renderer/Renderer.h"
#include "engine/renderer/Resources.h"
#include "game/leveldata/FrameFlags.h"
#include "game/leveldata/LevelFlags.h"
#include "game/services/GameRenderer.h"
#include "render/postprocess/DepthOfField.h"
#include "render/postprocess/PostProcess.h"
#include "render/postprocess/PostProcessShaders.h"
#include "render/postprocess/PostProcessTargets.h"
#include "render/postprocess/ShaderSupport.h"

namespace PostProcess {

namespace {

// Both handles of a pair must exist, since a pass binds the vertex and the pixel shader together.
bool HasDofShaders(DWORD dwVertex, DWORD dwPixel) {
    return dwVertex != kNoShader && dwPixel != kNoShader;
}

// The combine pass runs with the same Gaussian vertex shader as the one-sided passes, so only its
// pixel shader needs a test of its own.
bool HasBlurShaders() {
    return HasDofShaders(g_dwSamplerVertexShader, g_dwSamplerPixelShader) &&
           HasDofShaders(g_dwGaussianVertexShader, g_dwGaussianOneSidedPixelShader) &&
           g_dwGaussianCombinePixelShader != kNoShader;
}

// The half targets and the two blur results, which the passes before the composite draw into.
bool HasBlurTargets() {
    const CTargets& t = g_Targets;
    return t.pScene != nullptr && t.pDofDepth != nullptr && t.pHalf[0] != nullptr && t.pHalf[1] != nullptr &&
           t.pHalf[2] != nullptr && t.pDofBlur[0] != nullptr && t.pDofBlur[1] != nullptr;
}

// The shift rounds down, so an odd width loses its last column: 1025 gives 512.
std::uint32_t HalfWidth() {
    return g_Targets.size.nWidth >> 1;
}

std::uint32_t HalfHeight() {
    return g_Targets.size.nHeight >> 1;
}

// Depth test and fog change together. The passes turn both off before their quads and on
// afterwards; the earlier values are not saved, so whoever calls a pass gets both back switched
// on.
void SetDofDepthAndFog(CRenderer& r, BOOL bOn) {
    (void)r.SetRenderState(D3DRS_ZENABLE, bOn ? D3DZB_TRUE : D3DZB_FALSE);
    (void)r.SetRenderState(D3DRS_FOGENABLE, bOn);
}

// Covers stages 0 to 2 and saves nothing, so RenderDepthOfField sets CLAMP before its blurs and
// WRAP after them.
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
bool DrawGaussianPass(CRenderer& r, CTexture* pTarget, DWORD dwPixelShader) {
    // The target comes first: if it cannot be set, drawing would go into whichever target is still
    // open.
    if (!post_shader::SetTextureTarget(r, pTarget)) return false;
    (void)r.SetVertexShader(g_dwGaussianVertexShader);
    (void)r.SetPixelShader(dwPixelShader);
    // The quad's half-pixel shift is worked out for the half size, so pTarget has to be a
    // half-size texture.
    post_shader::DrawClipQuad(r, HalfWidth(), HalfHeight());
    return true;
}

// The sharp scene alone, for a composite whose blurs could not be made.
void DrawSharpScene(CRenderer& r, CTexture* pScene) {
    (void)r.SetPixelShader(0);
    (void)r.SetTexture(0, pScene);
    DrawFullScreenQuad(0xFFFFFFFFu);
    (void)r.SetTexture(0, nullptr);
}

}  // namespace

// Turns the offset and weight tables into shader constants for one blur direction. A factor of 0
// removes that axis, so fFactorY 0 gives a horizontal blur. With width 1024, scale 0.5 and factor
// 0.65, sx is 0.325 / 1024, about 0.00032 in texture coordinates.
GaussianPassConstants MakeGaussianConstants(std::uint32_t nWidth, std::uint32_t nHeight, float fScale,
                                            float fFactorX, float fFactorY) {
    GaussianPassConstants c;
    // A size of zero gives an offset of 0 instead of a division by zero; every sample then falls
    // on the centre.
    const float sx = nWidth > 0 ? fScale * fFactorX / static_cast<float>(nWidth) : 0.0f;
    const float sy = nHeight > 0 ? fScale * fFactorY / static_cast<float>(nHeight) : 0.0f;
    // Three table entries fill slots 1 to 3. Slot 0 is not written here and keeps what the
    // structure starts with.
    for (int n = 0; n < 3; ++n) {
        c.vsOffsets[n + 1][0] = kGaussianOffsets[n] * sx;
        c.vsOffsets[n + 1][1] = kGaussianOffsets[n] * sy;
    }
    // The table holds each weight less one, so the one is added back here.
    for (int n = 0; n < 4; ++n) c.psWeights[n] = kGaussianWeightsLessOne[n] + 1.0f;
    c.psScale[0] = 1.0f / kGaussianWeightSum;
    c.psJoin[0] = 0.5f;
    c.psJoin[1] = 0.5f;
    return c;
}

// Draws the scene, with the depth target on stage 1, into the first half target. A missing
// renderer or texture answers -1, missing shaders 0. The depth target must already be drawn for
// this frame.
std::int16_t DownsampleScene() {
    if (g_bPostProcessAvailable == 0) return 0;
    const CTargets& t = g_Targets;
    CRenderer* pRenderer = GetGameRenderer();
    if (pRenderer == nullptr || t.pHalf[0] == nullptr || t.pDofDepth == nullptr || t.pScene == nullptr) return -1;
    if (!HasDofShaders(g_dwSamplerVertexShader, g_dwSamplerPixelShader)) return 0;
    CRenderer& r = *pRenderer;
    if (!post_shader::SetTextureTarget(r, t.pHalf[0])) return -1;
    SetDofDepthAndFog(r, FALSE);
    (void)r.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    (void)r.SetTexture(0, t.pScene);
    (void)r.SetTexture(1, t.pDofDepth);
    (void)r.SetVertexShader(g_dwSamplerVertexShader);
    (void)r.SetPixelShader(g_dwSamplerPixelShader);
    post_shader::DrawClipQuad(r, HalfWidth(), HalfHeight());
    // The scene and depth textures become render targets again later, so they must not stay bound
    // as sources.
    UnbindDofStages(r, 2);
    (void)r.SetPixelShader(0);
    SetDofDepthAndFog(r, TRUE);
    return 1;
}

// Blurs pSource along one direction into pTarget in three draws, with the second and third half
// targets as scratch. Neither argument may be one of those two: the first two draws overwrite them
// and the third reads them.
std::int16_t GaussianBlurPass(CTexture* pTarget, CTexture* pSource, float fScale, float fFactorX,
                              float fFactorY) {
    if (g_bPostProcessAvailable == 0) return 0;
    const CTargets& t = g_Targets;
    CRenderer* pRenderer = GetGameRenderer();
    if (pRenderer == nullptr || pTarget == nullptr || pSource == nullptr || t.pHalf[1] == nullptr ||
        t.pHalf[2] == nullptr)
        return -1;
    if (!HasDofShaders(g_dwGaussianVertexShader, g_dwGaussianOneSidedPixelShader) ||
        g_dwGaussianCombinePixelShader == kNoShader)
        return 0;
    CRenderer& r = *pRenderer;
    // Offsets are measured against the full target size although the draws are half size, so one
    // unit of scale is half a texel of the source.
    const GaussianPassConstants c =
        MakeGaussianConstants(t.size.nWidth, t.size.nHeight, fScale, fFactorX, fFactorY);
    const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const float unit[4] = {1.0f, 1.0f, 1.0f, 1.0f / 256.0f};
    (void)r.SetVertexShaderConstant(0, zero, 1);
    (void)r.SetVertexShaderConstant(5, zero, 1);
    (void)r.SetPixelShaderConstant(0, unit, 1);
    SetDofDepthAndFog(r, FALSE);

    // Passes 1 and 2: the four samples on one side of the centre, then on the other.
    (void)r.SetPixelShaderConstant(5, c.psWeights, 1);
    (void)r.SetPixelShaderConstant(6, c.psScale, 1);
    // The same source sits on four stages, so a single draw can sample it at four offsets.
    for (DWORD s = 0; s < 4; ++s) (void)r.SetTexture(s, pSource);
    for (int nSide = 0; nSide < 2; ++nSide) {
        // The second side uses the same offsets negated, which makes the kernel symmetric about
        // the centre.
        const float fSign = nSide == 0 ? 1.0f : -1.0f;
        for (DWORD n = 0; n < 4; ++n) {
            const float offset[4] = {fSign * c.vsOffsets[n][0], fSign * c.vsOffsets[n][1], 0.0f, 0.0f};
            (void)r.SetVertexShaderConstant(1 + n, offset, 1);
        }
        (void)DrawGaussianPass(r, t.pHalf[1 + nSide], g_dwGaussianOneSidedPixelShader);
    }

    // Pass 3: the halves joined, the source's alpha kept.
    for (DWORD n = 1; n <= 4; ++n) (void)r.SetVertexShaderConstant(n, zero, 1);
    (void)r.SetPixelShaderConstant(5, c.psJoin, 1);
    (void)r.SetTexture(0, pSource);
    (void)r.SetTexture(1, t.pHalf[1]);
    (void)r.SetTexture(2, t.pHalf[2]);
    (void)r.SetTexture(3, nullptr);
    (void)DrawGaussianPass(r, pTarget, g_dwGaussianCombinePixelShader);
    // The scratch targets and the source may be drawn into by the next call, so none of them may
    // stay bound.
    UnbindDofStages(r, 5);
    SetDofDepthAndFog(r, TRUE);
    (void)r.SetPixelShader(0);
    // The results of the three draws are dropped, so 1 says that the passes were issued, not that
    // each target could be set.
    return 1;
}

// Runs depth target, down-sample and blurs in that order, because each reads what the one before
// drew. A failing step turns the result into -1 but does not stop the rest, and as -1 is not zero
// the compose still follows.
std::int16_t RenderDepthOfField() {
    if (g_bPostProcessAvailable == 0) return 0;
    CRenderer* pRenderer = GetGameRenderer();
    // Without its targets or shaders there is nothing to compose: the chain then leaves the frame
    // as the effects before made it.
    if (pRenderer == nullptr || !HasBlurTargets() || !HasBlurShaders() ||
        !HasDofShaders(g_dwDofVertexShader, g_dwDofPixelShader))
        return 0;
    const CTargets& t = g_Targets;
    CRenderer& r = *pRenderer;
    std::int16_t nResult = 1;
    if (RenderDepthTarget() < 0) nResult = -1;
    if (DownsampleScene() < 0) nResult = -1;
    (void)r.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    // Samples beyond the border must repeat the edge texel; with WRAP the opposite side of the
    // picture would bleed in.
    SetDofStageAddress(r, D3DTADDRESS_CLAMP);
    const float k = g_fDofBlurScale;
    CTexture* pS0 = t.pHalf[0];
    CTexture* pP0 = t.pDofBlur[0];
    CTexture* pP1 = t.pDofBlur[1];
    // Each row reads what an earlier one wrote, so the order is fixed. P1 is scratch for the small
    // blur, and S0, no longer needed as the down-sampled scene, is scratch for the large one. The
    // large blur starts from the small one and widens it: with k at 0.65 the steps are 0.325 and
    // then 0.975.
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

// Sets no target of its own: the caller must have opened the compose target. When a blur, the
// depth texture or a shader is missing it draws the sharp scene, so the target is filled either
// way.
std::int16_t ComposeDepthOfField() {
    if (g_bPostProcessAvailable == 0) return 0;
    const CTargets& t = g_Targets;
    CRenderer* pRenderer = GetGameRenderer();
    if (pRenderer == nullptr || t.pScene == nullptr) return -1;
    CRenderer& r = *pRenderer;
    for (DWORD s : {0u, 2u}) {
        (void)r.SetTextureStageState(s, D3DTSS_MINFILTER, D3DTEXF_POINT);
        (void)r.SetTextureStageState(s, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    }
    SetDofDepthAndFog(r, FALSE);
    (void)r.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    const bool bBlurred = HasBlurShaders() && HasDofShaders(g_dwDofVertexShader, g_dwDofPixelShader) &&
                          t.pDofBlur[0] != nullptr && t.pDofBlur[1] != nullptr && t.pDofDepth != nullptr;
    if (bBlurred) {
        (void)r.SetTexture(0, t.pScene);
        (void)r.SetTexture(1, t.pDofBlur[0]);
        (void)r.SetTexture(2, t.pDofBlur[1]);
        (void)r.SetTexture(3, t.pDofDepth);
        (void)r.SetVertexShader(g_dwDofVertexShader);
        (void)r.SetPixelShader(g_dwDofPixelShader);
        const std::uint32_t w = t.size.nWidth, h = t.size.nHeight;
        // The share of the target that the back buffer covers: a back buffer 800 wide over a
        // target of 1024 gives 0.78125, and the quad reads only that part of the textures.
        const float fU = w > 0 ? static_cast<float>(r.m_d3dsdBackBuffer.Width) / static_cast<float>(w) : 1.0f;
        const float fV = h > 0 ? static_cast<float>(r.m_d3dsdBackBuffer.Height) / static_cast<float>(h) : 1.0f;
        post_shader::DrawClipQuad(r, w, h, fU, fV);
    } else {
        DrawSharpScene(r, t.pScene);
    }
    UnbindDofStages(r, 4);
    (void)r.SetPixelShader(0);
    SetDofDepthAndFog(r, TRUE);
    (void)r.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // Linear filtering is set as a fixed value for later drawing, not restored from a saved one.
    for (DWORD s : {0u, 2u}) {
        (void)r.SetTextureStageState(s, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        (void)r.SetTextureStageState(s, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    }
    return 1;
}

}  // namespace PostProcess
