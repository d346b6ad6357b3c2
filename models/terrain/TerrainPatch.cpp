/*
 * Answers how high the ground is under a point and whether a segment crosses a given triangle, for
 * a single patch. Both queries work from the stored triangle planes, two per quad, and neither
 * changes the patch. Triangle 0 is the half at the quad's low x and z corner, triangle 1 the
 * opposite half.
 */
#include "models/terrain/TerrainPatch.h"

#include <cmath>

bool CTerrainPatch::GetHeight(float* pOut, float x, float z) const {
    if (linked || !heights || !planes || !std::isfinite(x) || !std::isfinite(z)) return false;
    if (x < origin.x || z < origin.z) return false;
    const float fQx = (x - origin.x) / m_fQuadSize;
    const float fQz = (z - origin.z) / m_fQuadSize;
    // Compared as floats before the conversion, since a huge quotient would not fit an int. The
    // far edge counts as outside: with 32 quads of size 4, offset 128 gives 32 and is refused.
    if (!(fQx < static_cast<float>(m_nQuadsX)) || !(fQz < static_cast<float>(m_nQuadsZ))) return false;
    const int qx = static_cast<int>(fQx);
    const int qz = static_cast<int>(fQz);
    if (qx >= m_nQuadsX || qz >= m_nQuadsZ) return false;
    const float u = x - (origin.x + static_cast<float>(qx) * m_fQuadSize);
    const float w = z - (origin.z + static_cast<float>(qz) * m_fQuadSize);
    // With quad size 4, offsets 1 and 2 give -1 and choose triangle 0; a point on the diagonal
    // gets triangle 1.
    const CPlane& plane = PlaneOf(qz, qx, (u + w - m_fQuadSize < 0.0f) ? 0 : 1);
    // A plane with b = 0 is vertical and has no single height to solve for.
    if (plane.b == 0.0f) return false;
    if (pOut) *pOut = (-(plane.a * x) - plane.c * z - plane.d) / plane.b;
    return true;
}

bool CTerrainPatch::IntersectTriangle(int nQuadRow, int nQuadColumn, int nTriangle, const CVector3* pStart,
                                      const CVector3* pEnd, CVector3* pHit) const {
    if (!planes || !pStart || !pEnd || nQuadRow < 0 || nQuadRow >= m_nQuadsZ || nQuadColumn < 0 ||
        nQuadColumn >= m_nQuadsX || (nTriangle != 0 && nTriangle != 1))
        return false;
    const CPlane& plane = PlaneOf(nQuadRow, nQuadColumn, nTriangle);
    const float s = plane.DistanceToPoint(*pStart);
    const float e = plane.DistanceToPoint(*pEnd);
    // The tolerance lets a segment that just touches the plane with one end go on to the crossing
    // test.
    if ((s > 1e-5f && e > 1e-5f) || (s < -1e-5f && e < -1e-5f)) return false;
    const CVector3 normal(plane.a, plane.b, plane.c);
    const CVector3 delta = pEnd->Subtract(*pStart);
    const float fDenominator = normal.Dot(delta);
    // A segment lying in the plane has no single crossing point.
    if (fDenominator == 0.0f || !std::isfinite(fDenominator)) return false;
    const float k = (-plane.d - normal.Dot(*pStart)) / fDenominator;
    const CVector3 hit = pStart->Add(delta.Scale(k));
    // Written before the footprint check, so the value means something only when the result is
    // true.
    if (pHit) *pHit = hit;
    const float x0 = origin.x + static_cast<float>(nQuadColumn) * m_fQuadSize;
    const float z0 = origin.z + static_cast<float>(nQuadRow) * m_fQuadSize;
    const float x1 = x0 + m_fQuadSize;
    const float z1 = z0 + m_fQuadSize;
    // Every edge of the footprint must hold: the diagonal alone would accept points beside the
    // quad that merely lie on the triangle's side of it.
    if (nTriangle == 0) {
        // Not negative while the offsets from the low corner add up to at most the quad size;
        // triangle 1 below tests the opposite sign.
        const float fDiagonal = -0.70710677f * (hit.x - x0) - 0.70710677f * (hit.z - z1);
        return hit.z - z0 >= 0.0f && hit.x - x0 >= 0.0f && fDiagonal >= 0.0f;
    }
    const float fDiagonal = 0.707106f * (hit.x - x0) + 0.707106f * (hit.z - z1);
    return z1 - hit.z >= 0.0f && x1 - hit.x >= 0.0f && fDiagonal >= 0.0f;
}
