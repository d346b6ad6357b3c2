// Format tables and the CPU codecs, including the DXT1/3/5 block decoder used when the GPU path
// has no compressed upload and by tests that read texels back.
#include <kv/d3d8/Formats.h>

#include <algorithm>
#include <cstring>

namespace platform::d3d {
namespace {

// Describes the memory layout of the pixel formats and converts pixels to and from 32-bit ARGB
// with alpha in the top byte. DecodeToArgb sends DXT data block by block through DecodeDxtBlock,
// which builds its colours with DxtPalette, and handles the other formats pixel by pixel.
// EncodeFromArgb goes the other way for uncompressed formats only. Narrow channels are widened by
// repeating their top bits, so that full scale stays full scale: 5-bit 31 becomes 248 | 7 = 255,
// and 16 becomes 128 | 4 = 132. Nothing is kept between calls.
uint32_t Expand(uint32_t v, int bits) {  // n-bit channel to 8 bits with bit replication
    switch (bits) {
        case 1:
            return v ? 255u : 0u;
        case 4:
            return v * 17u;
        case 5:
            return (v << 3) | (v >> 2);
        case 6:
            return (v << 2) | (v >> 4);
        default:
            return v;
    }
}

// Each channel must already be within 0 to 255; nothing is masked, so a larger value would spill
// into its neighbour.
uint32_t Pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Builds the value from single bytes, low byte first, so the address needs no alignment and the
// host's byte order does not matter.
uint16_t ReadU16(const BYTE* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Bits above the low 16 are dropped.
void WriteU16(BYTE* p, uint32_t v) {
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
}

uint32_t Rgb565ToArgb(uint16_t c) {
    return Pack(255, Expand((c >> 11) & 31, 5), Expand((c >> 5) & 63, 6), Expand(c & 31, 5));
}

// The four colours of a DXT colour block; bOpaqueOnly forces the four-colour mode (DXT3/5).
void DxtPalette(const BYTE* pBlock, bool bOpaqueOnly, uint32_t pal[4]) {
    const uint16_t c0 = ReadU16(pBlock), c1 = ReadU16(pBlock + 2);
    pal[0] = Rgb565ToArgb(c0);
    pal[1] = Rgb565ToArgb(c1);
    auto ch = [](uint32_t c, int s) { return (c >> s) & 0xFFu; };
    // The order of the two raw 16-bit values selects the mode, so they are compared before
    // expansion. Equal values select the three-colour mode unless bOpaqueOnly is set.
    if (c0 > c1 || bOpaqueOnly) {
        for (int k = 0; k < 2; ++k) {
            // The weights are 2:1 for entry 2 and 1:2 for entry 3. With reds of 255 and 0 the
            // entries get 170 and 85.
            const uint32_t w0 = k == 0 ? 2 : 1, w1 = 3 - w0;
            pal[2 + k] = Pack(255, (w0 * ch(pal[0], 16) + w1 * ch(pal[1], 16)) / 3,
                              (w0 * ch(pal[0], 8) + w1 * ch(pal[1], 8)) / 3,
                              (w0 * ch(pal[0], 0) + w1 * ch(pal[1], 0)) / 3);
        }
    } else {
        // Three-colour mode: entry 2 is the midpoint, rounded down, so 255 and 0 give 127.
        pal[2] = Pack(255, (ch(pal[0], 16) + ch(pal[1], 16)) / 2, (ch(pal[0], 8) + ch(pal[1], 8)) / 2,
                      (ch(pal[0], 0) + ch(pal[1], 0)) / 2);
        pal[3] = 0;  // transparent black
    }
}

void DecodeDxtBlock(D3DFORMAT format, const BYTE* pBlock, uint32_t out[16]) {
    // DXT1 blocks are 8 bytes of colour; the other formats put 8 bytes of alpha in front of them.
    const BYTE* pColour = format == D3DFMT_DXT1 ? pBlock : pBlock + 8;
    uint32_t pal[4];
    DxtPalette(pColour, format != D3DFMT_DXT1, pal);
    // The last byte is widened to unsigned first, because shifting it by 24 as an int could reach
    // the sign bit.
    const uint32_t bits =
        pColour[4] | (pColour[5] << 8) | (pColour[6] << 16) | (static_cast<uint32_t>(pColour[7]) << 24);
    // Two bits per texel, row by row from the top left, with texel 0 in the lowest bits.
    for (int i = 0; i < 16; ++i) out[i] = pal[(bits >> (2 * i)) & 3];
    if (format == D3DFMT_DXT3 || format == D3DFMT_DXT2) {
        for (int i = 0; i < 16; ++i) {
            // Two texels share a byte, the even one in the low half: texel 5 reads the high half
            // of byte 2.
            const uint32_t a = (pBlock[i / 2] >> ((i & 1) * 4)) & 0xF;
            out[i] = (out[i] & 0x00FFFFFFu) | (Expand(a, 4) << 24);
        }
    } else if (format == D3DFMT_DXT5 || format == D3DFMT_DXT4) {
        uint32_t a[8];
        a[0] = pBlock[0];
        a[1] = pBlock[1];
        if (a[0] > a[1]) {
            // Eight-value mode: six steps between the end points fill entries 2 to 7. End points
            // 70 and 0 give 60, 50, 40, 30, 20 and 10.
            for (int k = 1; k < 7; ++k) a[1 + k] = ((7 - k) * a[0] + k * a[1]) / 7;
        } else {
            // Six-value mode: four steps fill entries 2 to 5, and the last two are fixed at 0 and
            // 255. End points 0 and 100 give 20, 40, 60 and 80.
            for (int k = 1; k < 5; ++k) a[1 + k] = ((5 - k) * a[0] + k * a[1]) / 5;
            a[6] = 0;
            a[7] = 255;
        }
        uint64_t idx = 0;
        // The 3-bit codes cross byte boundaries (texel 2 uses bits 6 to 8), so the six bytes are
        // joined into one 48-bit number first.
        for (int k = 0; k < 6; ++k) idx |= static_cast<uint64_t>(pBlock[2 + k]) << (8 * k);
        for (int i = 0; i < 16; ++i) out[i] = (out[i] & 0x00FFFFFFu) | (a[(idx >> (3 * i)) & 7] << 24);
    }
}

}  // namespace

// The gate for both codecs and for the adapter's plain texture check. A format added here also
// needs a size in BytesPerPixel and a case in each codec, or its own block path.
bool IsTextureFormat(D3DFORMAT format) {
    switch (format) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
        case D3DFMT_R5G6B5:
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5:
        case D3DFMT_A4R4G4B4:
        case D3DFMT_X4R4G4B4:
        case D3DFMT_R8G8B8:
        case D3DFMT_L8:
        case D3DFMT_A8L8:
        case D3DFMT_A8:
        case D3DFMT_DXT1:
        case D3DFMT_DXT3:
        case D3DFMT_DXT5:
            return true;
        default:
            return false;
    }
}

bool IsDxtFormat(D3DFORMAT format) {
    return format == D3DFMT_DXT1 || format == D3DFMT_DXT3 || format == D3DFMT_DXT5;
}

// Says only that a format is a depth format. Whether the adapter offers it is a separate question,
// which CDirect3D8 puts to IsOfferedDepthFormat.
bool IsDepthFormat(D3DFORMAT format) {
    switch (format) {
        case D3DFMT_D16:
        case D3DFMT_D16_LOCKABLE:
        case D3DFMT_D15S1:
        case D3DFMT_D24X8:
        case D3DFMT_D24S8:
        case D3DFMT_D24X4S4:
        case D3DFMT_D32:
            return true;
        default:
            return false;
    }
}

UINT BytesPerPixel(D3DFORMAT format) {
    switch (format) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
            return 4;
        case D3DFMT_R8G8B8:
            return 3;
        case D3DFMT_R5G6B5:
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5:
        case D3DFMT_A4R4G4B4:
        case D3DFMT_X4R4G4B4:
        case D3DFMT_A8L8:
            return 2;
        case D3DFMT_L8:
        case D3DFMT_A8:
            return 1;
        default:
            // Zero means there is no whole-byte pixel size: DXT, depth and unknown formats.
            // RowCount relies on it to give 0 rows for formats it cannot lay out.
            return 0;
    }
}

