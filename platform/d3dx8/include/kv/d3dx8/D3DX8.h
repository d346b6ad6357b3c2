#pragma once
// The D3DX 8 calls the client uses: texture loading from files, saving a surface as BMP, and the
// byte buffer. Files are opened through kv_fopen (Windows paths, the calling thread's directory).
#include <kv/d3d8/D3D8.h>

constexpr UINT D3DX_DEFAULT = static_cast<UINT>(-1);
constexpr HRESULT D3DXERR_INVALIDDATA = MAKE_D3DHRESULT(2905);

constexpr DWORD D3DX_FILTER_NONE = 1;
constexpr DWORD D3DX_FILTER_POINT = 2;
constexpr DWORD D3DX_FILTER_LINEAR = 3;
constexpr DWORD D3DX_FILTER_TRIANGLE = 4;
constexpr DWORD D3DX_FILTER_BOX = 5;

enum D3DXIMAGE_FILEFORMAT : DWORD {
    D3DXIFF_BMP = 0,
    D3DXIFF_JPG = 1,
    D3DXIFF_TGA = 2,
    D3DXIFF_PNG = 3,
    D3DXIFF_DDS = 4,
    D3DXIFF_PPM = 5,
    D3DXIFF_DIB = 6
};

struct D3DXIMAGE_INFO {
    UINT Width, Height, Depth, MipLevels;
    D3DFORMAT Format;
    D3DRESOURCETYPE ResourceType;
    D3DXIMAGE_FILEFORMAT ImageFileFormat;
};

struct PALETTEENTRY {
    BYTE peRed, peGreen, peBlue, peFlags;
};

class ID3DXBuffer : public platform::IUnknownLike {
public:
    virtual void* GetBufferPointer() = 0;
    virtual DWORD GetBufferSize() = 0;
};
using LPD3DXBUFFER = ID3DXBuffer*;
HRESULT D3DXCreateBuffer(DWORD NumBytes, ID3DXBuffer** ppBuffer);

// Assembles vs.1.1 or ps.1.1-1.4 text read through kv_fopen (the calling thread's folder, either
// slash, any case). Flags must be 0 and ppConstants null (D3DERR_INVALIDCALL otherwise). Success
// gives the function buffer CreateVertexShader and CreatePixelShader take. Faulty text gives
// D3DXERR_INVALIDDATA, no code and, when asked for, "file(line): error: text" in
// *ppCompilationErrors (logged as well); a missing or unreadable file gives E_FAIL with its path.
HRESULT D3DXAssembleShaderFromFileA(LPCSTR pSrcFile, DWORD Flags, LPD3DXBUFFER* ppConstants,
                                    LPD3DXBUFFER* ppCompiledShader, LPD3DXBUFFER* ppCompilationErrors);

// A managed texture with the file's size, format and levels (a full chain for files without mips).
// D3DXERR_INVALIDDATA (and one log line) for files that are missing, truncated, of an unknown
// kind, or whose sizes, counts or FourCC are impossible.
HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice8* pDevice, LPCSTR pSrcFile, IDirect3DTexture8** ppTexture);

// Width, Height: D3DX_DEFAULT or 0 for the file's size; MipLevels D3DX_DEFAULT or 0 for a full
// chain (the file's own levels when it has them); Format D3DFMT_UNKNOWN or D3DX_DEFAULT for the
// file's; ColorKey 0 for none, otherwise pixels of exactly that ARGB become transparent black.
// Filters are accepted; resampling is always a box-like filter. pSrcInfo receives the file's
// description; pPalette must be null.
HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice8* pDevice, LPCSTR pSrcFile, UINT Width, UINT Height,
                                     UINT MipLevels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                     DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
                                     D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY* pPalette,
                                     IDirect3DTexture8** ppTexture);

// A managed cube texture from a DDS cube map with all six faces, in the file's format: the file's
// own mip levels, or a full chain built by box filtering when the file has one level. The disk file
// only. D3DXERR_INVALIDDATA (and one log line) for a missing or damaged file, a flat image, or a
// cube with missing or non-square faces.
HRESULT D3DXCreateCubeTextureFromFileA(IDirect3DDevice8* pDevice, LPCSTR pSrcFile,
                                       IDirect3DCubeTexture8** ppCubeTexture);

// Writes the whole surface as a 24-bit bottom-up BMP. Only D3DXIFF_BMP, no palette and no source
// rectangle (or one that covers the surface) are accepted; D3DERR_INVALIDCALL otherwise.
HRESULT D3DXSaveSurfaceToFileA(LPCSTR pDestFile, D3DXIMAGE_FILEFORMAT DestFormat,
                               IDirect3DSurface8* pSrcSurface, const PALETTEENTRY* pSrcPalette,
                               const RECT* pSrcRect);
