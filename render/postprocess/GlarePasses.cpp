// The passes that work at a quarter of the size: the bright pass, the bloom that spreads it into
// the glare, the four star streaks and the after-image that fades over frames.
#include <kv/d3d8/D3D8.h>

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/renderer/Renderer.h"
#include "engine/renderer/Resources.h"
#include "game/services/GameRenderer.h"
#include "render/postprocess/PostProcess.h"
#include "render/postprocess/PostProcessShaders.h"
#include "render/postprocess/PostProcessTargets.h"
#include "render/postprocess/ShaderSupport.h"

namespace {

using PostProcess::g_Targets;
using post_shader::CShaderPass;
using post_shader::Quarter;

constexpr DWORD kSampledStages = 5;
// The bright pass keeps what is brighter than 0.5 and scales it.
constexpr float kBrightThreshold = -0.5f;
constexpr float kBrightScale = 0.45f;
// The streaks' fall-off per texel.
constexpr float kStreakFalloff = 0.9f;
// What stays of the last after-image each frame, the new image's weight, and the step that takes
// an old image to exactly 0 (-1/255, bits 0xBB808081).
constexpr float kAfterImageKeep = 0.9f;
constexpr float kAfterImageNew = 0.25f;
constexpr float kAfterImageFade = std::bit_cast<float>(0xBB808081u);

// The four streak directions, each of unit length: (-1, 1), (1, 1), (1, -1), (-1, -1).
constexpr float kDiagonal = 0.70710678118654752f;
constexpr float kStreakDirections[4][2] = {
    {-kDiagonal, kDiagonal}, {kDiagonal, kDiagonal}, {kDiagonal, -kDiagonal}, {-kDiagonal, -kDiagonal}};

// c0-c3: the four diagonal neighbours (+a, +b), (-a, +b), (+a, -b), (-a, -b).
void SetDiagonalOffsets(CShaderPass& pass, float a, float b) {
    pass.VertexConstant(0, a, b, 0.0f, 0.0f);
    pass.VertexConstant(1, -a, b, 0.0f, 0.0f);
    pass.VertexConstant(2, a, -b, 0.0f, 0.0f);
    pass.VertexConstant(3, -a, -b, 0.0f, 0.0f);
}

void SetZeroOffsets(CShaderPass& pass) {
    for (DWORD c = 0; c < 4; ++c) pass.VertexConstant(c, 0.0f, 0.0f, 0.0f, 0.0f);
}

std::int16_t Worst(std::int16_t a, std::int16_t b) {
    return std::min(a, b);
}

}  // namespace

std::int16_t PostProcess::RenderBrightPass() {
    if (!post_shader::IsChainOn()) return 0;
    if (g_Targets.pGlare == nullptr || g_Targets.pScene == nullptr || Quarter(0) == nullptr) return -1;
    CRenderer& r = *GetGameRenderer();
    const float w = static_cast<float>(g_Targets.size.nWidth);
    const float h = static_cast<float>(g_Targets.size.nHeight);
    {
        (void)r.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        (void)r.SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
        CShaderPass pass(r);
        const std::int16_t nBegun = pass.Begin(g_Targets.pGlare, g_Targets.size.nWidth, g_Targets.size.nHeight,
                                               g_dwGlareVertexShader, g_dwGlarePixelShader);
        if (nBegun != 1) return nBegun;
        SetZeroOffsets(pass);
        pass.PixelConstant(0, 1.0f, 1.0f, 1.0f, 1.0f);
        pass.PixelConstant(1, kBrightThreshold, 0.0f, 0.0f, 0.0f);
        pass.PixelConstant(2, kBrightScale, kBrightScale, kBrightScale, 0.0f);
        pass.PixelConstant(3, 0.3f, 0.59f, 0.11f, 0.0f);
        (void)r.SetTexture(0, g_Targets.pScene);
        pass.Draw();
        (void)r.SetTexture(0, nullptr);
    }
    CShaderPass pass(r);
    const std::int16_t nBegun = pass.Begin(Quarter(0), post_shader::QuarterWidth(), post_shader::QuarterHeight(),
                                           g_dwGlareVertexShader, g_dwBloomPixelShader);
    if (nBegun != 1) return nBegun;
    post_shader::BindSampling(r, g_Targets.pGlare, kSampledStages);
    // Half a texel of the full-size image, so the four samples average each 2 x 2 block.
    SetDiagonalOffsets(pass, 0.5f / w, 0.5f / h);
    pass.PixelConstant(0, 0.0f, 0.25f, 0.0f, 0.0f);
    pass.Draw();
    post_shader::UnbindSampling(r, kSampledStages);
    return 1;
}

