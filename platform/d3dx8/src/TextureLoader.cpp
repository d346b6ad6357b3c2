// D3DXCreateTextureFromFile(Ex)A: read the file, decode it, then either copy its levels as they
// are or go through ARGB pixels to resize, key, build the chain and convert the format.
#include <kv/crt/Stdio.h>
#include <kv/d3d8/Formats.h>
#include <kv/d3dx8/D3DX8.h>
#include <kv/d3dx8/ImageFile.h>

#include "LoaderSupport.h"

#include <stb_image_resize.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

using platform::d3dx::CImage;
using platform::d3dx::ReadWholeFile;
using platform::d3dx::Refuse;

// Encodes one level's ARGB pixels straight into the locked texture memory, using the pitch the
// lock reports. argb must hold w * h tightly packed pixels, with w and h the size of level nLevel.
HRESULT WriteLevel(IDirect3DTexture8* pTex, UINT nLevel, D3DFORMAT format, const std::vector<uint32_t>& argb,
                   UINT w, UINT h) {
    D3DLOCKED_RECT lr{};
    HRESULT hr = pTex->LockRect(nLevel, &lr, nullptr, 0);
    if (FAILED(hr)) return hr;
    if (!platform::d3dx::EncodeLevel(format, argb, w, h, static_cast<BYTE*>(lr.pBits),
                                     static_cast<UINT>(lr.Pitch)))
        hr = D3DERR_INVALIDCALL;
    // The level is unlocked even when encoding failed, so no lock outlives the call. The encoding
    // error takes precedence over the result of the unlock.
    const HRESULT hrUnlock = pTex->UnlockRect(nLevel);
    return FAILED(hr) ? hr : hrUnlock;
}

}  // namespace

