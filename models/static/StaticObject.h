#pragma once
// One placed instance of a static mesh: its placement, its world-space hulls and the rigid-body
// triangle mesh vehicles and ragdolls collide with. Created and given collision on the loading
// thread; the main thread reads it after the loading-done flag has handed the level (and the
// rigid-body library, which is used by one thread at a time) over.
#include <ode/ode.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "Collision/brush/BspBrush.h"
#include "engine/math/Transform.h"

class CStaticMesh;

static_assert(sizeof(dReal) == sizeof(double), "the rigid-body library is the double-precision build");
static_assert(sizeof(dTriIndex) == 4, "triangle indices are 32-bit");

class CStaticObject {
public:
    // The mesh is not owned and must outlive the object.
    explicit CStaticObject(CStaticMesh* pMesh);
    // Deletes the world hulls, then destroys the geom, the triangle-mesh data (which the geom
    // uses), frees the arrays (which the data uses) and destroys the space.
    virtual ~CStaticObject();
    CStaticObject(const CStaticObject&) = delete;
    CStaticObject& operator=(const CStaticObject&) = delete;

    // Places a copy of every mesh hull by the world matrix (with Build, BuildNodes and SnapNormals)
    // into m_Hulls, fans their face polygons into triangles and, when that gives more than 4
    // points, builds a triangle mesh of the points times fScale (the physics world's length scale)
    // in a space of its own. A second call replaces what the first built. The rigid-body library
    // must be initialised, and no other thread may use it meanwhile.
    void CreateCollision(float fScale);

    CTransform m_Transform;
    CStaticMesh* m_pMesh;
    std::int32_t m_nVisible = 0;  // set by the scene tree's frustum query
    std::vector<std::unique_ptr<CBspBrush>> m_Hulls;
    std::unique_ptr<dReal[]> m_pOdeVertices;     // 4 per point, the fourth 0; null until built
    std::unique_ptr<dTriIndex[]> m_pOdeIndices;  // index j = j; null until built
    int m_nOdePointCount = 0;
    dSpaceID m_OdeSpace = nullptr;
    dTriMeshDataID m_OdeTriMeshData = nullptr;
    dGeomID m_OdeGeom = nullptr;

private:
    void ReleaseCollision();
};
