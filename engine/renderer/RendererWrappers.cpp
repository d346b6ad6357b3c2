// The device wrappers of CRenderer: forwarding plus the locks, the mirror swap, the draw
// statistics and the resource wrappers; and the debug text table.
#include <kv/base/HResult.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/renderer/Renderer.h"
#include "engine/renderer/Resources.h"

namespace {

// The two per-stage lock arrays are indexed only below this bound. A stage of 8 or more skips the
// lock test and goes on to the device.
constexpr DWORD kStages = 8;

// The statistics counter of a primitive type, or null for a type outside 1..6 (the device
// refuses those; nothing is counted).
int* StatCounter(int (&row)[6], D3DPRIMITIVETYPE type) {
    // The cast to unsigned turns a negative value into a huge one, so the range test below refuses
    // it as well. Types start at 1 and the row at 0: a triangle list, value 4, is counted in
    // row[3].
    const auto n = static_cast<DWORD>(type);
    return n >= 1 && n <= 6 ? &row[n - 1] : nullptr;
}

// Adds up primitives, not calls: draws of 100 and 50 triangles leave 150 in the triangle list
// counter. The draw wrappers call this before they look at the device, so a draw that then fails
// is counted too.
void Count(int (&row)[6], D3DPRIMITIVETYPE type, UINT nPrimitives) {
    if (int* p = StatCounter(row, type)) *p += static_cast<int>(nPrimitives);
}

const D3DMATRIX* AsD3D(const CMatrix4* pMatrix) {
    // The cast below reuses the caller's memory without a copy, so the build has to stop if
    // CMatrix4 ever gains a member or a virtual method. A null matrix stays null and reaches the
    // device as null.
    static_assert(sizeof(CMatrix4) == sizeof(D3DMATRIX), "a matrix is sixteen floats, row-major");
    return reinterpret_cast<const D3DMATRIX*>(pMatrix);
}

}  // namespace

HRESULT CRenderer::BeginScene() {
    // Without a device the call ends in E_FAIL instead of going through a null pointer; the other
    // device wrappers keep the same guard.
    if (!m_pd3dDevice) return E_FAIL;
    return m_pd3dDevice->BeginScene();
}

HRESULT CRenderer::EndScene() {
    if (!m_pd3dDevice) return E_FAIL;
    return m_pd3dDevice->EndScene();
}

HRESULT CRenderer::Clear(DWORD dwCount, const D3DRECT* pRects, DWORD dwFlags, D3DCOLOR color, float fZ,
                         DWORD dwStencil) {
    if (!m_pd3dDevice) return E_FAIL;
    return m_pd3dDevice->Clear(dwCount, pRects, dwFlags, color, fZ, dwStencil);
}

HRESULT CRenderer::CreateIndexBuffer(UINT nLength, DWORD dwUsage, D3DFORMAT format, D3DPOOL pool,
                                     CIndexBuffer* pBuffer) {
    if (!pBuffer) return E_FAIL;
    IDirect3DIndexBuffer8* p = nullptr;
    if (!m_pd3dDevice) return E_FAIL;
    const HRESULT hr = m_pd3dDevice->CreateIndexBuffer(nLength, dwUsage, format, pool, &p);
    // The device hands back the new buffer with one reference, which the wrapper takes over, so
    // nothing is released here. A failed creation attaches null and so drops the buffer the
    // wrapper held before, while the two early returns above leave it untouched. On success the
    // old buffer goes only after the new one exists.
    pBuffer->Attach(SUCCEEDED(hr) ? p : nullptr);
    return hr;
}

HRESULT CRenderer::CreateTexture(UINT nWidth, UINT nHeight, UINT nLevels, DWORD dwUsage, D3DFORMAT format,
                                 D3DPOOL pool, CTexture* pTexture) {
    if (!pTexture) return E_FAIL;
    IDirect3DTexture8* p = nullptr;
    if (!m_pd3dDevice) return E_FAIL;
    const HRESULT hr = m_pd3dDevice->CreateTexture(nWidth, nHeight, nLevels, dwUsage, format, pool, &p);
    // As with the buffers, failure empties the wrapper. CTexture::CreateFromFile differs: it keeps
    // the earlier texture when the load fails.
    pTexture->Attach(SUCCEEDED(hr) ? p : nullptr);
    return hr;
}