std::int16_t PostProcess::RenderBloom(int nSource, int nTarget) {
    if (!post_shader::IsChainOn()) return 0;
    CTexture* pSource = Quarter(nSource);
    CTexture* pTarget = Quarter(nTarget);
    if (pSource == nullptr || pTarget == nullptr) return -1;
    CRenderer& r = *GetGameRenderer();
    const std::uint32_t w = post_shader::QuarterWidth();
    const std::uint32_t h = post_shader::QuarterHeight();
    (void)r.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    CShaderPass pass(r);
    const std::int16_t nBegun = pass.Begin(pTarget, w, h, g_dwGlareVertexShader, g_dwBloomPixelShader);
    if (nBegun != 1) return nBegun;
    post_shader::BindSampling(r, pSource, kSampledStages);
    // One and a half quarter-size texels: each sample is already the average of two texels.
    SetDiagonalOffsets(pass, 1.5f / static_cast<float>(w), 1.5f / static_cast<float>(h));
    pass.PixelConstant(0, 0.2f, 0.2f, 0.0f, 0.0f);
    pass.Draw();
    post_shader::UnbindSampling(r, kSampledStages);
    return 1;
}

std::int16_t PostProcess::RenderGlare() {
    if (!post_shader::IsChainOn()) return 0;
    if (g_Targets.pGlare == nullptr) return -1;
    std::int16_t n = RenderBrightPass();
    // Five passes back and forth between Q0 and Q1: the glare ends in Q1, which its composite reads.
    n = Worst(n, RenderBloom(0, 1));
    n = Worst(n, RenderBloom(1, 0));
    n = Worst(n, RenderBloom(0, 1));
    n = Worst(n, RenderBloom(1, 0));
    n = Worst(n, RenderBloom(0, 1));
    return n;
}

std::int16_t PostProcess::RenderStarLine(int nSource, int nTarget, int nStep, int nDirection) {
    if (!post_shader::IsChainOn()) return 0;
    CTexture* pSource = Quarter(nSource);
    CTexture* pTarget = Quarter(nTarget);
    if (pSource == nullptr || pTarget == nullptr || nDirection < 0 || nDirection > 3) return -1;
    CRenderer& r = *GetGameRenderer();
    const std::uint32_t w = post_shader::QuarterWidth();
    const std::uint32_t h = post_shader::QuarterHeight();
    (void)r.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    CShaderPass pass(r);
    const std::int16_t nBegun = pass.Begin(pTarget, w, h, g_dwGlareVertexShader, g_dwStarPixelShader);
    if (nBegun != 1) return nBegun;
    post_shader::BindSampling(r, pSource, kSampledStages);
    const float dx = kStreakDirections[nDirection][0] / static_cast<float>(w);
    const float dy = kStreakDirections[nDirection][1] / static_cast<float>(h);
    float g[4];
    float fSum = 1.0f;
    for (int n = 1; n <= 4; ++n) {
        const float fSteps = static_cast<float>(n * nStep);
        pass.VertexConstant(static_cast<DWORD>(n - 1), fSteps * dx, fSteps * dy, 0.0f, 0.0f);
        g[n - 1] = std::pow(kStreakFalloff, fSteps);
        fSum += g[n - 1];
    }
    // Normalised, so a flat field keeps its value.
    pass.PixelConstant(0, 1.0f / fSum, 0.0f, 0.0f, 0.0f);
    pass.PixelConstant(1, g[0] / fSum, g[1] / fSum, g[2] / fSum, g[3] / fSum);
    pass.Draw();
    post_shader::UnbindSampling(r, kSampledStages);
    return 1;
}

std::int16_t PostProcess::RenderStar() {
    if (!post_shader::IsChainOn()) return 0;
    if (g_Targets.pGlare == nullptr) return -1;
    std::int16_t n = RenderBrightPass();
    // Every first step reads the bright pass in Q0 before Q0 serves as the scratch target of the
    // longer steps.
    for (int k = 0; k < 4; ++k) n = Worst(n, RenderStarLine(0, 2 + k, 1, k));
    for (int k = 0; k < 4; ++k) {
        n = Worst(n, RenderStarLine(2 + k, 0, 5, k));
        n = Worst(n, RenderStarLine(0, 2 + k, 25, k));
    }
    return n;
}

std::int16_t PostProcess::RenderAfterImage() {
    if (!post_shader::IsChainOn()) return 0;
    if (g_Targets.pGlare == nullptr) return -1;
    g_nAfterImageIndex = static_cast<std::int16_t>(g_nAfterImageIndex == 0 ? 1 : 0);
    std::int16_t n = RenderBrightPass();
    CTexture* pNow = Quarter(6 + g_nAfterImageIndex);
    CTexture* pBefore = Quarter(6 + (1 - g_nAfterImageIndex));
    if (pNow == nullptr || pBefore == nullptr) return -1;
    CRenderer& r = *GetGameRenderer();
    (void)r.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    (void)r.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    (void)r.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    CShaderPass pass(r);
    const std::int16_t nBegun = pass.Begin(pNow, post_shader::QuarterWidth(), post_shader::QuarterHeight(),
                                           g_dwGlareVertexShader, g_dwAfterImagePixelShader);
    if (nBegun != 1) return nBegun;
    SetZeroOffsets(pass);
    pass.PixelConstant(0, kAfterImageKeep, kAfterImageNew, 0.0f, 0.0f);
    pass.PixelConstant(1, kAfterImageFade, kAfterImageFade, kAfterImageFade, kAfterImageFade);
    (void)r.SetTexture(0, g_Targets.pGlare);
    (void)r.SetTexture(1, pBefore);
    pass.Draw();
    (void)r.SetTexture(0, nullptr);
    (void)r.SetTexture(1, nullptr);
    return Worst(n, 1);
}
