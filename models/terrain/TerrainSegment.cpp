// The segment test: a walk over the quads of one cell under the segment, testing a quad's two
// triangles only where the ground rises to the walk point.
#include <algorithm>
#include <cmath>
#include <limits>

#include "models/terrain/Terrain.h"

namespace {

constexpr int kMaxWalkSteps = 10000;
constexpr float kOnLine = 1e-5f;

// The quad number along one axis for a walk coordinate (local to the patch origin): a coordinate
// on a grid line counts as the line, and a walk in the negative direction takes the quad before it.
int QuadAlong(float fLocal, float fQuadSize, float fDirection) {
    const float fLines = fLocal / fQuadSize;
    const float fNearest = std::round(fLines);
    if (std::fabs(fLocal - fNearest * fQuadSize) < kOnLine) {
        const int n = static_cast<int>(fNearest);
        return fDirection < 0.0f ? n - 1 : n;
    }
    return static_cast<int>(std::floor(fLines));
}

// Distance along the walk to the next grid line of quad nQuad in the direction of travel.
float StepToLine(float fWalk, float fOrigin, int nQuad, float fQuadSize, float fDirection) {
    if (fDirection > 0.0f) return (fOrigin + static_cast<float>(nQuad + 1) * fQuadSize - fWalk) / fDirection;
    if (fDirection < 0.0f) return (fOrigin + static_cast<float>(nQuad) * fQuadSize - fWalk) / fDirection;
    return std::numeric_limits<float>::infinity();
}

bool IsFinite(const CVector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

bool CTerrain::IntersectSegment(const TerrainCell* pCell, const CVector3* pStart, const CVector3* pEnd,
                                CVector3* pHit, float* pNormal) const {
    return WalkSegment(pCell, pStart, pEnd, pHit, nullptr, nullptr, nullptr, pNormal);
}

bool CTerrain::IntersectSegmentEx(const TerrainCell* pCell, const CVector3* pStart, const CVector3* pEnd,
                                  CVector3* pHit, int* pQuadRow, int* pQuadColumn, int* pTriangle,
                                  float* pNormal) const {
    return WalkSegment(pCell, pStart, pEnd, pHit, pQuadRow, pQuadColumn, pTriangle, pNormal);
}

bool CTerrain::WalkSegment(const TerrainCell* pCell, const CVector3* pStart, const CVector3* pEnd,
                           CVector3* pHit, int* pQuadRow, int* pQuadColumn, int* pTriangle,
                           float* pNormal) const {
    if (!pCell || !pStart || !pEnd || patches.empty() || !IsFinite(*pStart) || !IsFinite(*pEnd)) return false;
    CVector3 dir = pEnd->Subtract(*pStart);
    if (std::fabs(dir.x) < 1e-5f) dir.x = 0.0f;
    if (std::fabs(dir.y) < 1e-5f) dir.y = 0.0f;
    if (std::fabs(dir.z) < 1e-5f) dir.z = 0.0f;
    if (dir.LengthSq() < 1e-5f) return false;
    dir = dir.Normalize();

    const CTerrainPatch* pPatch =
        PatchUnder((pCell->minX + pCell->maxX) * 0.5f, (pCell->minZ + pCell->maxZ) * 0.5f);
    if (!pPatch) return false;
    const float fSpan = static_cast<float>(kTerrainCellQuads) * quadSize;
    const float fMinX = pCell->minX, fMaxX = pCell->minX + fSpan;
    const float fMinZ = pCell->minZ, fMaxZ = pCell->minZ + fSpan;
    const int nFirstX = kTerrainCellQuads * pCell->cellColumn, nFirstZ = kTerrainCellQuads * pCell->cellRow;

    // Move a start outside the cell's x or z range onto the edge it moves towards.
    float tEnter = 0.0f;
    if (pStart->x < fMinX) {
        if (!(dir.x > 0.0f)) return false;
        tEnter = std::max(tEnter, (fMinX - pStart->x) / dir.x);
    } else if (pStart->x > fMaxX) {
        if (!(dir.x < 0.0f)) return false;
        tEnter = std::max(tEnter, (fMaxX - pStart->x) / dir.x);
    }
    if (pStart->z < fMinZ) {
        if (!(dir.z > 0.0f)) return false;
        tEnter = std::max(tEnter, (fMinZ - pStart->z) / dir.z);
    } else if (pStart->z > fMaxZ) {
        if (!(dir.z < 0.0f)) return false;
        tEnter = std::max(tEnter, (fMaxZ - pStart->z) / dir.z);
    }
    CVector3 walk = pStart->Add(dir.Scale(tEnter));

    for (int nStep = 0; nStep < kMaxWalkSteps; ++nStep) {
        const int qx = QuadAlong(walk.x - pPatch->origin.x, quadSize, dir.x);
        const int qz = QuadAlong(walk.z - pPatch->origin.z, quadSize, dir.z);
        if (qx < nFirstX || qx >= nFirstX + kTerrainCellQuads || qz < nFirstZ ||
            qz >= nFirstZ + kTerrainCellQuads)
            return false;
        float t = std::min(StepToLine(walk.x, pPatch->origin.x, qx, quadSize, dir.x),
                           StepToLine(walk.z, pPatch->origin.z, qz, quadSize, dir.z));
        // A vertical walk never reaches a grid line: it ends at the segment's end.
        if (!std::isfinite(t)) t = std::fabs(pEnd->y - walk.y);
        walk = walk.Add(dir.Scale(t));

        const float u = walk.x - (pPatch->origin.x + static_cast<float>(qx) * quadSize);
        const float w = walk.z - (pPatch->origin.z + static_cast<float>(qz) * quadSize);
        const CPlane& surface = pPatch->PlaneOf(qz, qx, (u + w >= quadSize) ? 1 : 0);
        const float fGround = (-(surface.a * walk.x) - surface.c * walk.z - surface.d) / surface.b;
        if (fGround >= walk.y) {
            for (int nTriangle = 0; nTriangle < 2; ++nTriangle) {
                CVector3 hit;
                if (!pPatch->IntersectTriangle(qz, qx, nTriangle, pStart, pEnd, &hit)) continue;
                const CPlane& plane = pPatch->PlaneOf(qz, qx, nTriangle);
                if (pHit) *pHit = hit;
                if (pNormal) {
                    pNormal[0] = plane.a;
                    pNormal[1] = plane.b;
                    pNormal[2] = plane.c;
                }
                if (pQuadRow) *pQuadRow = qz;
                if (pQuadColumn) *pQuadColumn = qx;
                if (pTriangle) *pTriangle = nTriangle;
                return true;
            }
        }
        const bool bPassedY = (dir.y > 0.0f && walk.y > pEnd->y) || (dir.y < 0.0f && walk.y < pEnd->y) ||
                              (dir.y == 0.0f && dir.x == 0.0f && dir.z == 0.0f);
        const bool bPassedX = (dir.x > 1e-5f && walk.x > pEnd->x) || (dir.x < -1e-5f && walk.x < pEnd->x);
        const bool bPassedZ = (dir.z > 1e-5f && walk.z > pEnd->z) || (dir.z < -1e-5f && walk.z < pEnd->z);
        if (bPassedY || bPassedX || bPassedZ) return false;
        if (!(walk.x > fMinX && walk.x < fMaxX && walk.z > fMinZ && walk.z < fMaxZ)) return false;
        // A vertical walk has tested its quad once.
        if (dir.x == 0.0f && dir.z == 0.0f) return false;
    }
    return false;
}