HRESULT CRenderer::CreateVertexBuffer(UINT nLength, DWORD dwUsage, DWORD dwFVF, D3DPOOL pool,
                                      CVertexBuffer* pBuffer) {
    if (!pBuffer) return E_FAIL;
    IDirect3DVertexBuffer8* p = nullptr;
    if (!m_pd3dDevice) return E_FAIL;
    const HRESULT hr = m_pd3dDevice->CreateVertexBuffer(nLength, dwUsage, dwFVF, pool, &p);
    pBuffer->Attach(SUCCEEDED(hr) ? p : nullptr);
    return hr;
}

HRESULT CRenderer::DrawPrimitive(D3DPRIMITIVETYPE type, UINT nStartVertex, UINT nPrimitives) {
    Count(m_nDrawStats[DRAWSTATS_PRIMITIVE], type, nPrimitives);
    if (!m_pd3dDevice) return E_FAIL;
    return m_pd3dDevice->DrawPrimitive(type, nStartVertex, nPrimitives);
}

HRESULT CRenderer::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT nMinIndex, UINT nVertices,
                                        UINT nStartIndex, UINT nPrimitives) {
    Count(m_nDrawStats[DRAWSTATS_INDEXED], type, nPrimitives);
    if (!m_pd3dDevice) return E_FAIL;
    return m_pd3dDevice->DrawIndexedPrimitive(type, nMinIndex, nVertices, nStartIndex, nPrimitives);
}

// Draws from the caller's own memory instead of a bound buffer. Direct3D 8 clears the source of
// stream 0 in such a call, so SetStreamSource has to be called again before the next draw from a
// buffer.
HRESULT CRenderer::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT nPrimitives, const void* pVertices,
                                   UINT nStride) {
    Count(m_nDrawStats[DRAWSTATS_PRIMITIVE_UP], type, nPrimitives);
    if (!m_pd3dDevice) return E_FAIL;
    return m_pd3dDevice->DrawPrimitiveUP(type, nPrimitives, pVertices, nStride);
}

// Besides stream 0, the device also drops the bound index buffer here, so SetIndices must be
// repeated before DrawIndexedPrimitive.
HRESULT CRenderer::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT nMinIndex, UINT nVertices,
                                          UINT nPrimitives, const void* pIndices, D3DFORMAT indexFormat,
                                          const void* pVertices, UINT nStride) {
    Count(m_nDrawStats[DRAWSTATS_INDEXED_UP], type, nPrimitives);
    if (!m_pd3dDevice) return E_FAIL;
    return m_pd3dDevice->DrawIndexedPrimitiveUP(type, nMinIndex, nVertices, nPrimitives, pIndices,
                                                indexFormat, pVertices, nStride);
}

HRESULT CRenderer::GetRenderTarget(CSurface* pSurface) {
    if (!pSurface) return E_FAIL;
    IDirect3DSurface8* p = nullptr;
    if (!m_pd3dDevice) return E_FAIL;
    // The device adds a reference for the caller, and the wrapper takes it over. The target
    // therefore stays referenced until pSurface is refilled or destroyed.
    const HRESULT hr = m_pd3dDevice->GetRenderTarget(&p);
    pSurface->Attach(SUCCEEDED(hr) ? p : nullptr);
    return hr;
}

HRESULT CRenderer::CreateDepthStencilSurface(UINT nWidth, UINT nHeight, D3DFORMAT format,
                                             D3DMULTISAMPLE_TYPE multiSample, CSurface* pSurface) {
    if (!pSurface || !m_pd3dDevice) return E_FAIL;
    IDirect3DSurface8* p = nullptr;
    const HRESULT hr = m_pd3dDevice->CreateDepthStencilSurface(nWidth, nHeight, format, multiSample, &p);
    pSurface->Attach(SUCCEEDED(hr) ? p : nullptr);
    return hr;
}

HRESULT CRenderer::GetDepthStencilSurface(CSurface* pSurface) {
    if (!pSurface || !m_pd3dDevice) return E_FAIL;
    IDirect3DSurface8* p = nullptr;
    // With no depth buffer bound the device reports failure, and the wrapper ends up empty rather
    // than keeping an earlier surface.
    const HRESULT hr = m_pd3dDevice->GetDepthStencilSurface(&p);
    pSurface->Attach(SUCCEEDED(hr) ? p : nullptr);
    return hr;
}

HRESULT CRenderer::SetRenderTarget(CSurface* pTarget, CSurface* pDepth) {
    if (!m_pd3dDevice) return E_FAIL;
    // A null wrapper and an empty one look the same to the device. In Direct3D 8 a null target
    // keeps the current one, but a null depth surface leaves none bound, so passing a depth
    // wrapper whose creation failed turns depth buffering off.
    return m_pd3dDevice->SetRenderTarget(pTarget ? pTarget->m_pSurface : nullptr,
                                         pDepth ? pDepth->m_pSurface : nullptr);
}