UINT RowPitch(D3DFORMAT format, UINT nWidth) {
    // A DXT row is a row of 4x4 blocks, rounded up and never less than one: 5 pixels of DXT1 take
    // 2 blocks, or 16 bytes. Other rows get no padding, so 3 pixels of R8G8B8 take 9 bytes.
    if (IsDxtFormat(format)) return std::max(1u, (nWidth + 3) / 4) * (format == D3DFMT_DXT1 ? 8u : 16u);
    return BytesPerPixel(format) * nWidth;
}

UINT RowCount(D3DFORMAT format, UINT nHeight) {
    // Counts rows of blocks, to match the pitch above: a height of 6 gives 2.
    if (IsDxtFormat(format)) return std::max(1u, (nHeight + 3) / 4);
    return BytesPerPixel(format) ? nHeight : 0;
}

size_t LevelBytes(D3DFORMAT format, UINT nWidth, UINT nHeight) {
    // Widened before the multiplication, so the product is formed in size_t. A 16x16 DXT5 level is
    // 64 * 4 = 256 bytes.
    return static_cast<size_t>(RowPitch(format, nWidth)) * RowCount(format, nHeight);
}

UINT FullChainLevels(UINT nWidth, UINT nHeight) {
    UINT n = 1;
    // Follows the longer side down to 1: 256x64 takes 8 halvings and so has 9 levels. A size of
    // zero still counts as one level.
    for (UINT m = std::max(nWidth, nHeight); m > 1; m /= 2) ++n;
    return n;
}

