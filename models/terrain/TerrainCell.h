#pragma once
// One cell of a terrain patch: 16 x 16 quads, the unit of culling, level of detail and rigid-body
// geometry. The scene tree and the decorations read the box fields first, so they stay first.
#include <cstdint>

#include <ode/ode.h>

struct TerrainCell {
    TerrainCell() = default;
    TerrainCell(const TerrainCell&) = delete;
    TerrainCell& operator=(const TerrainCell&) = delete;
    // Destroys the rigid-body mesh when one was built (see FreeCollision).
    ~TerrainCell();

    // Destroys the geom, then its mesh data, frees the vertex and index arrays, then the space:
    // the geom refers to the data and the arrays, so it goes first. Safe to call twice. The ODE
    // calls need the library initialised by its user.
    void FreeCollision();

    float minX = 0.0f, minY = 0.0f, minZ = 0.0f;
    float maxX = 0.0f, maxY = 0.0f, maxZ = 0.0f;
    std::int32_t cellRow = 0;     // cz within the patch
    std::int32_t cellColumn = 0;  // cx within the patch
    std::int32_t visible = 0;     // set by the scene tree's frustum query
    std::int32_t stripTriangles = 0;
    std::int16_t lodLevel = 0;  // 0 finest ... 3 coarsest
    // +z, -z, -x, +x; null at the edge of the terrain unless linked across by the map loader.
    TerrainCell* neighbours[4] = {};
    double* odeVertices = nullptr;  // 289 vertices of four doubles, the fourth 0
    std::int32_t* odeIndices = nullptr;
    dTriMeshDataID odeTriMeshData = nullptr;
    dGeomID odeGeom = nullptr;
    dSpaceID odeSpace = nullptr;
};

// Neighbour slots of TerrainCell::neighbours.
constexpr int kNeighbourPlusZ = 0;
constexpr int kNeighbourMinusZ = 1;
constexpr int kNeighbourMinusX = 2;
constexpr int kNeighbourPlusX = 3;
