/*
 * Frees a cell's rigid-body mesh; each handle and pointer is nulled once released, so the
 * destructor may follow an explicit FreeCollision.
 */
#include "models/terrain/TerrainCell.h"

TerrainCell::~TerrainCell() {
    FreeCollision();
}

void TerrainCell::FreeCollision() {
    if (odeGeom) dGeomDestroy(odeGeom);
    odeGeom = nullptr;
    if (odeTriMeshData) dGeomTriMeshDataDestroy(odeTriMeshData);
    odeTriMeshData = nullptr;
    delete[] odeVertices;
    odeVertices = nullptr;
    delete[] odeIndices;
    odeIndices = nullptr;
    if (odeSpace) dSpaceDestroy(odeSpace);
    odeSpace = nullptr;
}
