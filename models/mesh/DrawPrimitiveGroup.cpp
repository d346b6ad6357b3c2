/*
 * Turns one primitive group into at most one indexed draw call, with the count function choosing
 * type and number of triangles.
 */
#include "models/mesh/DrawPrimitiveGroup.h"

#include "engine/renderer/Renderer.h"

UINT PrimitiveGroupDrawCount(const PrimitiveGroup& group, D3DPRIMITIVETYPE& type) {
    // Also keeps the unsigned subtraction below from wrapping for 0 or 1 indices. Seven indices
    // give 2 triangles as a list and 5 as a strip or fan.
    if (group.indexCount < 3) return 0;
    switch (group.type) {
        case PT_LIST:
            type = D3DPT_TRIANGLELIST;
            return group.indexCount / 3;
        case PT_STRIP:
            type = D3DPT_TRIANGLESTRIP;
            return group.indexCount - 2;
        case PT_FAN:
            type = D3DPT_TRIANGLEFAN;
            return group.indexCount - 2;
        default:
            return 0;  // kept as read; draws nothing
    }
}

HRESULT DrawPrimitiveGroup(CRenderer* pRenderer, const PrimitiveGroup& group, UINT nMinIndex, UINT nVertices,
                           UINT nStartIndex) {
    D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
    const UINT nPrimitives = PrimitiveGroupDrawCount(group, type);
    if (nPrimitives == 0 || pRenderer == nullptr) return D3D_OK;
    return pRenderer->DrawIndexedPrimitive(type, nMinIndex, nVertices, nStartIndex, nPrimitives);
}
