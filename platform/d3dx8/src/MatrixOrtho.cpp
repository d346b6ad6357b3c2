#include <kv/d3dx8/D3DX8Math.h>

D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* pOut, float w, float h, float zn, float zf) {
    D3DXMATRIX m{};
    m.m[0][0] = 2.0f / w;
    m.m[1][1] = 2.0f / h;
    m.m[2][2] = 1.0f / (zf - zn);
    m.m[3][2] = zn / (zn - zf);  // the row-vector translation: zn lands on depth 0
    m.m[3][3] = 1.0f;
    *pOut = m;
    return pOut;
}
