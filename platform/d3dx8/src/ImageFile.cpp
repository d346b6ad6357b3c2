// Texture files in memory: detection by content, the DDS reader, and stb_image for the rest.
// Every size and count is checked before any pixel is touched.
#include <kv/d3d8/Formats.h>
#include <kv/d3dx8/D3DX8.h>
#include <kv/d3dx8/ImageFile.h>

#include "ImageCompleteness.h"

#include <stb_image.h>

#include <strings.h>
#include <climits>
#include <cstring>

namespace platform::d3dx {
namespace {

// Built byte by byte, so neither the alignment of p nor the host's byte order matters.
uint32_t ReadU32(const BYTE* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// DDS header fields (offsets from the start of the file, after the 4-byte magic).
constexpr size_t kDdsHeaderEnd = 4 + 124;
constexpr uint32_t kDdsdMipMapCount = 0x20000;
constexpr uint32_t kDdpfAlphaPixels = 0x1, kDdpfAlpha = 0x2, kDdpfFourCc = 0x4, kDdpfRgb = 0x40,
                   kDdpfLuminance = 0x20000;
constexpr uint32_t kDdsCaps2Cubemap = 0x200, kDdsCaps2Volume = 0x200000;
constexpr uint32_t kDdsCaps2AllFaces = 0xFC00;  // +X, -X, +Y, -Y, +Z, -Z present

// Maps the 32-byte DDS pixel-format block to a D3D format. The flags are tried in a fixed order:
// FourCC, RGB, luminance, alpha alone, and the first kind that is set decides. Bit count and
// colour masks must match exactly, so a 32-bit file with red and blue swapped is unknown and gets
// refused, not loaded with wrong colours.
D3DFORMAT DdsFormat(const BYTE* pf) {
    const uint32_t flags = ReadU32(pf + 4), fourCc = ReadU32(pf + 8), bits = ReadU32(pf + 12);
    const uint32_t r = ReadU32(pf + 16), g = ReadU32(pf + 20), b = ReadU32(pf + 24), a = ReadU32(pf + 28);
    const bool bAlpha = (flags & kDdpfAlphaPixels) != 0;
    if (flags & kDdpfFourCc) {
        switch (fourCc) {
            case MAKEFOURCC('D', 'X', 'T', '1'):
                return D3DFMT_DXT1;
            case MAKEFOURCC('D', 'X', 'T', '3'):
                return D3DFMT_DXT3;
            case MAKEFOURCC('D', 'X', 'T', '5'):
                return D3DFMT_DXT5;
            default:
                return D3DFMT_UNKNOWN;
        }
    }
    if (flags & kDdpfRgb) {
        // The alpha variant needs both the flag and the expected mask; otherwise the fourth byte
        // counts as unused and the X format is chosen. The 16-bit formats below follow the same
        // rule.
        if (bits == 32 && r == 0xFF0000 && g == 0xFF00 && b == 0xFF)
            return bAlpha && a == 0xFF000000u ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
        if (bits == 24 && r == 0xFF0000 && g == 0xFF00 && b == 0xFF) return D3DFMT_R8G8B8;
        if (bits == 16 && r == 0xF800 && g == 0x7E0 && b == 0x1F) return D3DFMT_R5G6B5;
        if (bits == 16 && r == 0x7C00 && g == 0x3E0 && b == 0x1F)
            return bAlpha && a == 0x8000 ? D3DFMT_A1R5G5B5 : D3DFMT_X1R5G5B5;
        if (bits == 16 && r == 0xF00 && g == 0xF0 && b == 0xF)
            return bAlpha && a == 0xF000 ? D3DFMT_A4R4G4B4 : D3DFMT_X4R4G4B4;
        return D3DFMT_UNKNOWN;
    }
    if (flags & kDdpfLuminance) {
        if (bits == 8 && r == 0xFF && !bAlpha) return D3DFMT_L8;
        // Luminance sits in the low byte and alpha in the high one.
        if (bits == 16 && r == 0xFF && bAlpha && a == 0xFF00) return D3DFMT_A8L8;
        return D3DFMT_UNKNOWN;
    }
    if ((flags & kDdpfAlpha) && bits == 8 && a == 0xFF) return D3DFMT_A8;
    return D3DFMT_UNKNOWN;
}

// A flat texture, or with bCube a cube map with all six faces (stored face after face, each with
// its whole mip chain).
int ReadDds(const BYTE* p, size_t n, bool bCube, CImage& image, std::string& why) {
    // From here on the 128 header bytes exist, which covers each fixed offset read below.
    if (n < kDdsHeaderEnd) {
        why = "DDS header truncated";
        return 0;
    }
    // Offsets from h leave out the magic, so h + 72, the pixel format, is byte 76 of the file.
    const BYTE* h = p + 4;
    if (ReadU32(h) != 124 || ReadU32(h + 72) != 32) {
        why = "DDS header or pixel-format size wrong";
        return 0;
    }
    const uint32_t flags = ReadU32(h + 4), height = ReadU32(h + 8), width = ReadU32(h + 12);
    // The count is believed only when its flag is set. A missing flag and a stored 0 both end up
    // as one level.
    const uint32_t mips = (flags & kDdsdMipMapCount) ? ReadU32(h + 24) : 0;
    const uint32_t caps2 = ReadU32(h + 108);
    if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide) {
        why = "DDS size outside 1..8192";
        return 0;
    }
    if (caps2 & kDdsCaps2Volume) {
        why = "DDS volume map";
        return 0;
    }
    if (!bCube && (caps2 & kDdsCaps2Cubemap)) {
        why = "DDS cube map where a flat texture is expected";
        return 0;
    }
    if (bCube && (!(caps2 & kDdsCaps2Cubemap) || (caps2 & kDdsCaps2AllFaces) != kDdsCaps2AllFaces)) {
        why = "DDS is not a cube map with all six faces";
        return 0;
    }
    if (bCube && width != height) {
        why = "DDS cube faces are not square";
        return 0;
    }
    const D3DFORMAT format = DdsFormat(h + 72);
    if (format == D3DFMT_UNKNOWN) {
        why = "DDS pixel format or FourCC not supported";
        return 0;
    }
    const UINT nLevels = mips ? mips : 1;
    // Besides rejecting nonsense, this bounds the loops below: a 256×64 image may have at most 9
    // levels, whatever number the header holds.
    if (nLevels > d3d::FullChainLevels(width, height)) {
        why = "DDS mip count longer than the chain";
        return 0;
    }
    // Filled locally and moved to the caller at the very end, so a failure halfway leaves image
    // untouched.
    CImage out;
    out.format = format;
    out.fileFormat = D3DXIFF_DDS;
    out.nFaces = bCube ? 6 : 1;
    size_t offset = kDdsHeaderEnd;
    for (UINT nFace = 0; nFace < out.nFaces; ++nFace) {
        UINT w = width, hh = height;
        for (UINT i = 0; i < nLevels; ++i) {
            const size_t nBytes = d3d::LevelBytes(format, w, hh);
            // offset never passes n, because it grows only by sizes that passed this test; the
            // subtraction therefore cannot wrap.
            if (nBytes > n - offset) {
                why = "DDS data shorter than its levels";
                return 0;
            }
            CImageLevel l;
            l.nWidth = w;
            l.nHeight = hh;
            l.nPitch = d3d::RowPitch(format, w);
            l.data.assign(p + offset, p + offset + nBytes);
            out.levels.push_back(std::move(l));
            offset += nBytes;
            // Each side halves on its own and stops at 1, so 8×2 continues as 4×1, 2×1, 1×1. The
            // size starts afresh for each face.
            w = w > 1 ? w / 2 : 1;
            hh = hh > 1 ? hh / 2 : 1;
        }
    }
    image = std::move(out);
    return 1;
}

// Ignores case, so "SKY.TGA" matches "tga". A null name or one without a dot has no extension and
// gives false.
bool HasExtension(const char* szName, const char* szExt) {
    const char* dot = szName ? std::strrchr(szName, '.') : nullptr;
    return dot && strcasecmp(dot + 1, szExt) == 0;
}

// Decodes through stb_image into one level of 32-bit pixels. The header is read on its own first,
// so an oversized image is refused before memory for its pixels is allocated.
int ReadWithStb(const BYTE* p, size_t n, DWORD fileFormat, CImage& image, std::string& why) {
    // stb_image takes the length as an int; a larger size would be cut by the casts below.
    if (n > static_cast<size_t>(INT_MAX)) {
        why = "image file too large";
        return 0;
    }
    int w = 0, h = 0, comp = 0;
    if (!stbi_info_from_memory(p, static_cast<int>(n), &w, &h, &comp)) {
        why = "image header not readable";
        return 0;
    }
    if (w < 1 || h < 1 || w > static_cast<int>(kMaxImageSide) || h > static_cast<int>(kMaxImageSide)) {
        why = "image size outside 1..8192";
        return 0;
    }
    int w2 = 0, h2 = 0, comp2 = 0;
    // The final 4 asks for RGBA whatever the file stores, so the copy loop has a single layout to
    // deal with.
    stbi_uc* rgba = stbi_load_from_memory(p, static_cast<int>(n), &w2, &h2, &comp2, 4);
    // The sizes must agree with the header read above, since the copy below is sized from w and h.
    // Freeing a null result is harmless.
    if (!rgba || w2 != w || h2 != h) {
        stbi_image_free(rgba);
        why = "image data damaged";
        return 0;
    }
    // stb_image reports 2 for grey with alpha and 4 for RGBA; 1 and 3 have no alpha.
    const bool bAlpha = comp == 2 || comp == 4;
    CImage out;
    out.format = bAlpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    out.fileFormat = fileFormat;
    CImageLevel l;
    l.nWidth = static_cast<UINT>(w);
    l.nHeight = static_cast<UINT>(h);
    l.nPitch = l.nWidth * 4;
    l.data.resize(static_cast<size_t>(l.nPitch) * l.nHeight);
    // The D3D 32-bit formats lie in memory as B, G, R, A, so red and blue change places. Without
    // alpha in the file the fourth byte is set to opaque.
    for (size_t i = 0; i < static_cast<size_t>(w) * static_cast<size_t>(h); ++i) {
        l.data[i * 4 + 0] = rgba[i * 4 + 2];  // B
        l.data[i * 4 + 1] = rgba[i * 4 + 1];  // G
        l.data[i * 4 + 2] = rgba[i * 4 + 0];  // R
        l.data[i * 4 + 3] = bAlpha ? rgba[i * 4 + 3] : 0xFF;
    }
    stbi_image_free(rgba);
    out.levels.push_back(std::move(l));
    image = std::move(out);
    return 1;
}

}  // namespace

// Signatures go before the extension, so a PNG named "x.tga" is still read as a PNG. Each length
// test comes before its bytes are looked at, so an empty file is refused without touching p. TGA
// and BMP pass their completeness check first, which has already set why when it fails.
int DecodeImageFile(const BYTE* p, size_t n, const char* szName, CImage& image, std::string& why) {
    if (n >= 4 && std::memcmp(p, "DDS ", 4) == 0) return ReadDds(p, n, false, image, why);
    if (n >= 8 && std::memcmp(p, "\x89PNG\r\n\x1a\n", 8) == 0)
        return ReadWithStb(p, n, D3DXIFF_PNG, image, why);
    if (n >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF)
        return ReadWithStb(p, n, D3DXIFF_JPG, image, why);
    if (n >= 2 && p[0] == 'B' && p[1] == 'M')
        return BmpIsComplete(p, n, why) ? ReadWithStb(p, n, D3DXIFF_BMP, image, why) : 0;
    if (HasExtension(szName, "tga"))
        return TgaIsComplete(p, n, why) ? ReadWithStb(p, n, D3DXIFF_TGA, image, why) : 0;
    why = "unknown image kind";
    return 0;
}

int DecodeCubeImageFile(const BYTE* p, size_t n, CImage& image, std::string& why) {
    // The same reader as for flat files, but with bCube set it insists on six square faces.
    if (n >= 4 && std::memcmp(p, "DDS ", 4) == 0) return ReadDds(p, n, true, image, why);
    why = "cube textures are read from DDS files only";
    return 0;
}

}  // namespace platform::d3dx
