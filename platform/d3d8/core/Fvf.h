#pragma once
// Layout of a flexible vertex format: byte offsets of each element and the stride.
#include <kv/d3d8/D3D8Types.h>

namespace platform::d3d {

struct CFvfLayout {
    UINT nStride = 0;
    bool bRhw = false;  // XYZRHW: screen-space x, y, z and 1/w
    int nNormal = -1;   // offsets; -1 when absent
    int nDiffuse = -1;
    int nSpecular = -1;
    UINT nTexCount = 0;
    int anTexOffset[8] = {};
    int anTexSize[8] = {};  // components per set, 1..4
};

// False for FVFs without a position, with more than 8 texture sets or with reserved bits.
[[nodiscard]] bool DecodeFvf(DWORD fvf, CFvfLayout& layout);

// Vertices used by nPrims primitives of the type; 0 for an unknown type.
[[nodiscard]] UINT VertexCountFor(D3DPRIMITIVETYPE type, UINT nPrims);

}  // namespace platform::d3d
