/*
 * Reads files into memory under a size limit, reports the ones that are refused, and encodes ARGB
 * pixels as texture levels. EncodeLevel sends DXT formats to EncodeDxt, which gathers each 4×4
 * block through BlockToRgba and compresses it with stb_dxt; other formats go to EncodeFromArgb.
 * Nothing is kept between calls.
 */
#include "LoaderSupport.h"

#include <kv/crt/Stdio.h>
#include <kv/d3d8/Formats.h>
#include <kv/d3dx8/D3DX8.h>

#include <stb_dxt.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace platform::d3dx {
namespace {

constexpr size_t kMaxFileBytes = 256u << 20;

// Lets unique_ptr close the file on every return path; it is not called for a null pointer.
struct CFileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

}  // namespace

bool ReadWholeFile(const char* szPath, std::vector<BYTE>& bytes) {
    std::unique_ptr<FILE, CFileCloser> f(kv_fopen(szPath, "rb"));
    if (!f) return false;
    bytes.clear();
    BYTE chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f.get())) > 0) {
        // Tested before appending, so memory stays bounded without asking for the file's size
        // first. On false, bytes may hold part of the file and must not be used.
        if (bytes.size() + n > kMaxFileBytes) return false;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    return !std::ferror(f.get());
}

HRESULT Refuse(const char* szFile, const char* szWhy) {
    std::fprintf(stderr, "D3DX: cannot load texture \"%s\": %s\n", szFile ? szFile : "(null)", szWhy);
    return D3DXERR_INVALIDDATA;
}

namespace {

// 16 ARGB texels of a 4×4 block to stb's RGBA byte order.
void BlockToRgba(const uint32_t* argb, UINT w, UINT h, UINT bx, UINT by, unsigned char rgba[64]) {
    for (UINT y = 0; y < 4; ++y)
        for (UINT x = 0; x < 4; ++x) {
            // Blocks reaching past the edge repeat the last column or row: a level 2 wide reads
            // columns 0, 1, 1, 1. Both w and h must be at least 1, or the unsigned w - 1 wraps.
            const UINT sx = std::min(bx * 4 + x, w - 1), sy = std::min(by * 4 + y, h - 1);
            const uint32_t c = argb[static_cast<size_t>(sy) * w + sx];
            unsigned char* o = rgba + (y * 4 + x) * 4;
            o[0] = static_cast<unsigned char>(c >> 16);
            o[1] = static_cast<unsigned char>(c >> 8);
            o[2] = static_cast<unsigned char>(c);
            o[3] = static_cast<unsigned char>(c >> 24);
        }
}

void EncodeDxt(D3DFORMAT format, const std::vector<uint32_t>& argb, UINT w, UINT h, BYTE* pDst, UINT nPitch) {
    unsigned char rgba[64];
    // Rounded up, so 5 rows of pixels make 2 rows of blocks; nPitch is the distance between rows
    // of blocks.
    for (UINT by = 0; by < (h + 3) / 4; ++by)
        for (UINT bx = 0; bx < (w + 3) / 4; ++bx) {
            BlockToRgba(argb.data(), w, h, bx, by, rgba);
            BYTE* out = pDst + static_cast<size_t>(by) * nPitch + bx * (format == D3DFMT_DXT1 ? 8 : 16);
            if (format == D3DFMT_DXT1) {
                stb_compress_dxt_block(out, rgba, 0, STB_DXT_HIGHQUAL);
            } else if (format == D3DFMT_DXT5) {
                // The 1 makes stb write an alpha block before the colours, 16 bytes in all; with 0
                // it writes the 8 colour bytes alone.
                stb_compress_dxt_block(out, rgba, 1, STB_DXT_HIGHQUAL);
            } else {  // DXT3: explicit 4-bit alpha, then the colour block
                // Two texels share a byte, the first in the low half: alphas 0xFF and 0x80 give
                // 0x8F.
                for (int i = 0; i < 8; ++i)
                    out[i] =
                        static_cast<BYTE>((rgba[(2 * i) * 4 + 3] >> 4) | (rgba[(2 * i + 1) * 4 + 3] & 0xF0));
                stb_compress_dxt_block(out + 8, rgba, 0, STB_DXT_HIGHQUAL);
            }
        }
}

}  // namespace

bool EncodeLevel(D3DFORMAT format, const std::vector<uint32_t>& argb, UINT w, UINT h, BYTE* pDst,
                 UINT nPitch) {
    if (d3d::IsDxtFormat(format)) {
        EncodeDxt(format, argb, w, h, pDst, nPitch);
        return true;
    }
    return d3d::EncodeFromArgb(format, argb.data(), w, h, pDst, nPitch);
}

}  // namespace platform::d3dx
