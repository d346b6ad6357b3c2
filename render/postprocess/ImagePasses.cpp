// The full-size passes over the scene target: the grey camera image and the blur.
#include <kv/d3d8/D3D8.h>
#include <kv/win32/Input.h>

#include <algorithm>

#include "engine/renderer/Renderer.h"
#include "engine/renderer/Resources.h"
#include "engine/services/GameGlobals.h"
#include "game/services/GameRenderer.h"
#include "render/postprocess/PostProcess.h"
#include "render/postprocess/PostProcessShaders.h"
#include "render/postprocess/PostProcessTargets.h"
#include "render/postprocess/ShaderSupport.h"

// Draws two effects from the scene target, each into a full-size target of its own that a
// composite later brings back over the scene. Both passes take the same path: return 0 or -1 if
// the chain is off or a target is missing, begin the pass, bind the scene, set the constants, draw
// and unbind. The blur also carries state between frames: this mix and the last image in its
// target.
float g_fBlurMix = 0.0f;

namespace {

using PostProcess::g_Targets;
using post_shader::CShaderPass;

// At a frame time of 0.02 a held arrow moves the mix by 0.005, so the full way from 0 to 1 takes
// 200 such frames.
constexpr float kBlurMixPerSecond = 0.25f;

// The high bit says the key is down now; the mask drops the low bit, which can report an earlier
// press.
bool IsKeyHeld(int vKey) {
    return (GetAsyncKeyState(vKey) & static_cast<SHORT>(0x8000)) != 0;
}

}  // namespace

std::int16_t PostProcess::RenderCameraImage() {
    if (!post_shader::IsChainOn()) return 0;
    if (g_Targets.pScene == nullptr || g_Targets.pCameraImage == nullptr) return -1;
    CRenderer& r = *GetGameRenderer();
    const float w = static_cast<float>(g_Targets.size.nWidth);
    (void)r.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    (void)r.SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    CShaderPass pass(r);
    const std::int16_t nBegun = pass.Begin(g_Targets.pCameraImage, g_Targets.size.nWidth, g_Targets.size.nHeight,
                                           g_dwCameraImageVertexShader, g_dwCameraImagePixelShader);
    if (nBegun != 1) return nBegun;
    post_shader::BindSampling(r, g_Targets.pScene, 3);
    // Offsets of 1.5 texels left, none, and 1.5 texels right; at a width of 600 that is 0.0025.
    // Every y offset is 0, so the height is not needed.
    pass.VertexConstant(0, -1.5f / w, 0.0f, 0.0f, 0.0f);
    pass.VertexConstant(1, 0.0f, 0.0f, 0.0f, 0.0f);
    pass.VertexConstant(2, 1.5f / w, 0.0f, 0.0f, 0.0f);
    pass.PixelConstant(3, 0.49f, 0.49f, 0.49f, 1.0f);
    pass.PixelConstant(4, 0.3f, 0.59f, 0.11f, 0.0f);
    pass.PixelConstant(5, 0.0f, 0.0f, 0.0f, 0.5f);
    pass.PixelConstant(6, 0.0f, 0.0f, 0.0f, 1.0f / 3.0f);
    pass.Draw();
    // The scene must not stay bound as a texture, because the compose step that follows renders
    // into it.
    post_shader::UnbindSampling(r, 3);
    return 1;
}

std::int16_t PostProcess::RenderBlur() {
    if (!post_shader::IsChainOn()) return 0;
    // This return comes before the keys are read, so the mix does not move while a target is
    // missing.
    if (g_Targets.pScene == nullptr || g_Targets.pBlur == nullptr) return -1;
    // The arrows are read only while the blur runs.
    if (IsKeyHeld(VK_UP))
        g_fBlurMix = std::min(1.0f, g_fBlurMix + kBlurMixPerSecond * g_fFrameTime);
    else if (IsKeyHeld(VK_DOWN))
        g_fBlurMix = std::max(0.0f, g_fBlurMix - kBlurMixPerSecond * g_fFrameTime);
    CRenderer& r = *GetGameRenderer();
    const float w = static_cast<float>(g_Targets.size.nWidth);
    const float h = static_cast<float>(g_Targets.size.nHeight);
    CShaderPass pass(r);
    const std::int16_t nBegun = pass.Begin(g_Targets.pBlur, g_Targets.size.nWidth, g_Targets.size.nHeight,
                                           g_dwBlurVertexShader, g_dwBlurPixelShader);
    if (nBegun != 1) return nBegun;
    // Blended over the blur target's last image by the mix: the blur lags behind the scene.
    (void)r.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    post_shader::BindSampling(r, g_Targets.pScene, 5);
    pass.VertexConstant(0, 1.5f / w, 0.0f, 0.0f, 0.0f);
    pass.VertexConstant(1, -1.5f / w, 0.0f, 0.0f, 0.0f);
    pass.VertexConstant(2, 0.0f, 1.5f / h, 0.0f, 0.0f);
    pass.VertexConstant(3, 0.0f, -1.5f / h, 0.0f, 0.0f);
    pass.PixelConstant(0, 0.25f, 0.5f, 2.0f / 3.0f, g_fBlurMix);
    pass.PixelConstant(1, 0.3f, 0.59f, 0.11f, 0.15f);
    pass.Draw();
    post_shader::UnbindSampling(r, 5);
    return 1;
}
