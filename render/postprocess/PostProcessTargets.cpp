// The chain's targets and the operations every effect shares: keeping and restoring the back
// buffer, the compose target, the scene target, the viewport and the full-screen quad.
#include "render/postprocess/PostProcessTargets.h"

#include <kv/d3d8/D3D8.h>

#include <cstdio>

#include "engine/renderer/DisplaySettings.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Resources.h"
#include "game/services/GameRenderer.h"
#include "render/passes/RenderPasses.h"
#include "render/postprocess/PostProcess.h"
#include "render/postprocess/ShaderSupport.h"

namespace {

using PostProcess::g_KeptSurfaces;
using PostProcess::g_Targets;

// The render targets' level-0 surfaces, in creation order.
constexpr int kMaxTargetSurfaces = 24;
// Pairs a target texture with its level-0 surface. The texture pointer is not owned here: it
// serves as the key TargetSurface compares, while g_Targets holds the texture itself.
struct CTargetSurface {
    const CTexture* pTexture = nullptr;
    CSurface surface;
};
// CreateTargets fills 19 of the 24 entries when all goes well: scene, compose, blur, glare, camera
// image and depth-of-field depth make 6, then 8 quarter, 3 half and 2 blur targets. The depth
// surface and the focus lookup take none.
CTargetSurface s_targetSurfaces[kMaxTargetSurfaces];
// Entries below this count are complete; TargetSurface looks no further.
int s_nTargetSurfaces = 0;

// Clearing the pointer lets ReleaseTargets run on slots that are already empty, since deleting
// null does nothing.
template <class T>
void DeleteHeld(T*& p) {
    delete p;
    p = nullptr;
}

// A one-level texture in *ppSlot; false (the slot left null, a line written) when the device
// refuses it.
bool CreateTargetTexture(CRenderer& r, std::uint32_t nWidth, std::uint32_t nHeight, DWORD dwUsage, D3DFORMAT format,
                         D3DPOOL pool, CTexture** ppSlot) {
    // The wrapper is local until the device has filled it, so a refusal deletes it here and
    // *ppSlot is not touched.
    auto* pTexture = new CTexture();
    if (FAILED(r.CreateTexture(nWidth, nHeight, 1, dwUsage, format, pool, pTexture)) ||
        pTexture->m_pTexture == nullptr) {
        delete pTexture;
        std::fprintf(stderr, "post-processing: a %u x %u target cannot be created; the targets after it stay missing\n",
                     nWidth, nHeight);
        return false;
    }
    *ppSlot = pTexture;
    return true;
}

bool CreateRenderTarget(CRenderer& r, std::uint32_t nWidth, std::uint32_t nHeight, CTexture** ppSlot) {
    // The room in the table is tested first, so a full table creates no texture that would have to
    // be undone.
    if (s_nTargetSurfaces >= kMaxTargetSurfaces ||
        !CreateTargetTexture(r, nWidth, nHeight, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, ppSlot))
        return false;
    CTargetSurface& entry = s_targetSurfaces[s_nTargetSurfaces];
    // A target without its surface could not be bound, so the texture is deleted again through the
    // slot, which also puts the slot back to null. The count has not moved, so the next creation
    // uses the same entry.
    if (FAILED((*ppSlot)->GetSurfaceLevel(0, &entry.surface))) {
        DeleteHeld(*ppSlot);
        return false;
    }
    // The entry gets its key and is counted only now, with texture and surface both present.
    entry.pTexture = *ppSlot;
    ++s_nTargetSurfaces;
    return true;
}

bool CreateDepthSurface(CRenderer& r, std::uint32_t nWidth, std::uint32_t nHeight) {
    auto* pSurface = new CSurface();
    if (FAILED(r.CreateDepthStencilSurface(nWidth, nHeight, D3DFMT_D24X8, D3DMULTISAMPLE_NONE, pSurface)) ||
        pSurface->m_pSurface == nullptr) {
        delete pSurface;
        std::fprintf(stderr, "post-processing: the %u x %u depth surface cannot be created\n", nWidth, nHeight);
        return false;
    }
    g_Targets.pDepth = pSurface;
    return true;
}

// A negative setting becomes 0, which CreateTargets refuses. A plain cast would turn -1 into
// 4294967295 and ask the device for that size.
std::uint32_t SizeOf(int n) {
    return n > 0 ? static_cast<std::uint32_t>(n) : 0u;
}

// The fixed-function stage of the copies: the texture on stage 0 times the quad's colour, blending
// and depth test and fog off.
void BeginTargetCopy(CRenderer& r, CTexture* pSource) {
    (void)r.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    // EndComposite turns depth test and fog on again but not blending, so blending is still off
    // after a copy.
    post_shader::BeginComposite(r, pSource);
}

}  // namespace

