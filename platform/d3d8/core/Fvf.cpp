/*
 * Turns a packed vertex format code into byte offsets and a stride, and a primitive count into a
 * vertex count. Both functions are pure arithmetic on their arguments and hold no state.
 */
#include "core/Fvf.h"

namespace platform::d3d {

bool DecodeFvf(DWORD fvf, CFvfLayout& layout) {
    // Built in a local and copied out only at the end, so a rejected format leaves the caller's
    // layout untouched.
    CFvfLayout l;
    if (fvf & (D3DFVF_RESERVED0 | D3DFVF_RESERVED2)) return false;
    UINT nBetas = 0;
    switch (fvf & D3DFVF_POSITION_MASK) {
        case D3DFVF_XYZ:
            break;
        case D3DFVF_XYZRHW:
            l.bRhw = true;
            break;
        case D3DFVF_XYZB1:
        case D3DFVF_XYZB2:
        case D3DFVF_XYZB3:
        case D3DFVF_XYZB4:
        case D3DFVF_XYZB5:
            // The position codes step by 2: XYZB3 is 0xA and XYZB1 is 0x6, so (0xA - 0x6) / 2 + 1
            // = 3.
            nBetas = ((fvf & D3DFVF_POSITION_MASK) - D3DFVF_XYZB1) / 2 + 1;
            break;
        default:
            return false;
    }
    const bool bUbyte4 = (fvf & D3DFVF_LASTBETA_UBYTE4) != 0;
    if (bUbyte4 && nBetas == 0) return false;
    UINT off = l.bRhw ? 16 : 12;
    l.nBlendWeights = nBetas - (bUbyte4 ? 1 : 0);
    if (l.nBlendWeights > 0) l.nBlendWeight = static_cast<int>(off);
    off += 4 * l.nBlendWeights;
    if (bUbyte4) {
        l.nBlendIndices = static_cast<int>(off);
        off += 4;
    }
    // Records the running offset and then advances it, so the order of the calls below is the
    // packing order.
    auto take = [&off](int& slot, UINT nBytes) {
        slot = static_cast<int>(off);
        off += nBytes;
    };
    if (fvf & D3DFVF_NORMAL) take(l.nNormal, 12);
    if (fvf & D3DFVF_PSIZE) take(l.nPointSize, 4);
    if (fvf & D3DFVF_DIFFUSE) take(l.nDiffuse, 4);
    if (fvf & D3DFVF_SPECULAR) take(l.nSpecular, 4);
    l.nTexCount = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    // Must come before the loop, since the layout's arrays hold 8 sets and the count field can
    // reach 15.
    if (l.nTexCount > 8) return false;
    for (UINT i = 0; i < l.nTexCount; ++i) {
        // The two size bits of set i: 0 two floats, 1 three, 2 four, 3 one.
        static constexpr int kSizes[4] = {2, 3, 4, 1};
        l.anTexSize[i] = kSizes[(fvf >> (16 + 2 * i)) & 3];
        take(l.anTexOffset[i], 4 * static_cast<UINT>(l.anTexSize[i]));
    }
    // XYZB2 with UBYTE4 indices, a normal and one two-float set gives weight 12, indices 16,
    // normal 20, texture 32 and stride 40.
    l.nStride = off;
    layout = l;
    return true;
}

UINT VertexCountFor(D3DPRIMITIVETYPE type, UINT nPrims) {
    if (nPrims == 0 || nPrims > (1u << 28)) return 0;  // keeps nPrims × 3 far from wrapping
    switch (type) {
        case D3DPT_POINTLIST:
            return nPrims;
        case D3DPT_LINELIST:
            return nPrims * 2;
        case D3DPT_LINESTRIP:
            return nPrims + 1;
        case D3DPT_TRIANGLELIST:
            return nPrims * 3;
        case D3DPT_TRIANGLESTRIP:
        case D3DPT_TRIANGLEFAN:
            return nPrims + 2;
        default:
            return 0;
    }
}

}  // namespace platform::d3d