bool HasAlpha(D3DFORMAT format) {
    switch (format) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_A1R5G5B5:
        case D3DFMT_A4R4G4B4:
        case D3DFMT_A8L8:
        case D3DFMT_A8:
        // DXT1 counts because its three-colour blocks have a transparent entry, even though it
        // stores no separate alpha.
        case D3DFMT_DXT1:
        case D3DFMT_DXT3:
        case D3DFMT_DXT5:
            return true;
        default:
            return false;
    }
}

// nPitch applies to the source only; pArgb must hold nWidth * nHeight pixels without gaps. An
// unsupported format returns false before anything is written.
bool DecodeToArgb(D3DFORMAT format, const BYTE* pSrc, UINT nPitch, UINT nWidth, UINT nHeight,
                  uint32_t* pArgb) {
    if (!IsTextureFormat(format)) return false;
    if (IsDxtFormat(format)) {
        const UINT nBlockBytes = format == D3DFMT_DXT1 ? 8 : 16;
        uint32_t block[16];
        for (UINT by = 0; by < RowCount(format, nHeight); ++by) {
            for (UINT bx = 0; bx < (nWidth + 3) / 4; ++bx) {
                // For DXT the pitch steps over a whole row of blocks, which is four rows of
                // pixels.
                DecodeDxtBlock(format, pSrc + static_cast<size_t>(by) * nPitch + bx * nBlockBytes, block);
                for (UINT py = 0; py < 4; ++py)
                    for (UINT px = 0; px < 4; ++px) {
                        const UINT x = bx * 4 + px, y = by * 4 + py;
                        // Blocks at the right and bottom edges may reach past the image. A 5x5
                        // image decodes 2x2 blocks, and the texels outside it are dropped here.
                        if (x < nWidth && y < nHeight)
                            pArgb[static_cast<size_t>(y) * nWidth + x] = block[py * 4 + px];
                    }
            }
        }
        return true;
    }
    for (UINT y = 0; y < nHeight; ++y) {
        const BYTE* p = pSrc + static_cast<size_t>(y) * nPitch;
        uint32_t* out = pArgb + static_cast<size_t>(y) * nWidth;
        for (UINT x = 0; x < nWidth; ++x) {
            uint32_t c = 0;
            switch (format) {
                case D3DFMT_A8R8G8B8:
                    // Copied rather than read through a cast pointer, since the pitch may leave
                    // the row unaligned. The bytes B, G, R, A form 0xAARRGGBB on a little-endian
                    // host.
                    std::memcpy(&c, p + x * 4, 4);
                    break;
                case D3DFMT_X8R8G8B8:
                    std::memcpy(&c, p + x * 4, 4);
                    // The fourth byte of this format carries no meaning, so alpha is forced to
                    // opaque.
                    c |= 0xFF000000u;
                    break;
                case D3DFMT_R8G8B8:
                    // Stored as B, G, R in memory, hence the reversed indices.
                    c = Pack(255, p[x * 3 + 2], p[x * 3 + 1], p[x * 3]);
                    break;
                case D3DFMT_R5G6B5:
                    c = Rgb565ToArgb(ReadU16(p + x * 2));
                    break;
                case D3DFMT_X1R5G5B5:
                case D3DFMT_A1R5G5B5: {
                    const uint32_t v = ReadU16(p + x * 2);
                    const uint32_t a = format == D3DFMT_A1R5G5B5 ? Expand(v >> 15, 1) : 255u;
                    c = Pack(a, Expand((v >> 10) & 31, 5), Expand((v >> 5) & 31, 5), Expand(v & 31, 5));
                    break;
                }
                case D3DFMT_A4R4G4B4:
                case D3DFMT_X4R4G4B4: {
                    const uint32_t v = ReadU16(p + x * 2);
                    const uint32_t a = format == D3DFMT_A4R4G4B4 ? Expand(v >> 12, 4) : 255u;
                    c = Pack(a, Expand((v >> 8) & 15, 4), Expand((v >> 4) & 15, 4), Expand(v & 15, 4));
                    break;
                }
                case D3DFMT_L8:
                    c = Pack(255, p[x], p[x], p[x]);
                    break;
                case D3DFMT_A8L8:
                    // Luminance is the first byte and alpha the second; the encoder writes the
                    // same order.
                    c = Pack(p[x * 2 + 1], p[x * 2], p[x * 2], p[x * 2]);
                    break;
                case D3DFMT_A8:
                    // An alpha-only texel decodes to black with its alpha, not to white.
                    c = Pack(p[x], 0, 0, 0);
                    break;
                default:
                    return false;
            }
            out[x] = c;
        }
    }
    return true;
}