HRESULT CRenderer::LightEnable(int nIndex, BOOL bEnable) {
    // The device takes an unsigned index, so -1 would arrive there as 4294967295. It has to be
    // refused before the cast; SetLight and SetClipPlane do the same.
    if (nIndex < 0) return E_FAIL;
    if (!m_pd3dDevice) return E_FAIL;
    return m_pd3dDevice->LightEnable(static_cast<DWORD>(nIndex), bEnable);
}

HRESULT CRenderer::SetLight(int nIndex, const D3DLIGHT8* pLight) {
    if (nIndex < 0) return E_FAIL;
    if (!m_pd3dDevice) return E_FAIL;
    return m_pd3dDevice->SetLight(static_cast<DWORD>(nIndex), pLight);
}

HRESULT CRenderer::SetClipPlane(int nIndex, const float* pPlane) {
    if (nIndex < 0) return E_FAIL;
    if (!m_pd3dDevice) return E_FAIL;
    return m_pd3dDevice->SetClipPlane(static_cast<DWORD>(nIndex), pPlane);
}

HRESULT CRenderer::SetMaterial(const D3DMATERIAL8* pMaterial) {
    if (!m_pd3dDevice) return E_FAIL;
    return m_pd3dDevice->SetMaterial(pMaterial);
}

HRESULT CRenderer::SetTransform(D3DTRANSFORMSTATETYPE state, const CMatrix4* pMatrix) {
    if (!m_pd3dDevice) return E_FAIL;
    return m_pd3dDevice->SetTransform(state, AsD3D(pMatrix));
}

HRESULT CRenderer::MultiplyTransform(D3DTRANSFORMSTATETYPE state, const CMatrix4* pMatrix) {
    if (!m_pd3dDevice) return E_FAIL;
    return m_pd3dDevice->MultiplyTransform(state, AsD3D(pMatrix));
}

HRESULT CRenderer::SetViewport(const D3DVIEWPORT8* pViewport) {
    if (!m_pd3dDevice) return E_FAIL;
    return m_pd3dDevice->SetViewport(pViewport);
}

// The base vertex is set here because the Direct3D 8 indexed draw has no argument for it: with a
// base of 100, index 5 reads vertex 105.
HRESULT CRenderer::SetIndices(CIndexBuffer* pBuffer, UINT nBaseVertex) {
    // Unlike SetTexture, a null wrapper is an error here. To unbind the indices, pass an empty
    // wrapper, whose null buffer goes through to the device. SetStreamSource follows the same
    // rule.
    if (!pBuffer) return E_FAIL;
    if (!m_pd3dDevice) return E_FAIL;
    return m_pd3dDevice->SetIndices(pBuffer->m_pBuffer, nBaseVertex);
}

HRESULT CRenderer::SetStreamSource(UINT nStream, CVertexBuffer* pBuffer, UINT nStride) {
    if (!pBuffer) return E_FAIL;
    if (!m_pd3dDevice) return E_FAIL;
    return m_pd3dDevice->SetStreamSource(nStream, pBuffer->m_pBuffer, nStride);
}

// In Direct3D 8 the handle is either a shader from CreateVertexShader or a vertex format code for
// the fixed pipeline.
HRESULT CRenderer::SetVertexShader(DWORD dwHandle) {
    if (!m_pd3dDevice) return E_FAIL;
    return m_pd3dDevice->SetVertexShader(dwHandle);
}

HRESULT CRenderer::SetPixelShader(DWORD dwHandle) {
    if (!m_pd3dDevice) return E_FAIL;
    return m_pd3dDevice->SetPixelShader(dwHandle);
}

