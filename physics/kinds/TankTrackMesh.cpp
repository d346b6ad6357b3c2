/*
 * Scrolls a part model's texture through the transform of texture stage 0; the offset must be set
 * before BeginRender, and EndRender must follow the draw.
 */
#include "physics/kinds/TankTrackMesh.h"

#include "engine/renderer/Renderer.h"

CTankTrackMesh::CTankTrackMesh(CPartMesh* pMesh) : CPartModel(pMesh) {}

// An offset of 0.25 maps (u, v) to (u, v + 0.25).
CMatrix4 CTankTrackMesh::ScrollMatrix(float fOffset) {
    CMatrix4 m = CMatrix4::Identity();
    // With two coordinates the third row carries the translation of (u, v).
    m.m[2][1] = fOffset;
    return m;
}

void CTankTrackMesh::BeginRender(CRenderer* pRenderer) {
    if (pRenderer == nullptr) return;
    (void)pRenderer->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    const CMatrix4 m = ScrollMatrix(m_fScrollOffset);
    (void)pRenderer->SetTransform(D3DTS_TEXTURE0, &m);
}

void CTankTrackMesh::EndRender(CRenderer* pRenderer) {
    if (pRenderer == nullptr) return;
    (void)pRenderer->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
}
