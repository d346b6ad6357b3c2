#pragma once
// The targets, shader handles and shared drawing steps the depth-of-field passes use: the scene
// target, the post-processing depth surface, the focus lookup texture, the depth target, the half
// targets S0 to S2 and the blur results P0 and P1 with the target size; the sampler, Gaussian and
// composite shaders; the viewport, the two quads and the one-time report of a render target that
// cannot be set. Main thread only (creation also on the loading thread, as the device allows).
#include <cstdint>
#include <memory>

class CRenderer;
class CSurface;
class CTexture;

namespace PostProcess {

// A shader handle that is not there.
inline constexpr std::uint32_t kNoDofShader = 0xFFFFFFFFu;

struct DofResources {
    DofResources();
    ~DofResources();
    DofResources(const DofResources&) = delete;
    DofResources& operator=(const DofResources&) = delete;

    std::uint32_t nWidth = 0;  // W and H, the full target size
    std::uint32_t nHeight = 0;
    std::unique_ptr<CTexture> pSceneTarget;
    std::unique_ptr<CSurface> pDepthSurface;  // D24X8, W x H
    std::unique_ptr<CTexture> pFocusLookup;   // 256 x 1, L8, managed
    std::unique_ptr<CTexture> pDepthTarget;   // W x H
    std::unique_ptr<CTexture> pHalf[3];       // S0..S2, W/2 x H/2
    std::unique_ptr<CTexture> pBlur[2];       // P0 (small blur), P1 (large blur), W/2 x H/2
    // The level-0 surface of each render target above, taken once when it is made, so that a pass
    // sets its target without asking for the surface every frame.
    std::unique_ptr<CSurface> pSceneSurface;
    std::unique_ptr<CSurface> pDepthTargetSurface;
    std::unique_ptr<CSurface> pHalfSurface[3];
    std::unique_ptr<CSurface> pBlurSurface[2];

    std::uint32_t nSamplerVertexShader = kNoDofShader;
    std::uint32_t nSamplerPixelShader = kNoDofShader;
    std::uint32_t nGaussianVertexShader = kNoDofShader;
    std::uint32_t nGaussianSidePixelShader = kNoDofShader;
    std::uint32_t nGaussianJoinPixelShader = kNoDofShader;
    std::uint32_t nDofVertexShader = kNoDofShader;
    std::uint32_t nDofPixelShader = kNoDofShader;

    // SetRenderTarget failures since start; the first one was shown and logged.
    int nTargetFailures = 0;

    // The kept level-0 surface of one of the render targets above; null for any other texture.
    [[nodiscard]] CSurface* KeptSurfaceOf(const CTexture* pTexture) const;
};

extern DofResources g_DofResources;

// Releases, then creates for an nWidth x nHeight frame, in this order: scene target, depth surface,
// focus lookup, depth target, S0 to S2, P0 and P1. 1 when all exist; -1 at the first failure (what
// was made stays until the next release).
std::int16_t CreateDofTargets(CRenderer* pRenderer, std::uint32_t nWidth, std::uint32_t nHeight);
void ReleaseDofTargets();
// "Shader\Sampler.vsh" and ".psh", the three Gaussian files and "Shader\Dof_r.vsh" and ".psh" from
// the data folder, in that order: 1 when all load, else the assembler's or device's failure of the
// first that does not (the later handles stay absent). Each opened data file is closed on every path.
long LoadDofShaders(CRenderer* pRenderer);
void ReleaseDofShaders(CRenderer* pRenderer);

namespace DofSupport {

// The viewport at 0, 0 over the smaller of the target size and the back buffer, depth 0 to 1.
void SetTargetViewport(CRenderer& renderer);
// Sets pTarget's level-0 surface (the kept one for the targets above) as the render target with
// pDepth (null: no depth surface). False, with the failure counted and the first one shown and
// logged, when it cannot be set.
bool SetTarget(CRenderer& renderer, CTexture* pTarget, CSurface* pDepth);
// A triangle strip of four clip-space vertices (x, y, z; u, v: 20 bytes) moved half a pixel of an
// nWidth x nHeight target left and up, texture coordinates 0 to (fU, fV).
void DrawClipQuad(CRenderer& renderer, std::uint32_t nWidth, std::uint32_t nHeight, float fU, float fV);
// A pre-transformed strip (vertex format 0x144, 28 bytes) from -0.5 to fRight - 0.5 across and
// -0.5 to fBottom - 0.5 down, in the colour, texture coordinates 0 to 1.
void DrawScreenQuad(CRenderer& renderer, float fRight, float fBottom, std::uint32_t dwColour);

}  // namespace DofSupport

}  // namespace PostProcess