// Returns 1 in every case and may run with nothing created. g_Targets.size keeps its last value,
// so a size that is not zero does not mean that targets exist.
std::int16_t PostProcess::ReleaseTargets() {
    // The surfaces held into the targets go first: a reference left would keep a default-pool
    // object alive through a reset.
    g_KeptSurfaces.pCompose = nullptr;
    // A back buffer still kept at this point is dropped without being set as render target again;
    // RestoreBackBuffer then returns -1.
    DeleteHeld(g_KeptSurfaces.pBackBuffer);
    DeleteHeld(g_KeptSurfaces.pBackDepth);
    for (int i = 0; i < s_nTargetSurfaces; ++i) {
        s_targetSurfaces[i].surface.Attach(nullptr);
        s_targetSurfaces[i].pTexture = nullptr;
    }
    s_nTargetSurfaces = 0;
    DeleteHeld(g_Targets.pScene);
    DeleteHeld(g_Targets.pCompose);
    DeleteHeld(g_Targets.pDepth);
    DeleteHeld(g_Targets.pBlur);
    DeleteHeld(g_Targets.pGlare);
    // The loop variable is a reference to the slot. With a plain copy the texture would be deleted
    // but the array would keep the old pointer.
    for (CTexture*& p : g_Targets.pQuarter) DeleteHeld(p);
    DeleteHeld(g_Targets.pCameraImage);
    DeleteHeld(g_Targets.pFocusLookup);
    DeleteHeld(g_Targets.pDofDepth);
    for (CTexture*& p : g_Targets.pHalf) DeleteHeld(p);
    for (CTexture*& p : g_Targets.pDofBlur) DeleteHeld(p);
    return 1;
}

// Returns 0 on a device without the needed shaders, -1 without a renderer or a display size or
// when a creation fails, and 1 when every target exists. A failure does not undo the earlier
// creations, so each operation tests the targets it needs for null.
std::int16_t PostProcess::CreateTargets() {
    (void)ReleaseTargets();
    if (!post_shader::DeviceHasShaders()) return 0;
    CRenderer* pRenderer = GetGameRenderer();
    if (pRenderer == nullptr) return -1;
    CRenderer& r = *pRenderer;
    const std::uint32_t w = SizeOf(g_DisplaySettings.m_nWidth);
    const std::uint32_t h = SizeOf(g_DisplaySettings.m_nHeight);
    // Stored before the zero test, so the size always matches the settings of the latest attempt
    // that found a renderer.
    g_Targets.size = {w, h};
    // No display size yet (a device made before the settings were read): nothing to make.
    if (w == 0 || h == 0) return -1;
    // The chain of || stops at the first failure, so the order here decides which targets survive
    // when the device runs out of memory: scene, compose and depth come first.
    if (!CreateRenderTarget(r, w, h, &g_Targets.pScene) || !CreateRenderTarget(r, w, h, &g_Targets.pCompose) ||
        !CreateDepthSurface(r, w, h) || !CreateRenderTarget(r, w, h, &g_Targets.pBlur) ||
        !CreateRenderTarget(r, w, h, &g_Targets.pGlare))
        return -1;
    // The shift drops the remainder: 1366 x 768 gives 341 x 192. QuarterWidth and QuarterHeight
    // use the same shift and must change together with this one.
    for (CTexture*& p : g_Targets.pQuarter)
        if (!CreateRenderTarget(r, w >> 2, h >> 2, &p)) return -1;
    // The focus lookup is written through a lock and not drawn to, so it goes through
    // CreateTargetTexture directly and gets no surface entry; TargetSurface returns null for it.
    if (!CreateRenderTarget(r, w, h, &g_Targets.pCameraImage) ||
        !CreateTargetTexture(r, kFocusLookupWidth, 1, 0, D3DFMT_L8, D3DPOOL_MANAGED, &g_Targets.pFocusLookup) ||
        !CreateRenderTarget(r, w, h, &g_Targets.pDofDepth))
        return -1;
    for (CTexture*& p : g_Targets.pHalf)
        if (!CreateRenderTarget(r, w >> 1, h >> 1, &p)) return -1;
    for (CTexture*& p : g_Targets.pDofBlur)
        if (!CreateRenderTarget(r, w >> 1, h >> 1, &p)) return -1;
    return 1;
}

// Must be paired with RestoreBackBuffer. A second save before the restore returns -1, which keeps
// the first surface from being overwritten, and its wrapper from being lost, by whatever target is
// set by then.
std::int16_t PostProcess::SaveBackBuffer() {
    CRenderer* pRenderer = GetGameRenderer();
    if (pRenderer == nullptr || g_KeptSurfaces.pBackBuffer != nullptr) return -1;
    auto* pTarget = new CSurface();
    if (FAILED(pRenderer->GetRenderTarget(pTarget)) || pTarget->m_pSurface == nullptr) {
        delete pTarget;
        post_shader::ReportFailure(Failure::GetRenderTarget);
        return -1;
    }
    g_KeptSurfaces.pBackBuffer = pTarget;
    if (g_KeptSurfaces.pBackDepth != nullptr) return -1;
    // Empty when the device draws without a depth surface: restoring it then sets none.
    auto* pDepth = new CSurface();
    (void)pRenderer->GetDepthStencilSurface(pDepth);
    // Kept even when empty, because RestoreBackBuffer takes a null pointer to mean that nothing
    // was saved.
    g_KeptSurfaces.pBackDepth = pDepth;
    return 1;
}

