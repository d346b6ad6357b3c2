#pragma once
// Decoding of texture files held in memory, before any device is involved: format detection by
// content, our DDS reader and the stb_image path, each with the size checks done first.
#include <kv/d3d8/D3D8Types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace platform::d3dx {

constexpr UINT kMaxImageSide = 8192;

struct CImageLevel {
    UINT nWidth = 0, nHeight = 0, nPitch = 0;
    std::vector<BYTE> data;  // the level in the image's format, rows nPitch bytes apart
};

struct CImage {
    D3DFORMAT format = D3DFMT_UNKNOWN;
    DWORD fileFormat = 0;  // D3DXIMAGE_FILEFORMAT
    UINT nFaces = 1;       // 6 for a cube map: levels then holds face after face, each a whole chain
    std::vector<CImageLevel> levels;
};

// Decodes a whole file. szName supplies the extension for TGA, the only kind without a signature.
// Returns 1 and fills image, or 0 with image untouched and szWhy naming the fault.
[[nodiscard]] int DecodeImageFile(const BYTE* pBytes, size_t nSize, const char* szName, CImage& image,
                                  std::string& strWhy);

// Decodes a cube map: a DDS file with all six faces, square, in a format the flat reader takes.
// Returns 1 with image.nFaces 6, or 0 with image untouched and szWhy naming the fault.
[[nodiscard]] int DecodeCubeImageFile(const BYTE* pBytes, size_t nSize, CImage& image, std::string& strWhy);

}  // namespace platform::d3dx
