/*
 * Creates, keeps and frees the textures, surfaces and shaders of depth of field, and supplies the
 * target, viewport and quad helpers that draw with them. Everything lives in g_DofResources, which
 * owns the textures and surfaces and holds the shader handles as plain numbers. CreateDofTargets
 * and LoadDofShaders first release the previous set, so either can be called again, and both stop
 * at the first failure with the earlier items still held. The target size stored at creation later
 * limits the viewport, and the surfaces kept then are the ones SetTarget looks up.
 */
#include "render/postprocess/DofResources.h"

#include <kv/d3d8/D3D8.h>
#include <kv/d3dx8/D3DX8.h>
#include <kv/win32/MessageBox.h>

#include <algorithm>
#include <cstdio>

#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Resources.h"

namespace PostProcess {

DofResources g_DofResources;

// Constructor and destructor are defined here because the unique_ptr members need the complete
// CTexture and CSurface to delete them.
DofResources::DofResources() = default;
DofResources::~DofResources() = default;

// Finds the surface by comparing texture addresses. The result is borrowed and ends with
// ReleaseDofTargets; a texture that is not one of these targets gives null.
CSurface* DofResources::KeptSurfaceOf(const CTexture* pTexture) const {
    // Before creation the members are null as well, so a null texture would match the first of
    // them.
    if (pTexture == nullptr) return nullptr;
    if (pTexture == pSceneTarget.get()) return pSceneSurface.get();
    if (pTexture == pDepthTarget.get()) return pDepthTargetSurface.get();
    for (int i = 0; i < 3; ++i)
        if (pTexture == pHalf[i].get()) return pHalfSurface[i].get();
    for (int i = 0; i < 2; ++i)
        if (pTexture == pBlur[i].get()) return pBlurSurface[i].get();
    return nullptr;
}

namespace {

constexpr int kDofShaderDataFolder = 7;

// Must match the declaration in LoadDofShaders: three floats for register 0 and two for register
// 2, 20 bytes in all. The size is also the stride of the draw.
struct DofClipVertex {
    float x, y, z;
    float u, v;
};
static_assert(sizeof(DofClipVertex) == 20);

// The order is the one kDofScreenVertexFvf prescribes: 16 bytes of transformed position, 4 of
// colour, 8 of texture coordinates.
struct DofScreenVertex {
    float x, y, z, rhw;
    DWORD dwColour;
    float u, v;
};
static_assert(sizeof(DofScreenVertex) == 28);
constexpr DWORD kDofScreenVertexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Makes a texture with a single level, owned by the caller. A call that succeeds but leaves the
// wrapper empty counts as a failure too.
std::unique_ptr<CTexture> MakeDofTexture(CRenderer& r, UINT nWidth, UINT nHeight, DWORD dwUsage, D3DFORMAT format,
                                         D3DPOOL pool) {
    auto pTexture = std::make_unique<CTexture>();
    if (FAILED(r.CreateTexture(nWidth, nHeight, 1, dwUsage, format, pool, pTexture.get())) ||
        pTexture->m_pTexture == nullptr)
        return nullptr;
    return pTexture;
}

// A render target with its level-0 surface kept in *ppSurface; false (both empty) on failure.
bool MakeDofTarget(CRenderer& r, UINT nWidth, UINT nHeight, std::unique_ptr<CTexture>* ppTarget,
                   std::unique_ptr<CSurface>* ppSurface) {
    *ppTarget = MakeDofTexture(r, nWidth, nHeight, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
    if (!*ppTarget) return false;
    *ppSurface = std::make_unique<CSurface>();
    if (SUCCEEDED((*ppTarget)->GetSurfaceLevel(0, ppSurface->get())) && (*ppSurface)->m_pSurface != nullptr)
        return true;
    // Both go together, so a caller never finds a target without its surface.
    ppSurface->reset();
    ppTarget->reset();
    return false;
}

// Opens the backslash name, assembles the forward-slash one, creates the shader (a vertex shader
// when a declaration is given) and closes the file on every path.
HRESULT AssembleDofShader(CRenderer& r, const char* szName, const DWORD* pDeclaration, std::uint32_t* pHandle) {
    // Room for 63 characters; the longest name in LoadDofShaders has 40. A longer one would be cut
    // and the file not found.
    char szSlashed[64] = {};
    std::snprintf(szSlashed, sizeof szSlashed, "%s", szName);
    std::replace(szSlashed, szSlashed + sizeof szSlashed, '\\', '/');
    // The file is not read through this handle: the assembler opens the path itself, and the
    // handle is held until it has finished.
    CDataFile* pFile = OpenDataFile(szName);
    ID3DXBuffer* pCode = nullptr;
    HRESULT hr = D3DXAssembleShaderFromFileA(szSlashed, 0, nullptr, &pCode, nullptr);
    if (SUCCEEDED(hr)) {
        const auto* pFunction = static_cast<const DWORD*>(pCode->GetBufferPointer());
        // The shader is created into a local, so *pHandle receives either a working handle or
        // kNoDofShader. If assembly fails it is not touched and keeps the kNoDofShader that
        // LoadDofShaders put there.
        DWORD dwHandle = kNoDofShader;
        hr = pDeclaration ? r.CreateVertexShader(pDeclaration, pFunction, &dwHandle, 0)
                          : r.CreatePixelShader(pFunction, &dwHandle);
        *pHandle = SUCCEEDED(hr) ? dwHandle : kNoDofShader;
    } else {
        std::fprintf(stderr, "depth of field: %s does not assemble\n", szName);
    }
    if (pCode) pCode->Release();
    if (pFile) CloseDataFile(pFile);
    return hr;
}

}  // namespace

// Builds the whole set for one size and answers 1, or -1 at the first item that fails. Items made
// before the failure stay until the next release. The old set is dropped even when the renderer is
// null.
std::int16_t CreateDofTargets(CRenderer* pRenderer, std::uint32_t nWidth, std::uint32_t nHeight) {
    ReleaseDofTargets();
    if (pRenderer == nullptr) return -1;
    CRenderer& r = *pRenderer;
    DofResources& d = g_DofResources;
    d.nWidth = nWidth;
    d.nHeight = nHeight;
    if (!MakeDofTarget(r, nWidth, nHeight, &d.pSceneTarget, &d.pSceneSurface)) return -1;
    d.pDepthSurface = std::make_unique<CSurface>();
    // As large as the scene and depth targets, because Direct3D 8 does not accept a depth surface
    // smaller than the render target it serves.
    if (FAILED(r.CreateDepthStencilSurface(nWidth, nHeight, D3DFMT_D24X8, D3DMULTISAMPLE_NONE,
                                           d.pDepthSurface.get())) ||
        d.pDepthSurface->m_pSurface == nullptr) {
        d.pDepthSurface.reset();
        return -1;
    }
    // One byte for each lookup entry in a single row. The managed pool lets UpdateDofFocus lock it
    // every frame, which a plain default-pool texture does not allow.
    d.pFocusLookup = MakeDofTexture(r, 256, 1, 0, D3DFMT_L8, D3DPOOL_MANAGED);
    if (!d.pFocusLookup) return -1;
    if (!MakeDofTarget(r, nWidth, nHeight, &d.pDepthTarget, &d.pDepthTargetSurface)) return -1;
    // Rounded down like HalfWidth and HalfHeight, so the quads and the textures agree for odd
    // sizes.
    for (int i = 0; i < 3; ++i)
        if (!MakeDofTarget(r, nWidth >> 1, nHeight >> 1, &d.pHalf[i], &d.pHalfSurface[i])) return -1;
    for (int i = 0; i < 2; ++i)
        if (!MakeDofTarget(r, nWidth >> 1, nHeight >> 1, &d.pBlur[i], &d.pBlurSurface[i])) return -1;
    return 1;
}

// Surfaces go before the textures they belong to. Empty members are skipped by reset, so a partly
// built set or a second call is handled too. Direct3D 8 cannot reset the device while default-pool
// targets exist, so this has to run before a reset.
void ReleaseDofTargets() {
    DofResources& d = g_DofResources;
    d.pSceneSurface.reset();
    d.pDepthTargetSurface.reset();
    for (auto& p : d.pHalfSurface) p.reset();
    for (auto& p : d.pBlurSurface) p.reset();
    d.pSceneTarget.reset();
    d.pDepthSurface.reset();
    d.pFocusLookup.reset();
    d.pDepthTarget.reset();
    for (auto& p : d.pHalf) p.reset();
    for (auto& p : d.pBlur) p.reset();
}

// Answers 1 when all seven shaders exist, otherwise the failing HRESULT, so FAILED works on the
// result. The shaders after the failing one keep kNoDofShader.
long LoadDofShaders(CRenderer* pRenderer) {
    ReleaseDofShaders(pRenderer);
    if (pRenderer == nullptr) return E_FAIL;
    SetCurrentDataFolder(kDofShaderDataFolder);
    // Describes DofClipVertex: position in register 0, texture coordinates in register 2. The
    // vertex shaders are all created with it, so the structure and this table must change
    // together.
    const DWORD declaration[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_REG(2, D3DVSDT_FLOAT2),
                                 D3DVSD_END()};
    DofResources& d = g_DofResources;
    struct Entry {
        const char* szName;
        bool bVertex;
        std::uint32_t* pHandle;
    };
    const Entry entries[] = {
        {"Shader\\Sampler.vsh", true, &d.nSamplerVertexShader},
        {"Shader\\Sampler.psh", false, &d.nSamplerPixelShader},
        {"Shader\\GausianFilter\\GausianFilter.vsh", true, &d.nGaussianVertexShader},
        {"Shader\\GausianFilter\\GausianFilter_s.psh", false, &d.nGaussianSidePixelShader},
        {"Shader\\GausianFilter\\GausianFilter_r.psh", false, &d.nGaussianJoinPixelShader},
        {"Shader\\Dof_r.vsh", true, &d.nDofVertexShader},
        {"Shader\\Dof_r.psh", false, &d.nDofPixelShader},
    };
    for (const Entry& e : entries) {
        const HRESULT hr = AssembleDofShader(*pRenderer, e.szName, e.bVertex ? declaration : nullptr, e.pHandle);
        if (FAILED(hr)) return hr;
    }
    return 1;
}

// Vertex and pixel handles are kept in separate lists because the device deletes them through
// different calls. With a null renderer the handles are only set back to kNoDofShader.
void ReleaseDofShaders(CRenderer* pRenderer) {
    DofResources& d = g_DofResources;
    std::uint32_t* vertex[] = {&d.nSamplerVertexShader, &d.nGaussianVertexShader, &d.nDofVertexShader};
    std::uint32_t* pixel[] = {&d.nSamplerPixelShader, &d.nGaussianSidePixelShader, &d.nGaussianJoinPixelShader,
                              &d.nDofPixelShader};
    for (std::uint32_t* p : vertex) {
        if (*p != kNoDofShader && pRenderer != nullptr) (void)pRenderer->DeleteVertexShader(*p);
        *p = kNoDofShader;
    }
    for (std::uint32_t* p : pixel) {
        if (*p != kNoDofShader && pRenderer != nullptr) (void)pRenderer->DeletePixelShader(*p);
        *p = kNoDofShader;
    }
}

namespace DofSupport {

// Takes the smaller of target and back buffer on each axis: a 1024 by 1024 target with an 800 by
// 600 back buffer gives 800 by 600. Setting a render target resets the viewport to the full
// target, so call this after SetTarget.
void SetTargetViewport(CRenderer& renderer) {
    const DofResources& d = g_DofResources;
    D3DVIEWPORT8 viewport{};
    viewport.Width = std::min<DWORD>(d.nWidth, renderer.m_d3dsdBackBuffer.Width);
    viewport.Height = std::min<DWORD>(d.nHeight, renderer.m_d3dsdBackBuffer.Height);
    viewport.MinZ = 0.0f;
    viewport.MaxZ = 1.0f;
    (void)renderer.SetViewport(&viewport);
}

// Prefers the kept surface and asks the texture for its level 0 only when it is not one of these
// targets. That local surface must live until SetRenderTarget has returned. On false the previous
// target is still in place, so the caller must not draw.
bool SetTarget(CRenderer& renderer, CTexture* pTarget, CSurface* pDepth) {
    CSurface other;
    CSurface* pSurface = g_DofResources.KeptSurfaceOf(pTarget);
    if (pSurface == nullptr && pTarget != nullptr && SUCCEEDED(pTarget->GetSurfaceLevel(0, &other)))
        pSurface = &other;
    if (pSurface != nullptr && SUCCEEDED(renderer.SetRenderTarget(pSurface, pDepth))) return true;
    // Shown once: a target that stays unusable would otherwise stop every frame with a box.
    if (g_DofResources.nTargetFailures++ == 0) {
        std::fprintf(stderr, "depth of field: SetRenderTarget failed; later failures are counted silently\n");
        (void)MessageBoxA(renderer.m_hWnd, "SetRenderTarget Failed!!", "Error", MB_OK | MB_ICONWARNING);
    }
    return false;
}

// Clip space is 2 units wide, so 1 / nWidth is half a pixel, for example 1/512 on a target 512
// wide. Moving the quad left and up by that much puts texel centres on pixel centres, as Direct3D
// 8 needs for an unblurred copy. The caller binds the shaders first.
void DrawClipQuad(CRenderer& renderer, std::uint32_t nWidth, std::uint32_t nHeight, float fU, float fV) {
    const float dx = nWidth > 0 ? 1.0f / static_cast<float>(nWidth) : 0.0f;
    const float dy = nHeight > 0 ? 1.0f / static_cast<float>(nHeight) : 0.0f;
    const DofClipVertex quad[4] = {
        {-1.0f - dx, 1.0f + dy, 1.0f, 0.0f, 0.0f},
        {1.0f - dx, 1.0f + dy, 1.0f, fU, 0.0f},
        {-1.0f - dx, -1.0f + dy, 1.0f, 0.0f, fV},
        {1.0f - dx, -1.0f + dy, 1.0f, fU, fV},
    };
    (void)renderer.DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(DofClipVertex));
}

// Works in pixels from the top left corner, with the same half-pixel shift. Setting the vertex
// format replaces any vertex shader the caller had bound; the pixel shader is left as it is.
void DrawScreenQuad(CRenderer& renderer, float fRight, float fBottom, DWORD dwColour) {
    const DofScreenVertex quad[4] = {
        {-0.5f, -0.5f, 1.0f, 1.0f, dwColour, 0.0f, 0.0f},
        {fRight - 0.5f, -0.5f, 1.0f, 1.0f, dwColour, 1.0f, 0.0f},
        {-0.5f, fBottom - 0.5f, 1.0f, 1.0f, dwColour, 0.0f, 1.0f},
        {fRight - 0.5f, fBottom - 0.5f, 1.0f, 1.0f, dwColour, 1.0f, 1.0f},
    };
    (void)renderer.SetVertexShader(kDofScreenVertexFvf);
    (void)renderer.DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(DofScreenVertex));
}

}  // namespace DofSupport

}  // namespace PostProcess
