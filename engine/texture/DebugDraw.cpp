/*
 * Computes the corner points of simple shapes into fixed arrays and draws them as lines. Each Draw
 * function fills a local array through its Build function, sets the vertex format and passes the
 * array to DrawLines. The arrays can live on the stack because DrawPrimitiveUP takes the vertices
 * during the call. Render state is not restored: the format stays set, and so does the empty
 * texture stage after a box or axes.
 */
#include "engine/texture/DebugDraw.h"

#include <cmath>

#include "engine/renderer/Renderer.h"

namespace {

constexpr float kCircleStep = 0.21666157f;  // 2 pi / 29: vertex 29 meets vertex 0

// nLines counts lines, not vertices: a strip reads nLines + 1 vertices and a list reads 2 *
// nLines, so the array must hold that many.
void DrawLines(CRenderer* pRenderer, D3DPRIMITIVETYPE type, UINT nLines, const CDebugVertex* pVertices) {
    (void)pRenderer->DrawPrimitiveUP(type, nLines, pVertices, sizeof(CDebugVertex));
}

}  // namespace

void BuildDebugCircle(const CMatrix4& matView, const CVector3& vCentre, float fRadius, uint32_t dwColor,
                      CDebugVertex (&circle)[DEBUGCIRCLE_VERTICES]) {
    // The view's first two columns are the camera's right and up axes in world space.
    const CVector3 vRight = CVector3(matView.m[0][0], matView.m[1][0], matView.m[2][0]).Normalize();
    const CVector3 vUp = CVector3(matView.m[0][1], matView.m[1][1], matView.m[2][1]).Normalize();
    for (int i = 0; i < DEBUGCIRCLE_VERTICES; ++i) {
        // Vertex 0 lies fRadius to the right of the centre, and vertex 7 (a = 1.517) almost
        // straight above it.
        const float a = static_cast<float>(i) * kCircleStep;
        circle[i] = CDebugVertex(
            vCentre.Add(vRight.Scale(fRadius * std::cos(a))).Add(vUp.Scale(fRadius * std::sin(a))), dwColor);
    }
}

void BuildDebugBox(const CVector3& vMin, const CVector3& vMax, uint32_t dwColor, CDebugVertex (&faces)[2][5],
                   CDebugVertex (&edges)[8]) {
    const float z[2] = {vMax.z, vMin.z};
    for (int f = 0; f < 2; ++f) {
        faces[f][0] = {{vMin.x, vMax.y, z[f]}, dwColor};
        faces[f][1] = {{vMax.x, vMax.y, z[f]}, dwColor};
        faces[f][2] = {{vMax.x, vMin.y, z[f]}, dwColor};
        faces[f][3] = {{vMin.x, vMin.y, z[f]}, dwColor};
        // A strip does not close itself, so the first corner is repeated as the fifth vertex.
        faces[f][4] = faces[f][0];
    }
    const float corners[4][2] = {{vMin.x, vMin.y}, {vMin.x, vMax.y}, {vMax.x, vMax.y}, {vMax.x, vMin.y}};
    for (int e = 0; e < 4; ++e) {
        // Each corner gives one line between the two faces: e = 2 fills edges[4] and edges[5] at
        // (vMax.x, vMax.y).
        edges[2 * e] = {{corners[e][0], corners[e][1], vMin.z}, dwColor};
        edges[2 * e + 1] = {{corners[e][0], corners[e][1], vMax.z}, dwColor};
    }
}

void BuildDebugAxes(float fLength, CDebugVertex (&axes)[6]) {
    const CVector3 vOrigin;
    // Both ends of a line carry the same colour, since the device would blend differing ones along
    // it.
    axes[0] = {vOrigin, 0xFFFF0000u};
    axes[1] = {{fLength, 0.0f, 0.0f}, 0xFFFF0000u};
    axes[2] = {vOrigin, 0xFF00FF00u};
    axes[3] = {{0.0f, fLength, 0.0f}, 0xFF00FF00u};
    axes[4] = {vOrigin, 0xFF0000FFu};
    axes[5] = {{0.0f, 0.0f, fLength}, 0xFF0000FFu};
}

// The points are built in world space from m_matView as it stands now, and the device still
// applies its world transform. The circle therefore surrounds vCentre only while that transform is
// the identity.
int DrawDebugCircle(CRenderer* pRenderer, const CVector3& vCentre, float fRadius, uint32_t dwColor) {
    CDebugVertex circle[DEBUGCIRCLE_VERTICES];
    BuildDebugCircle(pRenderer->m_matView, vCentre, fRadius, dwColor, circle);
    (void)pRenderer->SetVertexShader(DEBUGVERTEX_FVF);
    DrawLines(pRenderer, D3DPT_LINESTRIP, DEBUGCIRCLE_VERTICES - 1, circle);
    return 1;
}

int DrawDebugBox(CRenderer* pRenderer, const CVector3& vMin, const CVector3& vMax, uint32_t dwColor) {
    CDebugVertex faces[2][5];
    CDebugVertex edges[8];
    BuildDebugBox(vMin, vMax, dwColor, faces, edges);
    (void)pRenderer->SetTexture(0, nullptr);
    (void)pRenderer->SetVertexShader(DEBUGVERTEX_FVF);
    // The faces are separate strips; a single strip would add a line joining one face to the
    // other.
    DrawLines(pRenderer, D3DPT_LINESTRIP, 4, faces[0]);
    DrawLines(pRenderer, D3DPT_LINESTRIP, 4, faces[1]);
    DrawLines(pRenderer, D3DPT_LINELIST, 4, edges);
    return 1;
}

int DrawDebugAxes(CRenderer* pRenderer, float fLength) {
    CDebugVertex axes[6];
    BuildDebugAxes(fLength, axes);
    (void)pRenderer->SetTexture(0, nullptr);
    (void)pRenderer->SetVertexShader(DEBUGVERTEX_FVF);
    // Three separate lines use up all six vertices, two each.
    DrawLines(pRenderer, D3DPT_LINELIST, 3, axes);
    return 1;
}
