#pragma once
// Owning wrappers of the device's resources: each holds exactly one reference to its interface
// and releases it when destroyed; a wrapper whose creation failed holds null. The device wrapper
// of CRenderer takes these instead of raw interfaces. Created and filled on any thread; bound
// and drawn on the main thread.
#include <kv/d3d8/D3D8.h>

class CRenderer;
class CSurface;

// Releases the held reference and keeps pNew instead.
template <class T>
void ReplaceHeld(T*& pHeld, T* pNew) {
    if (pHeld) pHeld->Release();
    pHeld = pNew;
}

// Kinds of CBaseTexture.
constexpr int TEXTUREKIND_PLAIN = 0;
constexpr int TEXTUREKIND_CUBE = 1;

class CBaseTexture {
public:
    explicit CBaseTexture(int nKind) : m_nKind(nKind) {}
    CBaseTexture(const CBaseTexture&) = delete;
    CBaseTexture& operator=(const CBaseTexture&) = delete;
    virtual ~CBaseTexture();

    // Takes over one reference (the previous one, if any, is released).
    void Attach(IDirect3DBaseTexture8* pTexture) { ReplaceHeld(m_pTexture, pTexture); }

    IDirect3DBaseTexture8* m_pTexture = nullptr;
    int m_nKind;
};

class CTexture : public CBaseTexture {
public:
    CTexture() : CBaseTexture(TEXTUREKIND_PLAIN) {}

    // The held texture (always an IDirect3DTexture8 for this kind), or null.
    [[nodiscard]] IDirect3DTexture8* GetD3DTexture() const;

    // Loads szName relative to the calling thread's folder; a name held only in a mounted pack is
    // extracted for the load and removed again. The loader's HRESULT.
    [[nodiscard]] HRESULT CreateFromFile(CRenderer* pRenderer, const char* szName);
    // Loads the disk file szName (packs are not searched). -1 for nWidth, nHeight, nMipLevels,
    // nFilter or nMipFilter means D3DX_DEFAULT. Note: usage comes before the mip levels.
    [[nodiscard]] HRESULT CreateFromFileEx(CRenderer* pRenderer, const char* szName, int nWidth, int nHeight,
                                           DWORD dwUsage, int nMipLevels, D3DFORMAT format, D3DPOOL pool,
                                           int nFilter, int nMipFilter);
    // Fills pSurface with the level (E_FAIL for a null wrapper or an empty texture).
    [[nodiscard]] HRESULT GetSurfaceLevel(UINT nLevel, CSurface* pSurface);
    [[nodiscard]] HRESULT LockRect(UINT nLevel, D3DLOCKED_RECT* pLocked, const RECT* pRect, DWORD dwFlags);
    HRESULT UnlockRect(UINT nLevel);
    [[nodiscard]] HRESULT GetLevelDesc(UINT nLevel, D3DSURFACE_DESC* pDesc);
};

class CCubeTexture : public CBaseTexture {
public:
    CCubeTexture() : CBaseTexture(TEXTUREKIND_CUBE) {}

    // The held texture (always an IDirect3DCubeTexture8 for this kind), or null.
    [[nodiscard]] IDirect3DCubeTexture8* GetD3DCubeTexture() const;

    // Loads the disk file szName (a DDS cube map) relative to the calling thread's folder; packs
    // are not searched. The loader's HRESULT; the wrapper stays empty on failure.
    [[nodiscard]] HRESULT CreateFromFile(CRenderer* pRenderer, const char* szName);
    // The description of a level of the faces (E_FAIL for an empty wrapper).
    [[nodiscard]] HRESULT GetLevelDesc(UINT nLevel, D3DSURFACE_DESC* pDesc);
};

class CSurface {
public:
    CSurface() = default;
    CSurface(const CSurface&) = delete;
    CSurface& operator=(const CSurface&) = delete;
    virtual ~CSurface();
    void Attach(IDirect3DSurface8* pSurface) { ReplaceHeld(m_pSurface, pSurface); }

    IDirect3DSurface8* m_pSurface = nullptr;
};

class CVertexBuffer {
public:
    CVertexBuffer() = default;
    CVertexBuffer(const CVertexBuffer&) = delete;
    CVertexBuffer& operator=(const CVertexBuffer&) = delete;
    virtual ~CVertexBuffer();
    void Attach(IDirect3DVertexBuffer8* pBuffer) { ReplaceHeld(m_pBuffer, pBuffer); }

    // E_FAIL on an empty wrapper; else the device's result.
    [[nodiscard]] HRESULT Lock(UINT nOffset, UINT nSize, BYTE** ppData, DWORD dwFlags);
    HRESULT Unlock();

    IDirect3DVertexBuffer8* m_pBuffer = nullptr;
};

class CIndexBuffer {
public:
    CIndexBuffer() = default;
    CIndexBuffer(const CIndexBuffer&) = delete;
    CIndexBuffer& operator=(const CIndexBuffer&) = delete;
    virtual ~CIndexBuffer();
    void Attach(IDirect3DIndexBuffer8* pBuffer) { ReplaceHeld(m_pBuffer, pBuffer); }

    // E_FAIL on an empty wrapper; else the device's result.
    [[nodiscard]] HRESULT Lock(UINT nOffset, UINT nSize, BYTE** ppData, DWORD dwFlags);
    HRESULT Unlock();

    IDirect3DIndexBuffer8* m_pBuffer = nullptr;
};
