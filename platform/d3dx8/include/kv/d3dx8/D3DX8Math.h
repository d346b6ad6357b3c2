#pragma once
// The D3DX matrix helpers the client calls; everything else uses the engine's own matrix maths.
#include <kv/d3d8/D3D8Types.h>

struct D3DXMATRIX : public D3DMATRIX {};

// Left-handed orthographic projection for row vectors: x in -w/2..w/2 and y in -h/2..h/2 map to
// -1..1, z in zn..zf maps to 0..1, w stays 1. zn == zf divides by zero
// (the caller fits the box first), as D3DX does. Returns pOut.
D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* pOut, float w, float h, float zn, float zf);
