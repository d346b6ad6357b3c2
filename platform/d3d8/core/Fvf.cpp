#include "core/Fvf.h"

namespace platform::d3d {

bool DecodeFvf(DWORD fvf, CFvfLayout& layout) {
    CFvfLayout l;
    if (fvf & (D3DFVF_RESERVED0 | 0xFF000000u))  // stray bits above the coordinate sizes
        return false;
    UINT off = 0;
    switch (fvf & D3DFVF_POSITION_MASK) {
        case D3DFVF_XYZ:
            off = 12;
            break;
        case D3DFVF_XYZRHW:
            off = 16;
            l.bRhw = true;
            break;
        case D3DFVF_XYZB1:
            off = 16;
            break;
        case D3DFVF_XYZB2:
            off = 20;
            break;
        case D3DFVF_XYZB3:
            off = 24;
            break;
        case D3DFVF_XYZB4:
            off = 28;
            break;
        case D3DFVF_XYZB5:
            off = 32;
            break;
        default:
            return false;
    }
    if (fvf & D3DFVF_NORMAL) {
        l.nNormal = static_cast<int>(off);
        off += 12;
    }
    if (fvf & D3DFVF_PSIZE) off += 4;
    if (fvf & D3DFVF_DIFFUSE) {
        l.nDiffuse = static_cast<int>(off);
        off += 4;
    }
    if (fvf & D3DFVF_SPECULAR) {
        l.nSpecular = static_cast<int>(off);
        off += 4;
    }
    l.nTexCount = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    if (l.nTexCount > 8) return false;
    for (UINT i = 0; i < l.nTexCount; ++i) {
        static constexpr int kSizes[4] = {2, 3, 4, 1};
        l.anTexSize[i] = kSizes[(fvf >> (16 + 2 * i)) & 3];
        l.anTexOffset[i] = static_cast<int>(off);
        off += 4 * static_cast<UINT>(l.anTexSize[i]);
    }
    l.nStride = off;
    layout = l;
    return true;
}

UINT VertexCountFor(D3DPRIMITIVETYPE type, UINT nPrims) {
    if (nPrims == 0) return 0;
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
