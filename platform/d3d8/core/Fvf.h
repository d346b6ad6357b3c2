#pragma once
// Layout of a flexible vertex format: byte offsets of each element and the stride, in the order
// Direct3D packs them (position, blend weights, normal, point size, diffuse, specular, texture sets).
#include <kv/d3d8/D3D8Types.h>

namespace platform::d3d {

struct CFvfLayout {
    UINT nStride = 0;
    bool bRhw = false;       // XYZRHW: screen-space x, y, z and 1/w
    UINT nBlendWeights = 0;  // floats after the position (XYZB1..5, less the UBYTE4 indices)
    int nBlendWeight = -1;   // offsets; -1 when absent
    int nBlendIndices = -1;  // LASTBETA_UBYTE4: the last beta holds four byte indices
    int nNormal = -1;
    int nPointSize = -1;
    int nDiffuse = -1;   // BGRA bytes
    int nSpecular = -1;  // BGRA bytes
    UINT nTexCount = 0;
    int anTexOffset[8] = {};
    int anTexSize[8] = {};  // components per set, 1..4
};

// False for FVFs without a position, with more than 8 texture sets, with reserved bits, or with
// LASTBETA_UBYTE4 on a position that has no betas.
[[nodiscard]] bool DecodeFvf(DWORD fvf, CFvfLayout& layout);

// Vertices used by nPrims primitives of the type; 0 for an unknown type.
[[nodiscard]] UINT VertexCountFor(D3DPRIMITIVETYPE type, UINT nPrims);

}  // namespace platform::d3d
