// The rigid-body meshes of the cells: one triangle mesh per cell in its own simple space.
#include "models/terrain/Terrain.h"

namespace {

constexpr int kCellVertices = (kTerrainCellQuads + 1) * (kTerrainCellQuads + 1);  // 289
constexpr int kCellIndices = kTerrainCellQuads * kTerrainCellQuads * 6;           // 1536

}  // namespace

void CTerrain::CreateCollisionGeoms(float fScale) {
    if (linked) return;
    const double scale = fScale;
    for (auto& patch : patches)
        for (int cz = 0; cz < cellsZ; ++cz)
            for (int cx = 0; cx < cellsX; ++cx) {
                TerrainCell& cell = *patch->CellAt(cz, cx);
                // A second call replaces the old mesh; the old geom has to go before the arrays it
                // reads.
                cell.FreeCollision();
                cell.odeVertices = new double[kCellVertices * 4];
                cell.odeIndices = new std::int32_t[kCellIndices];
                // Both loops include the last row and column, so neighbouring cells repeat their
                // shared edge: column 16 of cell 0 and column 0 of cell 1 are both grid point x =
                // 16.
                for (int r = 0; r <= kTerrainCellQuads; ++r)
                    for (int c = 0; c <= kTerrainCellQuads; ++c) {
                        const int x = kTerrainCellQuads * cx + c, z = kTerrainCellQuads * cz + r;
                        double* v = &cell.odeVertices[(r * (kTerrainCellQuads + 1) + c) * 4];
                        v[0] = scale * (patch->origin.x + static_cast<float>(x) * quadSize);
                        v[1] = scale * patch->HeightAt(x, z);
                        v[2] = scale * (patch->origin.z + static_cast<float>(z) * quadSize);
                        v[3] = 0.0;
                    }
                std::int32_t* pIndex = cell.odeIndices;
                auto vertex = [](int r, int c) { return r * (kTerrainCellQuads + 1) + c; };
                // Both triangles share the diagonal from (r + 1, c) to (r, c + 1), the split
                // CTerrainPatch::GetHeight also uses. The first quad gives 0, 17, 1 and 1, 17, 18.
                for (int r = 0; r < kTerrainCellQuads; ++r)
                    for (int c = 0; c < kTerrainCellQuads; ++c) {
                        *pIndex++ = vertex(r, c);
                        *pIndex++ = vertex(r + 1, c);
                        *pIndex++ = vertex(r, c + 1);
                        *pIndex++ = vertex(r, c + 1);
                        *pIndex++ = vertex(r + 1, c);
                        *pIndex++ = vertex(r + 1, c + 1);
                    }
                cell.odeTriMeshData = dGeomTriMeshDataCreate();
                static_assert(sizeof(dTriIndex) == sizeof(std::int32_t));
                // ODE keeps pointers to both arrays instead of copying them, so they stay
                // allocated in the cell for as long as the geom exists.
                dGeomTriMeshDataBuildSimple(cell.odeTriMeshData, cell.odeVertices, kCellVertices,
                                            reinterpret_cast<const dTriIndex*>(cell.odeIndices),
                                            kCellIndices);
                // The space has no parent, so whoever runs the collision pass must test each
                // cell's space explicitly.
                cell.odeSpace = dSimpleSpaceCreate(nullptr);
                cell.odeGeom = dCreateTriMesh(cell.odeSpace, cell.odeTriMeshData, nullptr, nullptr, nullptr);
            }
}