// When the device refuses, both surfaces stay kept: the call can be repeated, and SaveBackBuffer
// keeps returning -1 until one succeeds or ReleaseTargets drops them.
std::int16_t PostProcess::RestoreBackBuffer() {
    CRenderer* pRenderer = GetGameRenderer();
    if (pRenderer == nullptr || g_KeptSurfaces.pBackBuffer == nullptr || g_KeptSurfaces.pBackDepth == nullptr)
        return -1;
    if (FAILED(pRenderer->SetRenderTarget(g_KeptSurfaces.pBackBuffer, g_KeptSurfaces.pBackDepth))) {
        post_shader::ReportFailure(Failure::RestoreBackBuffer);
        return -1;
    }
    DeleteHeld(g_KeptSurfaces.pBackBuffer);
    DeleteHeld(g_KeptSurfaces.pBackDepth);
    return 1;
}

std::int16_t PostProcess::BeginCompose() {
    if (!post_shader::IsChainOn()) return 0;
    if (g_Targets.pCompose == nullptr) return -1;
    // The dereference relies on IsChainOn, which is true only while the game renderer exists.
    CRenderer& r = *GetGameRenderer();
    if (!post_shader::SetTextureTarget(r, g_Targets.pCompose)) return -1;
    // Marks the compose step as open for EndCompose.
    g_KeptSurfaces.pCompose = TargetSurface(g_Targets.pCompose);
    // No depth surface is bound: only the colour is cleared.
    (void)r.Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    // Set after the target, because a change of render target resets the viewport.
    SetTargetViewport();
    return 1;
}

// Only closes the mark: the compose texture remains the device's render target until another one
// is set. Returns 0 when no BeginCompose came before.
std::int16_t PostProcess::EndCompose() {
    if (!post_shader::IsChainOn()) return 0;
    if (g_Targets.pCompose == nullptr) return -1;
    if (g_KeptSurfaces.pCompose == nullptr) return 0;
    g_KeptSurfaces.pCompose = nullptr;
    return 1;
}

// Needs no clear, since the opaque quad overwrites the scene target with blending off. White times
// the texel leaves the texel unchanged.
std::int16_t PostProcess::CopyComposeToScene() {
    if (!post_shader::IsChainOn()) return 0;
    if (g_Targets.pScene == nullptr || g_Targets.pDepth == nullptr || g_Targets.pCompose == nullptr) return -1;
    CRenderer& r = *GetGameRenderer();
    if (!post_shader::SetTextureTarget(r, g_Targets.pScene)) return -1;
    SetTargetViewport();
    BeginTargetCopy(r, g_Targets.pCompose);
    DrawFullScreenQuad(0xFFFFFFFFu);
    post_shader::EndComposite(r);
    return 1;
}

// The scene target and its depth surface are still bound on return, so whoever draws elsewhere
// next must set a target first.
std::int16_t PostProcess::RenderSceneToTarget() {
    if (!post_shader::IsChainOn()) return 0;
    if (g_Targets.pScene == nullptr || g_Targets.pDepth == nullptr) return -1;
    CRenderer& r = *GetGameRenderer();
    if (!post_shader::SetTextureTarget(r, g_Targets.pScene, g_Targets.pDepth)) return -1;
    (void)r.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    SetTargetViewport();
    Render::RenderScene();
    return 1;
}

// Sets neither target nor viewport: the scene image lands on whatever target is current, so the
// back buffer has to be restored first if it is to appear there.
std::int16_t PostProcess::DrawSceneTarget() {
    if (!post_shader::IsChainOn()) return 0;
    if (g_Targets.pScene == nullptr) return -1;
    CRenderer& r = *GetGameRenderer();
    (void)r.SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    BeginTargetCopy(r, g_Targets.pScene);
    DrawFullScreenQuad(0xFFFFFFFFu);
    post_shader::EndComposite(r);
    return 1;
}

// The pointer leads into the static table and is not the caller's to delete. ReleaseTargets
// empties the surface behind it, so it must not be kept beyond that.
CSurface* PostProcess::TargetSurface(const CTexture* pTarget) {
    if (pTarget == nullptr) return nullptr;
    for (int i = 0; i < s_nTargetSurfaces; ++i)
        if (s_targetSurfaces[i].pTexture == pTarget) return &s_targetSurfaces[i].surface;
    return nullptr;
}

// The quad has the size of the full targets, not of the target that is currently set.
void PostProcess::DrawFullScreenQuad(std::uint32_t dwColour) {
    CRenderer* pRenderer = GetGameRenderer();
    if (pRenderer == nullptr) return;
    post_shader::DrawScreenQuad(*pRenderer, static_cast<float>(g_Targets.size.nWidth),
                                static_cast<float>(g_Targets.size.nHeight), dwColour);
}
