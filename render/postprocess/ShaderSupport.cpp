/*
 * Does the device work beneath the post-processing effects. A shader pass runs Begin, constants,
 * Draw and End, while a fixed-function copy runs BeginComposite, a screen quad and EndComposite;
 * both end with depth test and fog switched on, whatever they were before. Output textures reach
 * the device through SetTextureTarget, which finds their kept surface and passes a refusal to
 * ReportFailure. The failure counters are shared with FailureCount and ResetFailureReports, so a
 * failure that repeats is shown once until the counters are reset.
 */
#include "render/postprocess/ShaderSupport.h"

#include <kv/win32/MessageBox.h>

#include <cstdio>
#include <iterator>

#include "engine/renderer/Renderer.h"
#include "engine/renderer/Resources.h"
#include "game/leveldata/FrameFlags.h"
#include "game/services/GameRenderer.h"
#include "render/passes/RenderPasses.h"
#include "models/renderstate/SharedRenderStates.h"
#include "render/postprocess/PostProcessShaders.h"
#include "render/postprocess/PostProcessTargets.h"

namespace {

struct CFailureText {
    const char* szText;
};
// Indexed by the value of PostProcess::Failure, so the order is tied to that enum. A value past
// the end is neither shown nor counted.
const CFailureText kFailureTexts[] = {
    {"GetRenderTarget Failed!!"},
    {"GetDepthStencilSurface Failed!!"},
    {"SetRenderTarget Failed!!"},
};
// How often each failure happened this run; the box shows for the first only. Main thread.
int s_nFailureCounts[std::size(kFailureTexts)] = {};

// One vertex of the pre-transformed screen quad (XYZRHW | DIFFUSE | TEX1).
struct CScreenQuadVertex {
    // The members must stay in the order the vertex format prescribes: position, colour, texture
    // coordinates.
    float x, y, z, rhw;
    DWORD dwColour;
    float u, v;
};
constexpr DWORD kScreenQuadFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
// 0x004 for XYZRHW, 0x040 for DIFFUSE and 0x100 for TEX1 make 0x144; four floats, one DWORD and
// two floats make 28 bytes, the stride given to the draw.
static_assert(kScreenQuadFvf == 0x144u && sizeof(CScreenQuadVertex) == 28);

// The mask removes the upper half of the token, which names the kind of shader. What is left
// orders like a number: 0x0103 (1.3) fails against 0x0104, 0x0200 (2.0) passes.
bool HasVersion(DWORD dwToken, DWORD dwWanted) {
    return (dwToken & 0xFFFFu) >= dwWanted;
}

}  // namespace

namespace post_shader {

bool DeviceHasShaders() {
    return HasVersion(GetVertexShaderVersion(), 0x0101u) && HasVersion(GetPixelShaderVersion(), 0x0104u);
}

// Callers dereference GetGameRenderer without a test of their own once this is true.
bool IsChainOn() {
    return g_bPostProcessAvailable != 0 && GetGameRenderer() != nullptr;
}

void ReportFailure(PostProcess::Failure failure) {
    const auto n = static_cast<std::size_t>(failure);
    if (n >= std::size(kFailureTexts)) return;
    // The count rises before the box opens, so a failure reported while the box is up finds 1 and
    // returns.
    if (s_nFailureCounts[n]++ != 0) return;
    // A target that stays unusable fails every frame: one box and one line for the run, the rest
    // are counted.
    std::fprintf(stderr, "post-processing: %s (later failures are counted, not shown)\n", kFailureTexts[n].szText);
    (void)MessageBoxA(nullptr, kFailureTexts[n].szText, "Error", MB_ICONWARNING);
}

bool SetTextureTarget(CRenderer& r, CTexture* pTexture, CSurface* pDepth) {
    // Null for a null texture, the focus lookup, or a target already released; all of these are
    // reported like a refusal by the device.
    CSurface* pSurface = PostProcess::TargetSurface(pTexture);
    if (pSurface == nullptr || FAILED(r.SetRenderTarget(pSurface, pDepth))) {
        ReportFailure(PostProcess::Failure::SetRenderTarget);
        return false;
    }
    return true;
}

// Clip space is 2 units wide, so half a pixel is 1/width: for 64 texels the quad runs from
// -1.015625 to 0.984375. A width or height of 0 gives no shift instead of a division by zero. The
// corners go left to right, top before bottom, as the strip needs.
void MakeClipQuad(std::uint32_t nWidth, std::uint32_t nHeight, CClipVertex (&quad)[4], float fU, float fV) {
    const float dx = nWidth != 0 ? 1.0f / static_cast<float>(nWidth) : 0.0f;
    const float dy = nHeight != 0 ? 1.0f / static_cast<float>(nHeight) : 0.0f;
    const float fLeft = -1.0f - dx, fRight = 1.0f - dx, fTop = 1.0f + dy, fBottom = -1.0f + dy;
    quad[0] = {fLeft, fTop, 1.0f, 0.0f, 0.0f};
    quad[1] = {fRight, fTop, 1.0f, fU, 0.0f};
    quad[2] = {fLeft, fBottom, 1.0f, 0.0f, fV};
    quad[3] = {fRight, fBottom, 1.0f, fU, fV};
}

void DrawClipQuad(CRenderer& r, std::uint32_t nWidth, std::uint32_t nHeight, float fU, float fV) {
    CClipVertex quad[4];
    MakeClipQuad(nWidth, nHeight, quad, fU, fV);
    (void)r.DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(CClipVertex));
}

