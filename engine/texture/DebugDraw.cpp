#include "engine/texture/DebugDraw.h"

#include <cmath>

#include "engine/renderer/Renderer.h"

namespace {

constexpr int kCircleVertices = 30;
constexpr float kCircleStep = 0.21666157f;  // 2 pi / 29: vertex 29 meets vertex 0

void DrawLines(CRenderer* pRenderer, D3DPRIMITIVETYPE type, UINT nLines, const CDebugVertex* pVertices) {
    (void)pRenderer->DrawPrimitiveUP(type, nLines, pVertices, sizeof(CDebugVertex));
}

}  // namespace

int DrawDebugCircle(CRenderer* pRenderer, const CVector3& vCentre, float fRadius, uint32_t dwColor) {
    const CMatrix4& view = pRenderer->m_matView;
    const CVector3 vRight = CVector3(view.m[0][0], view.m[1][0], view.m[2][0]).Normalize();
    const CVector3 vUp = CVector3(view.m[0][1], view.m[1][1], view.m[2][1]).Normalize();
    CDebugVertex vertices[kCircleVertices];
    for (int i = 0; i < kCircleVertices; ++i) {
        const float a = static_cast<float>(i) * kCircleStep;
        vertices[i] = CDebugVertex(
            vCentre.Add(vRight.Scale(fRadius * std::cos(a))).Add(vUp.Scale(fRadius * std::sin(a))), dwColor);
    }
    (void)pRenderer->SetVertexShader(DEBUGVERTEX_FVF);
    DrawLines(pRenderer, D3DPT_LINESTRIP, kCircleVertices - 1, vertices);
    return 1;
}

int DrawDebugBox(CRenderer* pRenderer, const CVector3& vMin, const CVector3& vMax, uint32_t dwColor) {
    (void)pRenderer->SetTexture(0, nullptr);
    (void)pRenderer->SetVertexShader(DEBUGVERTEX_FVF);
    for (float z : {vMax.z, vMin.z}) {
        const CDebugVertex face[5] = {
            {{vMin.x, vMax.y, z}, dwColor}, {{vMax.x, vMax.y, z}, dwColor}, {{vMax.x, vMin.y, z}, dwColor},
            {{vMin.x, vMin.y, z}, dwColor}, {{vMin.x, vMax.y, z}, dwColor},
        };
        DrawLines(pRenderer, D3DPT_LINESTRIP, 4, face);
    }
    const CDebugVertex edges[8] = {
        {{vMin.x, vMin.y, vMin.z}, dwColor}, {{vMin.x, vMin.y, vMax.z}, dwColor},
        {{vMin.x, vMax.y, vMin.z}, dwColor}, {{vMin.x, vMax.y, vMax.z}, dwColor},
        {{vMax.x, vMax.y, vMin.z}, dwColor}, {{vMax.x, vMax.y, vMax.z}, dwColor},
        {{vMax.x, vMin.y, vMin.z}, dwColor}, {{vMax.x, vMin.y, vMax.z}, dwColor},
    };
    DrawLines(pRenderer, D3DPT_LINELIST, 4, edges);
    return 1;
}

int DrawDebugAxes(CRenderer* pRenderer, float fLength) {
    (void)pRenderer->SetTexture(0, nullptr);
    (void)pRenderer->SetVertexShader(DEBUGVERTEX_FVF);
    const CVector3 vOrigin;
    const CDebugVertex axes[6] = {
        {vOrigin, 0xFFFF0000u}, {{fLength, 0.0f, 0.0f}, 0xFFFF0000u},
        {vOrigin, 0xFF00FF00u}, {{0.0f, fLength, 0.0f}, 0xFF00FF00u},
        {vOrigin, 0xFF0000FFu}, {{0.0f, 0.0f, fLength}, 0xFF0000FFu},
    };
    DrawLines(pRenderer, D3DPT_LINELIST, 3, axes);
    return 1;
}
