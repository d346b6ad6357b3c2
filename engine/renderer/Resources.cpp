/*
 * Loads textures from disk into the owning wrappers and passes locks and queries on to the
 * interfaces they hold. A load receives a new interface with one reference and hands it to Attach,
 * which releases the previous one; the destructors release the last. Methods that use the held
 * interface return E_FAIL while the wrapper is empty, so a failed load shows up there as an error
 * code and not as a null access.
 */
#include "engine/renderer/Resources.h"

#include <kv/base/HResult.h>
#include <kv/d3dx8/D3DX8.h>

#include "engine/file/DataAccess.h"
#include "engine/renderer/Renderer.h"

#include <string>

namespace {

// Only -1 is translated. Other negative values wrap, so -2 becomes 4294967294.
UINT DefaultFor(int n) {
    return n == -1 ? D3DX_DEFAULT : static_cast<UINT>(n);
}

}  // namespace

CBaseTexture::~CBaseTexture() {
    // The type is spelled out because a template parameter cannot be deduced from nullptr.
    ReplaceHeld<IDirect3DBaseTexture8>(m_pTexture, nullptr);
}

// The cast is unchecked and m_nKind is not consulted, so Attach on a CTexture must not be given a
// cube texture.
IDirect3DTexture8* CTexture::GetD3DTexture() const {
    // A plain texture wrapper is only ever filled with an IDirect3DTexture8.
    return static_cast<IDirect3DTexture8*>(m_pTexture);
}

HRESULT CTexture::CreateFromFile(CRenderer* pRenderer, const char* szName) {
    if (!pRenderer || !szName) return E_FAIL;
    // Opening first extracts a packed file (beside the caller, or in the user cache for a folder
    // that cannot be written), and the loader reads it by the path the open file gives.
    CDataFile* pFile = OpenDataFile(szName);
    // If the open fails, the path stays empty and the loader below tries szName itself.
    const std::string path = pFile != nullptr ? pFile->readablePath() : std::string();
    IDirect3DTexture8* pTexture = nullptr;
    const HRESULT hr = D3DXCreateTextureFromFileA(pRenderer->m_pd3dDevice.get(),
                                                  path.empty() ? szName : path.c_str(), &pTexture);
    // Closing has to wait until the load is done, since an extracted file is there only for the
    // load.
    CloseDataFile(pFile);
    // On failure the wrapper keeps the texture it had.
    if (SUCCEEDED(hr)) Attach(pTexture);
    return hr;
}

HRESULT CTexture::CreateFromFileEx(CRenderer* pRenderer, const char* szName, int nWidth, int nHeight,
                                   DWORD dwUsage, int nMipLevels, D3DFORMAT format, D3DPOOL pool, int nFilter,
                                   int nMipFilter) {
    if (!pRenderer || !szName) return E_FAIL;
    IDirect3DTexture8* pTexture = nullptr;
    // The name goes straight to the loader without OpenDataFile. The 0 switches colour keying off,
    // and the two nulls ask for neither image information nor a palette.
    const HRESULT hr = D3DXCreateTextureFromFileExA(
        pRenderer->m_pd3dDevice.get(), szName, DefaultFor(nWidth), DefaultFor(nHeight),
        DefaultFor(nMipLevels), dwUsage, format, pool, static_cast<DWORD>(DefaultFor(nFilter)),
        static_cast<DWORD>(DefaultFor(nMipFilter)), 0, nullptr, nullptr, &pTexture);
    if (SUCCEEDED(hr)) Attach(pTexture);
    return hr;
}

HRESULT CTexture::GetSurfaceLevel(UINT nLevel, CSurface* pSurface) {
    if (!pSurface || !m_pTexture) return E_FAIL;
    IDirect3DSurface8* pLevel = nullptr;
    const HRESULT hr = GetD3DTexture()->GetSurfaceLevel(nLevel, &pLevel);
    // The level comes with its own reference, which pSurface takes over. On failure pSurface keeps
    // its earlier surface.
    if (SUCCEEDED(hr)) pSurface->Attach(pLevel);
    return hr;
}

HRESULT CTexture::LockRect(UINT nLevel, D3DLOCKED_RECT* pLocked, const RECT* pRect, DWORD dwFlags) {
    if (!m_pTexture) return E_FAIL;
    return GetD3DTexture()->LockRect(nLevel, pLocked, pRect, dwFlags);
}

HRESULT CTexture::UnlockRect(UINT nLevel) {
    if (!m_pTexture) return E_FAIL;
    return GetD3DTexture()->UnlockRect(nLevel);
}

HRESULT CTexture::GetLevelDesc(UINT nLevel, D3DSURFACE_DESC* pDesc) {
    if (!m_pTexture) return E_FAIL;
    return GetD3DTexture()->GetLevelDesc(nLevel, pDesc);
}

IDirect3DCubeTexture8* CCubeTexture::GetD3DCubeTexture() const {
    // A cube wrapper is only ever filled with an IDirect3DCubeTexture8.
    return static_cast<IDirect3DCubeTexture8*>(m_pTexture);
}

HRESULT CCubeTexture::CreateFromFile(CRenderer* pRenderer, const char* szName) {
    if (!pRenderer || !szName) return E_FAIL;
    IDirect3DCubeTexture8* pTexture = nullptr;
    const HRESULT hr = D3DXCreateCubeTextureFromFileA(pRenderer->m_pd3dDevice.get(), szName, &pTexture);
    if (SUCCEEDED(hr)) Attach(pTexture);
    return hr;
}

HRESULT CCubeTexture::GetLevelDesc(UINT nLevel, D3DSURFACE_DESC* pDesc) {
    if (!m_pTexture) return E_FAIL;
    // No face is asked for, because the six faces of a cube share one description per level.
    return GetD3DCubeTexture()->GetLevelDesc(nLevel, pDesc);
}

CSurface::~CSurface() {
    ReplaceHeld<IDirect3DSurface8>(m_pSurface, nullptr);
}

CVertexBuffer::~CVertexBuffer() {
    ReplaceHeld<IDirect3DVertexBuffer8>(m_pBuffer, nullptr);
}

HRESULT CVertexBuffer::Lock(UINT nOffset, UINT nSize, BYTE** ppData, DWORD dwFlags) {
    // Offset 0 with size 0 locks the whole buffer. Each successful lock needs its Unlock before
    // the buffer is drawn from.
    if (!m_pBuffer) return E_FAIL;
    return m_pBuffer->Lock(nOffset, nSize, ppData, dwFlags);
}

HRESULT CVertexBuffer::Unlock() {
    return m_pBuffer ? m_pBuffer->Unlock() : E_FAIL;
}

CIndexBuffer::~CIndexBuffer() {
    ReplaceHeld<IDirect3DIndexBuffer8>(m_pBuffer, nullptr);
}

HRESULT CIndexBuffer::Lock(UINT nOffset, UINT nSize, BYTE** ppData, DWORD dwFlags) {
    if (!m_pBuffer) return E_FAIL;
    return m_pBuffer->Lock(nOffset, nSize, ppData, dwFlags);
}

HRESULT CIndexBuffer::Unlock() {
    return m_pBuffer ? m_pBuffer->Unlock() : E_FAIL;
}