// For a width of 1024 the quad spans -0.5 to 1023.5: pixel centres lie on whole coordinates here,
// so the shift puts texel centres on them. The format replaces any vertex shader a pass left set,
// but a pixel shader must already be off for the texture stage to count.
void DrawScreenQuad(CRenderer& r, float fRight, float fBottom, std::uint32_t dwColour) {
    const float fX = fRight - 0.5f, fY = fBottom - 0.5f;
    const CScreenQuadVertex quad[4] = {
        {-0.5f, -0.5f, 1.0f, 1.0f, dwColour, 0.0f, 0.0f},
        {fX, -0.5f, 1.0f, 1.0f, dwColour, 1.0f, 0.0f},
        {-0.5f, fY, 1.0f, 1.0f, dwColour, 0.0f, 1.0f},
        {fX, fY, 1.0f, 1.0f, dwColour, 1.0f, 1.0f},
    };
    (void)r.SetVertexShader(kScreenQuadFvf);
    (void)r.DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(CScreenQuadVertex));
}

// Clamping makes reads beyond the edge repeat the border texel instead of fetching from the
// opposite side. UnbindSampling needs the same nStages.
void BindSampling(CRenderer& r, CTexture* pTexture, DWORD nStages) {
    for (DWORD s = 0; s < nStages; ++s) {
        (void)r.SetTexture(s, pTexture);
        (void)r.SetTextureStageState(s, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
        (void)r.SetTextureStageState(s, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    }
}

// Taking the texture off the stages allows a later pass to render into it without it still being
// bound for reading.
void UnbindSampling(CRenderer& r, DWORD nStages) {
    for (DWORD s = 0; s < nStages; ++s) {
        (void)r.SetTextureStageState(s, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
        (void)r.SetTextureStageState(s, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
        (void)r.SetTexture(s, nullptr);
    }
}

std::int16_t CShaderPass::Begin(CTexture* pOutput, std::uint32_t nWidth, std::uint32_t nHeight,
                                DWORD dwVertexShader, DWORD dwPixelShader) {
    // A shader that did not load draws nothing: the device would refuse the draw, and the
    // composites then add the target's transparent black.
    if (dwVertexShader == PostProcess::kNoShader || dwPixelShader == PostProcess::kNoShader) return 0;
    if (!SetTextureTarget(m_r, pOutput)) return -1;
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    // Set only once the target is accepted, so Draw and End do nothing after a Begin that returned
    // 0 or -1.
    m_bOpen = true;
    (void)m_r.SetRenderState(D3DRS_ZENABLE, FALSE);
    (void)m_r.SetRenderState(D3DRS_FOGENABLE, FALSE);
    (void)m_r.SetVertexShader(dwVertexShader);
    (void)m_r.SetPixelShader(dwPixelShader);
    return 1;
}

// Writes one register of four floats directly to the device, without looking at whether the pass
// is open.
void CShaderPass::VertexConstant(DWORD dwRegister, float x, float y, float z, float w) {
    const float v[4] = {x, y, z, w};
    (void)m_r.SetVertexShaderConstant(dwRegister, v, 1);
}

void CShaderPass::PixelConstant(DWORD dwRegister, float x, float y, float z, float w) {
    const float v[4] = {x, y, z, w};
    (void)m_r.SetPixelShaderConstant(dwRegister, v, 1);
}

void CShaderPass::Draw() {
    if (m_bOpen) DrawClipQuad(m_r, m_nWidth, m_nHeight);
}

// Runs at most once per successful Begin, so the destructor may follow an explicit call. The
// vertex shader and the render target stay as the pass set them.
void CShaderPass::End() {
    if (!m_bOpen) return;
    m_bOpen = false;
    (void)m_r.SetPixelShader(0);
    (void)m_r.SetRenderState(D3DRS_ZENABLE, TRUE);
    (void)m_r.SetRenderState(D3DRS_FOGENABLE, TRUE);
}

// Null also stands for a target that was not created, so one test by the caller covers both cases.
CTexture* Quarter(int nIndex) {
    if (nIndex < 0 || nIndex >= PostProcess::kQuarterTargetCount) return nullptr;
    return PostProcess::g_Targets.pQuarter[nIndex];
}

std::uint32_t QuarterWidth() {
    return PostProcess::g_Targets.size.nWidth >> 2;
}

std::uint32_t QuarterHeight() {
    return PostProcess::g_Targets.size.nHeight >> 2;
}

void BeginComposite(CRenderer& r, CTexture* pSource) {
    (void)r.SetRenderState(D3DRS_ZENABLE, FALSE);
    (void)r.SetRenderState(D3DRS_FOGENABLE, FALSE);
    (void)r.SetTexture(0, pSource);
    (void)r.SetTexture(1, nullptr);
    RenderPass::SetModulateStage(r, 0);  // the current colour of stage 0 is the quad's
}

// Blending and the texture stage's operation are left as they are.
void EndComposite(CRenderer& r) {
    (void)r.SetTexture(0, nullptr);
    (void)r.SetRenderState(D3DRS_ZENABLE, TRUE);
    (void)r.SetRenderState(D3DRS_FOGENABLE, TRUE);
}

}  // namespace post_shader

int PostProcess::FailureCount(Failure failure) {
    const auto n = static_cast<std::size_t>(failure);
    return n < std::size(kFailureTexts) ? s_nFailureCounts[n] : 0;
}

// After this the next failure of each kind opens its box again.
void PostProcess::ResetFailureReports() {
    for (int& n : s_nFailureCounts) n = 0;
}
