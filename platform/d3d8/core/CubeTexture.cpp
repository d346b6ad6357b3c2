/*
 * Keeps the CPU copy of a cube texture as one flat array of levels and hands out its pieces
 * through locks and surfaces. The constructor builds a chain for each face and then enters the
 * cube in the shared list of live resources, which the destructor leaves again. A surface owns no
 * pixels: it counts a reference on its cube and forwards to it with its own face and level.
 */
#include "core/CubeTexture.h"

#include <kv/d3d8/Formats.h>

#include <algorithm>

namespace platform::d3d {

CCubeTexture8::CCubeTexture8(std::shared_ptr<CDeviceShared> shared, UINT nEdge, UINT nLevels, DWORD usage,
                             D3DFORMAT format, D3DPOOL pool)
    : CResourceBase(std::move(shared), pool, usage), m_format(format), m_nLevels(nLevels) {
    // With 4 levels the array has 24 entries and face 2 starts at entry 8. It gets its full size
    // here because the loop below fills it through iterators.
    m_faces.resize(static_cast<size_t>(kCubeFaces) * nLevels);
    for (UINT f = 0; f < kCubeFaces; ++f)
        MakeLevelChain(m_faces.begin() + static_cast<std::ptrdiff_t>(f) * nLevels, nLevels, nEdge, nEdge, format,
                       true);
    // Registered last, so that a walk over the live list from another thread finds the faces
    // already built.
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
    // Entry Level belongs to face 0. It can answer for every face because all six chains are built
    // with the same edge and format.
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
    // The face picks the chain and the level the entry within it: with 4 levels, face 2 and level
    // 1 give entry 9.
    return LockLevel(m_faces[static_cast<size_t>(Face) * m_nLevels + Level], m_format, pRect, *pLocked,
                     "LockRect: cube face level already locked", "LockRect: rectangle outside the cube face");
}

HRESULT CCubeTexture8::UnlockRect(D3DCUBEMAP_FACES Face, UINT Level) {
    if (Face >= kCubeFaces || Level >= m_nLevels)
        return Invalid("UnlockRect: cube face or level out of range");
    return UnlockLevel(m_faces[static_cast<size_t>(Face) * m_nLevels + Level],
                       "UnlockRect: cube face level not locked");
}

// The rectangle is ignored; a call for one face raises the version of the whole cube.
HRESULT CCubeTexture8::AddDirtyRect(D3DCUBEMAP_FACES Face, const RECT*) {
    if (Face >= kCubeFaces) return Invalid("AddDirtyRect: cube face past 5");
    BumpVersion();
    return D3D_OK;
}

CCubeSurface8::CCubeSurface8(CCubeTexture8* pCube, D3DCUBEMAP_FACES face, UINT nLevel)
    : m_pCube(pCube), m_face(face), m_nLevel(nLevel) {
    // This reference keeps the cube's pixels alive while a caller still holds the surface, even
    // after the cube's own pointer has been released.
    m_pCube->AddRef();
}

CCubeSurface8::~CCubeSurface8() {
    m_pCube->Release();
}

bool CCubeSurface8::ReadArgb(std::vector<uint32_t>& argb, UINT& w, UINT& h) {
    // Level() must be read under this mutex, and it stays held until the decoding has finished
    // with the level's bytes.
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
