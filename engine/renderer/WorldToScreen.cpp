/*
 * Projects a world point to back buffer pixels by view, projection and the divide by w, flipping y
 * because screen rows grow downwards.
 */
#include "engine/renderer/WorldToScreen.h"

#include "engine/renderer/Renderer.h"

CVector4* WorldToScreen(CVector4* pOut, const CRenderer* pRenderer, const CVector3& p) {
    const CMatrix4 m = pRenderer->m_matView.Multiply(pRenderer->m_matProj);
    const CVector4 v = m.Transform(p);
    // The integer division comes first: a width of 1025 gives 512, not 512.5.
    const float fHalfW = static_cast<float>(pRenderer->m_d3dsdBackBuffer.Width / 2);
    const float fHalfH = static_cast<float>(pRenderer->m_d3dsdBackBuffer.Height / 2);
    *pOut = CVector4((v.x / v.w + 1.0f) * fHalfW, (1.0f - v.y / v.w) * fHalfH, v.z / v.w, v.w);
    return pOut;
}
