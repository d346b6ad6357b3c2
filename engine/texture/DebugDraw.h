#pragma once
// Coloured lines for debugging: a vertex of position and colour, and three shapes drawn through
// the renderer's wrappers. Main thread.
#include <cstdint>

#include "engine/math/Matrix4.h"
#include "engine/math/Vector3.h"

class CRenderer;

// D3DFVF_XYZ | D3DFVF_DIFFUSE.
constexpr uint32_t DEBUGVERTEX_FVF = 66;

class CDebugVertex {
public:
    CDebugVertex() = default;
    CDebugVertex(const CVector3& vPosition, uint32_t dwColor) : m_vPosition(vPosition), m_dwColor(dwColor) {}

    CVector3 m_vPosition;
    uint32_t m_dwColor = 0;  // ARGB
};
static_assert(sizeof(CDebugVertex) == 16, "the vertex stride the debug shapes pass");

constexpr int DEBUGCIRCLE_VERTICES = 30;

// The vertex lists the shapes draw, in drawing order.
void BuildDebugCircle(const CMatrix4& matView, const CVector3& vCentre, float fRadius, uint32_t dwColor,
                      CDebugVertex (&circle)[DEBUGCIRCLE_VERTICES]);
// faces[0] at vMax.z, faces[1] at vMin.z (closed strips of 4 lines); edges: 4 lines along z.
void BuildDebugBox(const CVector3& vMin, const CVector3& vMax, uint32_t dwColor, CDebugVertex (&faces)[2][5],
                   CDebugVertex (&edges)[8]);
void BuildDebugAxes(float fLength, CDebugVertex (&axes)[6]);

// A circle facing the camera (in the plane of the view's right and up axes): one closed line
// strip of 29 lines through 30 vertices. The texture stage is left as it was. Returns 1.
int DrawDebugCircle(CRenderer* pRenderer, const CVector3& vCentre, float fRadius, uint32_t dwColor);
// The twelve edges of an axis-aligned box, untextured. Returns 1.
int DrawDebugBox(CRenderer* pRenderer, const CVector3& vMin, const CVector3& vMax, uint32_t dwColor);
// Red, green and blue lines of fLength along x, y and z from the world transform's origin,
// untextured. Returns 1.
int DrawDebugAxes(CRenderer* pRenderer, float fLength);
