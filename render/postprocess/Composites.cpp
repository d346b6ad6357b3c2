// The composites: each effect's target drawn over the current render target (the compose target
// the chain opened) with the full-screen quad.
#include <kv/d3d8/D3D8.h>
#include <kv/win32/Input.h>

#include "engine/renderer/Renderer.h"
#include "engine/renderer/Resources.h"
#include "game/services/GameRenderer.h"
#include "render/postprocess/PostProcess.h"
#include "render/postprocess/PostProcessTargets.h"
#include "render/postprocess/ShaderSupport.h"

namespace {

using PostProcess::g_Targets;

constexpr float kGlareBrightness = 1.0f;
constexpr float kBlurAlpha = 1.0f;
// Each byte is 0xBF, 191 of 255, so the after-image is added at about three quarters of its
// strength.
constexpr std::uint32_t kAfterImageColour = 0xFFBFBFBFu;

// The level times 255, truncated, in all four bytes.
constexpr std::uint32_t AllBytes(float fLevel) {
    // Expects a level from 0 to 1: 0.5 gives 127 and so 0x7F7F7F7F, while a level above 1 would
    // spill into the neighbouring bytes.
    const auto n = static_cast<std::uint32_t>(fLevel * 255.0f);
    return n << 24 | n << 16 | n << 8 | n;
}

// ONE and ONE add the source to what the target already holds, so black texels change nothing. The
// source may be null when the caller binds its own textures.
void BeginAdditive(CRenderer& r, CTexture* pSource) {
    post_shader::BeginComposite(r, pSource);
    (void)r.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    (void)r.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    (void)r.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
}

// Pairs with BeginAdditive and puts the usual alpha blend factors back for later draws.
void EndAdditive(CRenderer& r) {
    (void)r.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    (void)r.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    post_shader::EndComposite(r);
}

// Returns 0 while the chain is off, -1 without a source and 1 once drawn. Both checks come before
// any state is touched, so an early return has nothing to restore.
std::int16_t DrawAdditive(CTexture* pSource, std::uint32_t dwColour) {
    if (!post_shader::IsChainOn()) return 0;
    if (pSource == nullptr) return -1;
    CRenderer& r = *GetGameRenderer();
    BeginAdditive(r, pSource);
    PostProcess::DrawFullScreenQuad(dwColour);
    EndAdditive(r);
    return 1;
}

}  // namespace

std::int16_t PostProcess::DrawGlare() {
    return DrawAdditive(post_shader::Quarter(1), AllBytes(kGlareBrightness));
}

// The index picks the after-image target: 1 reads Quarter(7).
std::int16_t PostProcess::DrawAfterImage() {
    return DrawAdditive(post_shader::Quarter(6 + g_nAfterImageIndex), kAfterImageColour);
}

std::int16_t PostProcess::DrawStar() {
    if (!post_shader::IsChainOn()) return 0;
    // All four streaks must exist before the first is drawn, so a missing one never leaves a
    // partial star.
    for (int k = 0; k < 4; ++k)
        if (post_shader::Quarter(2 + k) == nullptr) return -1;
    CRenderer& r = *GetGameRenderer();
    BeginAdditive(r, nullptr);
    for (int k = 0; k < 4; ++k) {
        // "1" to "4" hide one streak each while held, to look at the others.
        if ((GetAsyncKeyState('1' + k) & static_cast<SHORT>(0x8000)) != 0) continue;
        (void)r.SetTexture(0, post_shader::Quarter(2 + k));
        // Half brightness, 0x7F7F7F7F, because up to four streaks add up on the same pixel.
        DrawFullScreenQuad(AllBytes(0.5f * kGlareBrightness));
    }
    EndAdditive(r);
    return 1;
}

// Blending is off, so the camera image replaces the scene instead of adding to it.
std::int16_t PostProcess::DrawCameraImage() {
    if (!post_shader::IsChainOn()) return 0;
    if (g_Targets.pCameraImage == nullptr) return -1;
    CRenderer& r = *GetGameRenderer();
    post_shader::BeginComposite(r, g_Targets.pCameraImage);
    (void)r.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    DrawFullScreenQuad(0xFFFFFFFFu);
    post_shader::EndComposite(r);
    return 1;
}

std::int16_t PostProcess::DrawBlur() {
    if (!post_shader::IsChainOn()) return 0;
    if (g_Targets.pBlur == nullptr) return -1;
    CRenderer& r = *GetGameRenderer();
    post_shader::BeginComposite(r, g_Targets.pBlur);
    // The blur target's alpha (the mix its pass wrote) decides how much of it covers the scene.
    (void)r.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    (void)r.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    // The OR holds red, green and blue at 255, so kBlurAlpha can only change the alpha byte.
    DrawFullScreenQuad(AllBytes(kBlurAlpha) | 0x00FFFFFFu);
    (void)r.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    // The alpha operation is back at MODULATE by now; left at SELECTARG2, it would carry over into
    // later draws that expect the product.
    post_shader::EndComposite(r);
    return 1;
}
