#pragma once
// Keeps the current colour target and depth surface and puts a texture's level-0 surface with a
// depth surface of its own in their place, and puts the kept pair back. For the passes that draw
// the scene into a target between the frames.
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Resources.h"

namespace RenderPass {

struct TargetSwap {
    CSurface keptTarget;
    CSurface keptDepth;
    CSurface target;
    bool bSet = false;

    // False, with nothing changed, when the texture, its surface or the depth surface is missing.
    bool Begin(CRenderer& r, CTexture* pTexture, CSurface* pDepth) {
        if (pTexture == nullptr || pDepth == nullptr) return false;
        if (FAILED(pTexture->GetSurfaceLevel(0, &target))) return false;
        (void)r.GetRenderTarget(&keptTarget);
        (void)r.GetDepthStencilSurface(&keptDepth);
        if (FAILED(r.SetRenderTarget(&target, pDepth))) return false;
        bSet = true;
        return true;
    }
    void End(CRenderer& r) {
        if (bSet) (void)r.SetRenderTarget(&keptTarget, &keptDepth);
        bSet = false;
    }
};

}  // namespace RenderPass
