#pragma once
// What the passes that draw the scene into a target between the frames share (the water's two
// targets and the rain's): the swap of the colour target and depth surface, the mirrored view
// above a height, and the states around the target's scene.
#include <cstdint>

#include "engine/math/Matrix4.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Resources.h"

namespace RenderPass {

// Keeps the current colour target and depth surface and puts a texture's level-0 surface with a
// depth surface of its own in their place, and puts the kept pair back.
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

// The view mirrored at height h (y -> 2h - y, applied before the kept view) with its frustum, the
// occlusion update and the scene tree's query for it, user clip plane 0 keeping what lies above h,
// the renderer's mirror flag and an identity world. Returns the kept view.
CMatrix4 BeginMirroredView(CRenderer& r, float h);
// The mirror flag cleared, the swap's kept surfaces back, the kept view and its frustum, the clip
// plane off.
void EndMirroredView(CRenderer& r, const CMatrix4& keptView, TargetSwap& swap);
// The start of a target's scene: the main-scene flag 0, opaque drawing, solid fill, clockwise
// culling, linear filtering and wrap addressing on the first nStages stages, the level's global
// ambient colour as the texture factor.
void BeginTargetScene(CRenderer& r, std::uint32_t nStages);
// Its end: lighting off, an identity world, the first nStages stages back to their own
// coordinates and modulate, no culling, no fog, solid fill, source alpha over its inverse, the
// main-scene flag 1.
void EndTargetScene(CRenderer& r, std::uint32_t nStages);

}  // namespace RenderPass
