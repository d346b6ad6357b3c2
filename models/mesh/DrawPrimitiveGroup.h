#pragma once
// One primitive group drawn by its type through the device wrapper, as every owner of nodes
// draws them: a list as index count / 3 triangles, a strip or fan as index count - 2.
#include <kv/d3d8/D3D8Types.h>
#include <kv/tristrip/NvTriStrip.h>

class CRenderer;

// The Direct3D primitive type and count of a group; 0 (and type untouched) below 3 indices or
// for an unknown type, which then draws nothing.
[[nodiscard]] UINT PrimitiveGroupDrawCount(const PrimitiveGroup& group, D3DPRIMITIVETYPE& type);
// Draws the group from the index buffer the caller set, its first index at nStartIndex, over
// nVertices vertices from nMinIndex. Returns the device's result, or D3D_OK without a call when
// the group draws nothing.
HRESULT DrawPrimitiveGroup(CRenderer* pRenderer, const PrimitiveGroup& group, UINT nMinIndex, UINT nVertices,
                           UINT nStartIndex);
