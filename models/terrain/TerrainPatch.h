#pragma once
// One patch of the terrain: its heights, the planes of its triangles and its cells. A patch of a
// linked copy shares the heights and planes of its source patch and answers no height query.
#include <cstdint>
#include <memory>

#include "engine/math/Plane.h"
#include "engine/math/Vector3.h"
#include "models/terrain/TerrainCell.h"

class CBaseTexture;
class CTerrain;

class CTerrainPatch {
public:
    // Height of the ground under (x, z) from the quad's triangle plane. False for a linked patch,
    // for a point before the origin or beyond the last quad, and for a non-finite coordinate.
    [[nodiscard]] bool GetHeight(float* pOut, float x, float z) const;
    // Segment test against triangle nTriangle (0 or 1) of quad (nQuadRow, nQuadColumn) of this
    // patch. True with *pHit on the plane when the segment crosses it and the crossing lies in the
    // triangle's x-z footprint (all three edges checked). False for a segment lying in the plane,
    // for a quad outside the patch, and when the ends are on one side.
    [[nodiscard]] bool IntersectTriangle(int nQuadRow, int nQuadColumn, int nTriangle, const CVector3* pStart,
                                         const CVector3* pEnd, CVector3* pHit) const;

    // (x, z) grid point numbers within the patch; no range check.
    float HeightAt(int x, int z) const { return heights[x + z * (m_nQuadsX + 1)]; }
    const CPlane& PlaneOf(int nQuadRow, int nQuadColumn, int nTriangle) const {
        return planes[(nQuadRow * m_nQuadsX + nQuadColumn) * 2 + nTriangle];
    }
    TerrainCell* CellAt(int cz, int cx) const { return &cells[cz * m_nCellsX + cx]; }

    std::shared_ptr<float[]> heights;  // (quadsZ + 1) x (quadsX + 1), x fastest
    std::shared_ptr<CPlane[]> planes;  // quadsZ x quadsX x 2
    std::unique_ptr<TerrainCell[]> cells;
    CBaseTexture* texture = nullptr;  // set by the map loader; not owned
    CTerrain* terrain = nullptr;
    CVector3 origin;
    std::int16_t linked = 0;

    // Copies of the owner's grid values, so the queries need no back pointer.
    int m_nQuadsX = 0, m_nQuadsZ = 0, m_nCellsX = 0, m_nCellsZ = 0;
    float m_fQuadSize = 0.0f;
};
