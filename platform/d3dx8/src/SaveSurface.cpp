// D3DXSaveSurfaceToFileA as a 24-bit bottom-up BMP, the form the screenshot converter reads.
#include <kv/crt/Stdio.h>
#include <kv/d3dx8/D3DX8.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Appends the low 16 bits of v, low byte first as BMP wants its fields. Higher bits are masked
// off, which lets Put32 pass its whole value for the lower half.
void Put16(std::string& s, uint32_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string& s, uint32_t v) {
    Put16(s, v);
    Put16(s, v >> 16);
}

// Closes the file on the path where fwrite falls short. unique_ptr does not call it for a null
// pointer, so a failed open needs no extra check.
struct CFileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

}  // namespace

HRESULT D3DXSaveSurfaceToFileA(LPCSTR pDestFile, D3DXIMAGE_FILEFORMAT DestFormat,
                               IDirect3DSurface8* pSrcSurface, const PALETTEENTRY* pSrcPalette,
                               const RECT* pSrcRect) {
    if (!pDestFile || !pSrcSurface || DestFormat != D3DXIFF_BMP || pSrcPalette) return D3DERR_INVALIDCALL;
    std::vector<uint32_t> argb;
    UINT w = 0, h = 0;
    if (!platform::d3d::ReadSurfacePixels(pSrcSurface, argb, w, h) || w == 0 || h == 0)
        return D3DERR_INVALIDCALL;
    // A source rectangle is accepted when it covers the whole surface; a partial one is refused,
    // since the loop below has no cropping.
    if (pSrcRect && (pSrcRect->left != 0 || pSrcRect->top != 0 || pSrcRect->right != static_cast<LONG>(w) ||
                     pSrcRect->bottom != static_cast<LONG>(h)))
        return D3DERR_INVALIDCALL;
    // BMP rows are padded to a multiple of 4 bytes. For w = 5 the 15 colour bytes give (15 + 3) &
    // ~3 = 16, so one zero byte is appended per row; for w = 8 the 24 bytes need none.
    const uint32_t nStride = (w * 3 + 3) & ~3u;
    std::string s = "BM";
    Put32(s, 54 + nStride * h);
    Put32(s, 0);
    Put32(s, 54);
    Put32(s, 40);
    Put32(s, w);
    Put32(s, h);
    Put16(s, 1);
    Put16(s, 24);
    Put32(s, 0);
    Put32(s, nStride * h);
    Put32(s, 2835);
    Put32(s, 2835);
    Put32(s, 0);
    Put32(s, 0);
    s.reserve(s.size() + static_cast<size_t>(nStride) * h);
    for (UINT row = 0; row < h; ++row) {
        // A positive height in the header means bottom-up rows, so the last surface row goes out
        // first. With h = 4, row 0 reads from pixel 3 * w.
        const uint32_t* line = argb.data() + static_cast<size_t>(h - 1 - row) * w;
        for (UINT x = 0; x < w; ++x) {
            s.push_back(static_cast<char>(line[x] & 0xFF));
            s.push_back(static_cast<char>((line[x] >> 8) & 0xFF));
            s.push_back(static_cast<char>((line[x] >> 16) & 0xFF));
        }
        s.append(nStride - w * 3, '\0');
    }
    std::unique_ptr<FILE, CFileCloser> f(kv_fopen(pDestFile, "wb"));
    if (!f || std::fwrite(s.data(), 1, s.size(), f.get()) != s.size()) return E_FAIL;
    // Buffered data may reach the disk just here, so the result of fclose decides success.
    // release() gives up ownership first, or the deleter would close the file a second time.
    return std::fclose(f.release()) == 0 ? D3D_OK : E_FAIL;
}