// A shader is a bare handle with no owning wrapper, so the caller has to pair this with
// DeletePixelShader, and CreateVertexShader with DeleteVertexShader.
HRESULT CRenderer::CreatePixelShader(const DWORD* pFunction, DWORD* pHandle) {
    if (!m_pd3dDevice) return E_FAIL;
    return m_pd3dDevice->CreatePixelShader(pFunction, pHandle);
}
HRESULT CRenderer::CreateVertexShader(const DWORD* pDeclaration, const DWORD* pFunction, DWORD* pHandle,
                                      DWORD dwUsage) {
    if (!m_pd3dDevice) return E_FAIL;
    return m_pd3dDevice->CreateVertexShader(pDeclaration, pFunction, pHandle, dwUsage);
}
HRESULT CRenderer::DeletePixelShader(DWORD dwHandle) {
    if (!m_pd3dDevice) return E_FAIL;
    return m_pd3dDevice->DeletePixelShader(dwHandle);
}
HRESULT CRenderer::DeleteVertexShader(DWORD dwHandle) {
    if (!m_pd3dDevice) return E_FAIL;
    return m_pd3dDevice->DeleteVertexShader(dwHandle);
}
// dwCount is in registers of four floats, not bytes: a 4 x 4 matrix takes 4 registers, and pData
// must then hold 64 bytes.
HRESULT CRenderer::SetVertexShaderConstant(DWORD dwRegister, const void* pData, DWORD dwCount) {
    if (!m_pd3dDevice) return E_FAIL;
    return m_pd3dDevice->SetVertexShaderConstant(dwRegister, pData, dwCount);
}
HRESULT CRenderer::SetPixelShaderConstant(DWORD dwRegister, const void* pData, DWORD dwCount) {
    if (!m_pd3dDevice) return E_FAIL;
    return m_pd3dDevice->SetPixelShaderConstant(dwRegister, pData, dwCount);
}

HRESULT CRenderer::SetRenderState(D3DRENDERSTATETYPE state, DWORD dwValue) {
    // While locked, a change to any state is dropped, not kept for later, and still reports
    // success, so the caller cannot tell. The test stands before the device check, so this holds
    // without a device too.
    if (m_nRenderStateLock != 0) return 0;
    // A mirrored view reverses the winding of triangles, so the culled side is swapped:
    // D3DCULL_CCW reaches the device as D3DCULL_CW, and D3DCULL_NONE passes unchanged. The swap
    // happens only as the state is set, so after m_bMirror changes the cull mode has to be set
    // again.
    if (state == D3DRS_CULLMODE && m_bMirror) {
        if (dwValue == D3DCULL_CW)
            dwValue = D3DCULL_CCW;
        else if (dwValue == D3DCULL_CCW)
            dwValue = D3DCULL_CW;
    }
    if (!m_pd3dDevice) return E_FAIL;
    return m_pd3dDevice->SetRenderState(state, dwValue);
}

HRESULT CRenderer::SetTexture(DWORD dwStage, CBaseTexture* pTexture) {
    // The bound is tested first so that the lock array is never read past its end. A locked stage
    // swallows the call and reports success.
    if (dwStage < kStages && m_nTextureLock[dwStage] != 0) return 0;
    if (!m_pd3dDevice) return E_FAIL;
    // A null or empty wrapper unbinds the stage.
    return m_pd3dDevice->SetTexture(dwStage, pTexture ? pTexture->m_pTexture : nullptr);
}

HRESULT CRenderer::SetTextureStageState(DWORD dwStage, D3DTEXTURESTAGESTATETYPE type, DWORD dwValue) {
    // This lock is separate from the texture lock: a stage may refuse new textures and still take
    // new states.
    if (dwStage < kStages && m_nStageStateLock[dwStage] != 0) return 0;
    if (!m_pd3dDevice) return E_FAIL;
    return m_pd3dDevice->SetTextureStageState(dwStage, type, dwValue);
}

int CRenderer::ClearDebugText() {
    // Zeroing makes each line an empty string. The size covers the whole table only while it stays
    // an array member; for a pointer it would be the pointer's size.
    std::memset(m_strDebugText, 0, sizeof m_strDebugText);
    return 0;
}

void CRenderer::ClearDrawStats() {
    // The draw wrappers only ever add, so the totals run on from one call of this method to the
    // next.
    std::memset(m_nDrawStats, 0, sizeof m_nDrawStats);
}

void SetDebugText(CRenderer* pRenderer, int nLine, const char* szFormat, ...) {
    // A line outside 0..99 is ignored without a report.
    if (!pRenderer || !szFormat || nLine < 0 || nLine >= 100) return;
    char szText[256];
    va_list args;
    va_start(args, szFormat);
    const int n = std::vsnprintf(szText, sizeof szText, szFormat, args);  // cuts at 255 characters
    va_end(args);
    // A negative result is a formatting error, after which the buffer's content cannot be relied
    // on, so the line becomes empty.
    if (n < 0) szText[0] = '\0';
    // Formatting into a local buffer first lets an argument point at the very line being replaced.
    // All 256 bytes are copied, so a row must be at least that long.
    std::memcpy(pRenderer->m_strDebugText[nLine], szText, sizeof szText);
}
