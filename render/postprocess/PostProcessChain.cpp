// The frame's scene through the post-processing chain.
#include <kv/d3d8/D3D8.h>

#include "engine/renderer/Renderer.h"
#include "game/options/GameOption.h"
#include "game/services/GameRenderer.h"
#include "render/postprocess/DepthOfFieldSteps.h"
#include "render/postprocess/PostProcess.h"
#include "render/postprocess/PostProcessTargets.h"
#include "render/postprocess/ShaderSupport.h"

namespace {

// Pixel shader none, the compose target open, fnDraw's composites, then the result back into the
// scene target.
template <class F>
void ComposeOverScene(CRenderer& r, F fnDraw) {
    (void)r.SetPixelShader(0);
    (void)PostProcess::BeginCompose();
    fnDraw();
    (void)PostProcess::EndCompose();
    (void)PostProcess::CopyComposeToScene();
}

}  // namespace

std::int16_t PostProcess::RenderChain() {
    // Without the scene target the chain would draw the scene nowhere: it stays off, and the
    // caller draws the plain scene.
    if (!post_shader::IsChainOn() || g_Targets.pScene == nullptr) return 0;
    CRenderer& r = *GetGameRenderer();
    const GameOption& o = g_Option;

    // Step 1 belongs to depth of field.
    if (o.m_nDepthOfField != 0) (void)UpdateDofFocus();

    (void)SaveBackBuffer();
    (void)RenderSceneToTarget();

    // The effects read from the scene; each of them runs its own bright pass.
    if (o.m_nAfterImage != 0) {
        (void)RenderAfterImage();
        if (o.m_nGlare != 0) (void)RenderGlare();
        if (o.m_nStar != 0) (void)RenderStar();
    } else if (o.m_nGlare != 0) {
        (void)RenderGlare();
        if (o.m_nStar != 0) (void)RenderStar();
    } else if (o.m_nStar != 0) {
        (void)RenderStar();
    }
    if (o.m_nAfterImage != 0 || o.m_nGlare != 0 || o.m_nStar != 0)
        ComposeOverScene(r, [&o] {
            (void)DrawSceneTarget();
            if (o.m_nStar != 0) (void)DrawStar();
            if (o.m_nAfterImage != 0) (void)DrawAfterImage();
            if (o.m_nGlare != 0) (void)DrawGlare();
        });

    // Step 5 belongs to depth of field: composed only when it had something to do.
    if (o.m_nDepthOfField != 0 && RenderDepthOfField() != 0)
        ComposeOverScene(r, [] { (void)ComposeDepthOfField(); });

    // The camera image replaces the scene: composed only when its pass drew, or a missing shader
    // or target would leave the frame black.
    if (o.m_nCameraImage != 0 && RenderCameraImage() == 1)
        ComposeOverScene(r, [] { (void)DrawCameraImage(); });
    if (o.m_nBlur != 0) {
        (void)RenderBlur();
        ComposeOverScene(r, [] {
            (void)DrawSceneTarget();
            (void)DrawBlur();
        });
    }

    (void)RestoreBackBuffer();
    (void)r.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    (void)DrawSceneTarget();
    // The focus strip of step 8 belongs to depth of field.
    if (o.m_nDepthOfField != 0) (void)DrawDofFocusBar();
    (void)r.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    (void)r.SetRenderState(D3DRS_FOGENABLE, FALSE);
    (void)r.SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    return 1;
}