// The mirror of DecodeToArgb, without DXT, which returns false. Here the ARGB side is the one
// without gaps, and nPitch belongs to the destination.
bool EncodeFromArgb(D3DFORMAT format, const uint32_t* pArgb, UINT nWidth, UINT nHeight, BYTE* pDst,
                    UINT nPitch) {
    if (!IsTextureFormat(format) || IsDxtFormat(format)) return false;
    for (UINT y = 0; y < nHeight; ++y) {
        BYTE* p = pDst + static_cast<size_t>(y) * nPitch;
        const uint32_t* in = pArgb + static_cast<size_t>(y) * nWidth;
        for (UINT x = 0; x < nWidth; ++x) {
            const uint32_t c = in[x];
            const uint32_t a = c >> 24, r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
            // The weights add up to 1000, so white stays 255 and the result fits a byte. The added
            // 500 rounds to nearest: pure green gives 150185 / 1000 = 150.
            const uint32_t l = (r * 299 + g * 587 + b * 114 + 500) / 1000;
            switch (format) {
                case D3DFMT_A8R8G8B8:
                    std::memcpy(p + x * 4, &c, 4);
                    break;
                case D3DFMT_X8R8G8B8: {
                    const uint32_t v = c | 0xFF000000u;
                    std::memcpy(p + x * 4, &v, 4);
                    break;
                }
                case D3DFMT_R8G8B8:
                    p[x * 3] = static_cast<BYTE>(b);
                    p[x * 3 + 1] = static_cast<BYTE>(g);
                    p[x * 3 + 2] = static_cast<BYTE>(r);
                    break;
                case D3DFMT_R5G6B5:
                    // Low bits are cut, not rounded. Values that came from Expand survive the
                    // round trip: 132 >> 3 gives back 16.
                    WriteU16(p + x * 2, ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
                    break;
                case D3DFMT_X1R5G5B5:
                    // The unused top bit is written as 1, so the same bits read as A1R5G5B5 would
                    // be opaque.
                    WriteU16(p + x * 2, 0x8000u | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
                    break;
                case D3DFMT_A1R5G5B5:
                    // Only the top bit of alpha is kept, which puts the threshold at 128: 127
                    // becomes 0 and 128 becomes 1.
                    WriteU16(p + x * 2, ((a >> 7) << 15) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
                    break;
                case D3DFMT_A4R4G4B4:
                    WriteU16(p + x * 2, ((a >> 4) << 12) | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4));
                    break;
                case D3DFMT_X4R4G4B4:
                    WriteU16(p + x * 2, 0xF000u | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4));
                    break;
                case D3DFMT_L8:
                    p[x] = static_cast<BYTE>(l);
                    break;
                case D3DFMT_A8L8:
                    p[x * 2] = static_cast<BYTE>(l);
                    p[x * 2 + 1] = static_cast<BYTE>(a);
                    break;
                case D3DFMT_A8:
                    p[x] = static_cast<BYTE>(a);
                    break;
                default:
                    return false;
            }
        }
    }
    return true;
}

}  // namespace platform::d3d
