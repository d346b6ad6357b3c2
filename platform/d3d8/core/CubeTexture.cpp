#include "core/CubeTexture.h"

#include <kv/d3d8/Formats.h>

#include <algorithm>

namespace platform::d3d {

CCubeTexture8::CCubeTexture8(std::shared_ptr<CDeviceShared> shared, UINT nEdge, UINT nLevels, DWORD usage,
                             D3DFORMAT format, D3DPOOL pool)
    : CResourceBase(std::move(shared), pool, usage), m_format(format), m_nLevels(nLevels) {
    m_faces.resize(static_cast<size_t>(kCubeFaces) * nLevels);
    for (UINT f = 0; f < kCubeFaces; ++f) {
        UINT n = nEdge;
        for (UINT l = 0; l < nLevels; ++l) {
            CTextureLevel& level = m_faces[static_cast<size_t>(f) * nLevels + l];
            level.nWidth = level.nHeight = n;
            level.nPitch = RowPitch(format, n);
            level.data.assign(LevelBytes(format, n, n), 0);
            n = std::max(1u, n / 2);
        }
    }
    m_shared->Register(this);
}

CCubeTexture8::~CCubeTexture8() {
    m_shared->Unregister(this, EGpuKind::Texture, m_nGpuName);
}

size_t CCubeTexture8::CpuBytes() const {
    size_t n = 0;
    for (const CTextureLevel& l : m_faces) n += l.data.size();
    return n;
}

HRESULT CCubeTexture8::GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) {
    if (!pDesc || Level >= m_nLevels)
        return Invalid("GetLevelDesc: cube level past the chain or null description");
    const CTextureLevel& l = m_faces[Level];
    *pDesc = D3DSURFACE_DESC{
        m_format, D3DRTYPE_SURFACE, m_nUsage, m_pool, static_cast<UINT>(l.data.size()), D3DMULTISAMPLE_NONE,
        l.nWidth, l.nHeight};
    return D3D_OK;
}

HRESULT CCubeTexture8::GetCubeMapSurface(D3DCUBEMAP_FACES Face, UINT Level, IDirect3DSurface8** pp) {
    if (!pp || Face >= kCubeFaces || Level >= m_nLevels)
        return Invalid("GetCubeMapSurface: face past 5, level past the chain or null out pointer");
    *pp = new CCubeSurface8(this, Face, Level);
    return D3D_OK;
}

HRESULT CCubeTexture8::LockRect(D3DCUBEMAP_FACES Face, UINT Level, D3DLOCKED_RECT* pLocked, const RECT* pRect,
                                DWORD) {
    if (!pLocked || Face >= kCubeFaces || Level >= m_nLevels)
        return Invalid("LockRect: cube face past 5, level past the chain or null out pointer");
    std::lock_guard<std::mutex> lock(m_dataMutex);
    CTextureLevel& l = m_faces[static_cast<size_t>(Face) * m_nLevels + Level];
    if (l.bLocked) return Invalid("LockRect: cube face level already locked");
    size_t nOffset = 0;
    if (pRect) {
        const RECT& r = *pRect;
        if (r.left < 0 || r.top < 0 || r.right <= r.left || r.bottom <= r.top ||
            static_cast<UINT>(r.right) > l.nWidth || static_cast<UINT>(r.bottom) > l.nHeight)
            return Invalid("LockRect: rectangle outside the cube face");
        if (IsDxtFormat(m_format)) {
            if ((r.left | r.top) & 3)
                return Invalid("LockRect: compressed rectangle not on a block boundary");
            nOffset = static_cast<size_t>(r.top / 4) * l.nPitch +
                      static_cast<size_t>(r.left / 4) * (m_format == D3DFMT_DXT1 ? 8 : 16);
        } else {
            nOffset =
                static_cast<size_t>(r.top) * l.nPitch + static_cast<size_t>(r.left) * BytesPerPixel(m_format);
        }
    }
    l.bLocked = true;
    m_nLocks.fetch_add(1, std::memory_order_acq_rel);
    pLocked->Pitch = static_cast<INT>(l.nPitch);
    pLocked->pBits = l.data.data() + nOffset;
    return D3D_OK;
}

HRESULT CCubeTexture8::UnlockRect(D3DCUBEMAP_FACES Face, UINT Level) {
    if (Face >= kCubeFaces || Level >= m_nLevels)
        return Invalid("UnlockRect: cube face or level out of range");
    std::lock_guard<std::mutex> lock(m_dataMutex);
    CTextureLevel& l = m_faces[static_cast<size_t>(Face) * m_nLevels + Level];
    if (!l.bLocked) return Invalid("UnlockRect: cube face level not locked");
    l.bLocked = false;
    m_nVersion.fetch_add(1, std::memory_order_acq_rel);
    m_nLocks.fetch_sub(1, std::memory_order_acq_rel);
    return D3D_OK;
}

HRESULT CCubeTexture8::AddDirtyRect(D3DCUBEMAP_FACES Face, const RECT*) {
    if (Face >= kCubeFaces) return Invalid("AddDirtyRect: cube face past 5");
    m_nVersion.fetch_add(1, std::memory_order_acq_rel);
    return D3D_OK;
}

CCubeSurface8::CCubeSurface8(CCubeTexture8* pCube, D3DCUBEMAP_FACES face, UINT nLevel)
    : m_pCube(pCube), m_face(face), m_nLevel(nLevel) {
    m_pCube->AddRef();
}

CCubeSurface8::~CCubeSurface8() {
    m_pCube->Release();
}

bool CCubeSurface8::ReadArgb(std::vector<uint32_t>& argb, UINT& w, UINT& h) {
    std::lock_guard<std::mutex> lock(m_pCube->m_dataMutex);
    const CTextureLevel& l = m_pCube->Level(m_face, m_nLevel);
    argb.resize(static_cast<size_t>(l.nWidth) * l.nHeight);
    w = l.nWidth;
    h = l.nHeight;
    return DecodeToArgb(m_pCube->Format(), l.data.data(), l.nPitch, l.nWidth, l.nHeight, argb.data());
}

CCubeTexture8* AsCubeTexture(IDirect3DBaseTexture8* p) {
    return dynamic_cast<CCubeTexture8*>(p);
}

CResourceBase* AsTextureResource(IDirect3DBaseTexture8* p) {
    if (CTexture8* t = AsTexture(p)) return t;
    return AsCubeTexture(p);
}

}  // namespace platform::d3d
