#pragma once
// Cube textures with their CPU copies: six faces, each a square mip chain in the layer's top-row-
// first layout, so the backend uploads each face as it stands. Made, locked and filled on any
// thread like the other textures; the GL object is made at first bind on the device thread.
#include "core/Resources.h"

namespace platform::d3d {

constexpr UINT kCubeFaces = 6;

class CCubeTexture8 final : public CComObject<IDirect3DCubeTexture8>, public CResourceBase {
public:
    CCubeTexture8(std::shared_ptr<CDeviceShared> shared, UINT nEdge, UINT nLevels, DWORD usage,
                  D3DFORMAT format, D3DPOOL pool);
    ~CCubeTexture8() override;

    HRESULT GetDevice(IDirect3DDevice8** ppDevice) override { return GetDeviceRef(ppDevice); }
    DWORD SetPriority(DWORD n) override { return std::exchange(m_nPriority, n); }
    DWORD GetPriority() override { return m_nPriority; }
    void PreLoad() override {}
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_CUBETEXTURE; }
    DWORD SetLOD(DWORD n) override { return std::exchange(m_nLod, n); }
    DWORD GetLOD() override { return m_nLod; }
    DWORD GetLevelCount() override { return m_nLevels; }
    HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) override;
    HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES Face, UINT Level, IDirect3DSurface8** ppSurface) override;
    HRESULT LockRect(D3DCUBEMAP_FACES Face, UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect,
                     DWORD Flags) override;
    HRESULT UnlockRect(D3DCUBEMAP_FACES Face, UINT Level) override;
    HRESULT AddDirtyRect(D3DCUBEMAP_FACES Face, const RECT* pDirtyRect) override;
    size_t CpuBytes() const override;

    [[nodiscard]] D3DFORMAT Format() const { return m_format; }
    [[nodiscard]] UINT Levels() const { return m_nLevels; }
    // For the backend and surface reads, under m_dataMutex. nFace < 6, nLevel < Levels().
    [[nodiscard]] const CTextureLevel& Level(UINT nFace, UINT nLevel) const {
        return m_faces[static_cast<size_t>(nFace) * m_nLevels + nLevel];
    }

private:
    D3DFORMAT m_format;
    UINT m_nLevels;
    DWORD m_nLod = 0;
    std::vector<CTextureLevel> m_faces;  // face-major: face f, level l at f * m_nLevels + l
};

// One face level of a cube texture as a surface; holds a reference to the cube.
class CCubeSurface8 final : public CComObject<IDirect3DSurface8> {
public:
    CCubeSurface8(CCubeTexture8* pCube, D3DCUBEMAP_FACES face, UINT nLevel);
    ~CCubeSurface8() override;

    HRESULT GetDevice(IDirect3DDevice8** ppDevice) override { return m_pCube->GetDevice(ppDevice); }
    HRESULT GetDesc(D3DSURFACE_DESC* pDesc) override { return m_pCube->GetLevelDesc(m_nLevel, pDesc); }
    HRESULT LockRect(D3DLOCKED_RECT* pLocked, const RECT* pRect, DWORD Flags) override {
        return m_pCube->LockRect(m_face, m_nLevel, pLocked, pRect, Flags);
    }
    HRESULT UnlockRect() override { return m_pCube->UnlockRect(m_face, m_nLevel); }

    // 0xAARRGGBB pixels, top row first.
    [[nodiscard]] bool ReadArgb(std::vector<uint32_t>& argb, UINT& w, UINT& h);

private:
    CCubeTexture8* m_pCube;
    D3DCUBEMAP_FACES m_face;
    UINT m_nLevel;
};

// The cube texture behind an IDirect3DBaseTexture8 of this layer, or nullptr.
CCubeTexture8* AsCubeTexture(IDirect3DBaseTexture8* p);

// The resource behind a bound texture of either kind, or nullptr (for lock checks and uploads).
CResourceBase* AsTextureResource(IDirect3DBaseTexture8* p);

}  // namespace platform::d3d