// Loads in two stages: levels stored in the file are copied as they are if size, format and key
// allow it, and whatever remains is built from ARGB pixels. The two unnamed DWORDs, where callers
// pass their filters, have no effect. A palette request is refused.
HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice8* pDevice, LPCSTR pSrcFile, UINT Width, UINT Height,
                                     UINT MipLevels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, DWORD,
                                     DWORD, D3DCOLOR ColorKey, D3DXIMAGE_INFO* pSrcInfo,
                                     PALETTEENTRY* pPalette, IDirect3DTexture8** ppTexture) {
    if (!pDevice || !pSrcFile || !ppTexture || pPalette) return D3DERR_INVALIDCALL;
    *ppTexture = nullptr;
    std::vector<BYTE> bytes;
    if (!ReadWholeFile(pSrcFile, bytes))
        return Refuse(pSrcFile, "file missing, unreadable or larger than 256 MB");
    CImage image;
    std::string why;
    if (!platform::d3dx::DecodeImageFile(bytes.data(), bytes.size(), pSrcFile, image, why))
        return Refuse(pSrcFile, why.c_str());
    const platform::d3dx::CImageLevel& top = image.levels[0];
    // The info describes the file's image, not the texture: it is filled before the requested size
    // and format are applied, and stays filled if a later step fails.
    if (pSrcInfo)
        *pSrcInfo = D3DXIMAGE_INFO{top.nWidth,
                                   top.nHeight,
                                   1,
                                   static_cast<UINT>(image.levels.size()),
                                   image.format,
                                   D3DRTYPE_TEXTURE,
                                   static_cast<D3DXIMAGE_FILEFORMAT>(image.fileFormat)};

    const UINT w = (Width == 0 || Width == D3DX_DEFAULT) ? top.nWidth : Width;
    const UINT h = (Height == 0 || Height == D3DX_DEFAULT) ? top.nHeight : Height;
    const D3DFORMAT format =
        (Format == D3DFMT_UNKNOWN || static_cast<UINT>(Format) == D3DX_DEFAULT) ? image.format : Format;
    // Checked after the defaults are resolved, so sizes and formats taken from the file pass
    // through the same limits as those the caller asks for.
    if (w > platform::d3dx::kMaxImageSide || h > platform::d3dx::kMaxImageSide ||
        !platform::d3d::IsTextureFormat(format))
        return D3DERR_INVALIDCALL;
    const UINT nChain = platform::d3d::FullChainLevels(w, h);
    const bool bDefaultLevels = MipLevels == 0 || MipLevels == D3DX_DEFAULT;
    // A raw copy is possible just when nothing about the pixels changes. A colour key rules it out
    // because keying needs decoded ARGB values; 0 means no key.
    const bool bSameShape = w == top.nWidth && h == top.nHeight && format == image.format && ColorKey == 0;
    // The file's own levels are used when they suffice; otherwise the chain is built here.
    UINT nLevels =
        bDefaultLevels
            ? (image.levels.size() > 1 && bSameShape ? static_cast<UINT>(image.levels.size()) : nChain)
            : std::min(MipLevels, nChain);
    HRESULT hr = pDevice->CreateTexture(w, h, nLevels, Usage, format, Pool, ppTexture);
    if (FAILED(hr)) return hr;
    IDirect3DTexture8* pTex = *ppTexture;
    // The count is read back from the texture, so the loops below follow the levels it really has.
    nLevels = pTex->GetLevelCount();

    UINT nCopied = 0;
    if (bSameShape) {
        // Stops at the shorter of the two chains. A one-level 8 x 8 file with default levels
        // leaves nCopied = 1 and nLevels = 4, and the ARGB path then supplies levels 1 to 3.
        for (; nCopied < nLevels && nCopied < image.levels.size(); ++nCopied) {
            D3DLOCKED_RECT lr{};
            if (FAILED(hr = pTex->LockRect(nCopied, &lr, nullptr, 0))) break;
            const auto& src = image.levels[nCopied];
            const UINT nRowBytes = platform::d3d::RowPitch(format, src.nWidth);
            // Rows are copied one by one because the texture's pitch may differ from the file's.
            // Row size and row count come from the format, as in DXT formats one row of blocks
            // holds four pixel rows.
            for (UINT r = 0; r < platform::d3d::RowCount(format, src.nHeight); ++r)
                std::memcpy(static_cast<BYTE*>(lr.pBits) + static_cast<size_t>(r) * lr.Pitch,
                            src.data.data() + static_cast<size_t>(r) * src.nPitch, nRowBytes);
            hr = pTex->UnlockRect(nCopied);
        }
    }
    if (SUCCEEDED(hr) && nCopied < nLevels) {
        // The ARGB path: decode the top level, key, resize, then halve for each further level.
        std::vector<uint32_t> src(static_cast<size_t>(top.nWidth) * top.nHeight);
        if (!platform::d3d::DecodeToArgb(image.format, top.data.data(), top.nPitch, top.nWidth, top.nHeight,
                                         src.data()))
            hr = D3DERR_INVALIDCALL;
        // The comparison includes alpha, so the key must match all 32 bits. Keying comes before
        // resizing: filtering blends edge pixels into colours that would no longer equal the key.
        if (ColorKey != 0)
            for (uint32_t& c : src)
                if (c == ColorKey) c = 0;
        std::vector<uint32_t> level(static_cast<size_t>(w) * h);
        // pw and ph are the size of the pixels held in src; lw and lh are the size of the level to
        // be made next.
        UINT lw = w, lh = h, pw = top.nWidth, ph = top.nHeight;
        for (UINT i = 0; SUCCEEDED(hr) && i < nLevels; ++i) {
            level.resize(static_cast<size_t>(lw) * lh);
            // Equal sizes skip the filter, so an unresized top level keeps its exact pixels.
            // Otherwise stb filters four 8-bit channels; the zero strides mean tightly packed
            // rows.
            if (lw == pw && lh == ph)
                level = src;
            else
                stbir_resize_uint8(reinterpret_cast<const unsigned char*>(src.data()), static_cast<int>(pw),
                                   static_cast<int>(ph), 0, reinterpret_cast<unsigned char*>(level.data()),
                                   static_cast<int>(lw), static_cast<int>(lh), 0, 4);
            // Levels already copied from the file are still computed, since the next one is made
            // from them, but they are not written again.
            if (i >= nCopied) hr = WriteLevel(pTex, i, format, level, lw, lh);
            // This level becomes the source of the next, so each step shrinks the previous result
            // and not the original image.
            src.swap(level);
            pw = lw;
            ph = lh;
            // Each side stops at 1 on its own, so an 8 x 2 texture continues as 4 x 1, 2 x 1 and 1
            // x 1.
            lw = std::max(1u, lw / 2);
            lh = std::max(1u, lh / 2);
        }
    }
    // A failure after creation drops the partly filled texture and clears the caller's pointer, so
    // an error never comes with a texture to release.
    if (FAILED(hr)) {
        pTex->Release();
        *ppTexture = nullptr;
    }
    return hr;
}

HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice8* pDevice, LPCSTR pSrcFile,
                                   IDirect3DTexture8** ppTexture) {
    return D3DXCreateTextureFromFileExA(pDevice, pSrcFile, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                        D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_TRIANGLE,
                                        D3DX_FILTER_BOX, 0, nullptr, nullptr, ppTexture);
}
