// D3DXCreateCubeTextureFromFileA: a DDS cube map copied face by face, level by level; the lower
// levels are built from each face's top level when the file has only that one.
#include <kv/d3d8/Formats.h>
#include <kv/d3dx8/D3DX8.h>
#include <kv/d3dx8/ImageFile.h>

#include <stb_image_resize.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "LoaderSupport.h"

namespace {

using platform::d3dx::CImage;
using platform::d3dx::CImageLevel;

// Copies row by row because the locked pitch may differ from the pitch of the decoded data; just
// the bytes a row really uses are moved. For DXT formats a row means a row of 4×4 blocks, which is
// why the counts come from RowPitch and RowCount and not from the pixel size.
HRESULT CopyLevel(IDirect3DCubeTexture8* pCube, D3DCUBEMAP_FACES face, UINT nLevel, D3DFORMAT format,
                  const CImageLevel& src) {
    D3DLOCKED_RECT lr{};
    const HRESULT hr = pCube->LockRect(face, nLevel, &lr, nullptr, 0);
    if (FAILED(hr)) return hr;
    const UINT nRowBytes = platform::d3d::RowPitch(format, src.nWidth);
    for (UINT r = 0; r < platform::d3d::RowCount(format, src.nHeight); ++r)
        std::memcpy(static_cast<BYTE*>(lr.pBits) + static_cast<size_t>(r) * lr.Pitch,
                    src.data.data() + static_cast<size_t>(r) * src.nPitch, nRowBytes);
    return pCube->UnlockRect(face, nLevel);
}

// Levels 1.. of one face, each halved from the one above through ARGB pixels.
HRESULT BuildChain(IDirect3DCubeTexture8* pCube, D3DCUBEMAP_FACES face, UINT nLevels, D3DFORMAT format,
                   const CImageLevel& top) {
    // Each step starts from the uncompressed pixels of the level above, not from its encoded form,
    // so compression loss does not add up down the chain.
    std::vector<uint32_t> above(static_cast<size_t>(top.nWidth) * top.nHeight), level;
    if (!platform::d3d::DecodeToArgb(format, top.data.data(), top.nPitch, top.nWidth, top.nHeight,
                                     above.data()))
        return D3DERR_INVALIDCALL;
    UINT n = top.nWidth;
    for (UINT i = 1; i < nLevels; ++i) {
        // Halves rounding down but never below 1: an edge of 5 gives 2, then 1. One number serves
        // for both sides because cube faces are square.
        const UINT m = std::max(1u, n / 2);
        level.resize(static_cast<size_t>(m) * m);
        // All four channels are filtered alike, so the byte order within a pixel does not matter.
        // The zero strides mean tightly packed rows.
        stbir_resize_uint8(reinterpret_cast<const unsigned char*>(above.data()), static_cast<int>(n),
                           static_cast<int>(n), 0, reinterpret_cast<unsigned char*>(level.data()),
                           static_cast<int>(m), static_cast<int>(m), 0, 4);
        D3DLOCKED_RECT lr{};
        HRESULT hr = pCube->LockRect(face, i, &lr, nullptr, 0);
        if (FAILED(hr)) return hr;
        if (!platform::d3dx::EncodeLevel(format, level, m, m, static_cast<BYTE*>(lr.pBits),
                                         static_cast<UINT>(lr.Pitch)))
            hr = D3DERR_INVALIDCALL;
        // Unlocked even when encoding failed, so the level is not left locked; the encoding error
        // then takes precedence over an unlock error.
        const HRESULT hrUnlock = pCube->UnlockRect(face, i);
        if (FAILED(hr) || FAILED(hrUnlock)) return FAILED(hr) ? hr : hrUnlock;
        // The level just built becomes the source of the next one, and the old source's memory is
        // reused for it.
        above.swap(level);
        n = m;
    }
    return D3D_OK;
}

}  // namespace

HRESULT D3DXCreateCubeTextureFromFileA(IDirect3DDevice8* pDevice, LPCSTR pSrcFile,
                                       IDirect3DCubeTexture8** ppCubeTexture) {
    if (!pDevice || !pSrcFile || !ppCubeTexture) return D3DERR_INVALIDCALL;
    *ppCubeTexture = nullptr;
    std::vector<BYTE> bytes;
    if (!platform::d3dx::ReadWholeFile(pSrcFile, bytes))
        return platform::d3dx::Refuse(pSrcFile, "file missing, unreadable or larger than 256 MB");
    CImage image;
    std::string why;
    if (!platform::d3dx::DecodeCubeImageFile(bytes.data(), bytes.size(), image, why))
        return platform::d3dx::Refuse(pSrcFile, why.c_str());
    // A successful decode yields six equally long chains, so the division is exact: 54 levels are
    // 9 per face.
    const UINT nFileLevels = static_cast<UINT>(image.levels.size()) / 6;
    const UINT nEdge = image.levels[0].nWidth;
    // A file with several levels keeps its own count, even if its chain stops early. With a single
    // level and an edge of 256, the texture gets 9 levels, 256 down to 1.
    const UINT nLevels = nFileLevels > 1 ? nFileLevels : platform::d3d::FullChainLevels(nEdge, nEdge);
    IDirect3DCubeTexture8* pCube = nullptr;
    HRESULT hr = pDevice->CreateCubeTexture(nEdge, nLevels, 0, image.format, D3DPOOL_MANAGED, &pCube);
    if (FAILED(hr)) return hr;
    for (UINT f = 0; f < 6 && SUCCEEDED(hr); ++f) {
        // The DDS face order +X, -X, +Y, -Y, +Z, -Z is also the numbering of D3DCUBEMAP_FACES, so
        // the index can be cast directly.
        const auto face = static_cast<D3DCUBEMAP_FACES>(f);
        for (UINT i = 0; i < nFileLevels && SUCCEEDED(hr); ++i)
            hr = CopyLevel(pCube, face, i, image.format,
                           image.levels[static_cast<size_t>(f) * nFileLevels + i]);
        if (SUCCEEDED(hr) && nLevels > nFileLevels)
            hr = BuildChain(pCube, face, nLevels, image.format,
                            image.levels[static_cast<size_t>(f) * nFileLevels]);
    }
    // The caller's pointer is still null at this point, so a partly filled cube is released here
    // and never seen outside.
    if (FAILED(hr)) {
        pCube->Release();
        return hr;
    }
    *ppCubeTexture = pCube;
    return D3D_OK;
}
