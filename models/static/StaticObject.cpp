/*
 * Gives a placed static object its collision shapes. CreateCollision first releases any earlier
 * set, then copies the mesh's hulls into world space and cuts their polygons into triangles for an
 * ODE triangle mesh. The hulls stay at world scale while the ODE copy is multiplied by fScale. The
 * placement is baked into both, so CreateCollision has to run again after the transform changes.
 */
#include "models/static/StaticObject.h"

#include "models/static/StaticMesh.h"

namespace {

// One triangle or less makes no rigid-body mesh.
constexpr std::size_t kMinimumPoints = 5;

}  // namespace

CStaticObject::CStaticObject(CStaticMesh* pMesh) : m_pMesh(pMesh) {}

CStaticObject::~CStaticObject() {
    ReleaseCollision();
}

// Can be called repeatedly, or before anything was created, because each handle is tested and then
// nulled.
void CStaticObject::ReleaseCollision() {
    m_Hulls.clear();
    // The geom reads the data and the data reads the arrays: each goes before what it uses.
    if (m_OdeGeom != nullptr) dGeomDestroy(m_OdeGeom);
    if (m_OdeTriMeshData != nullptr) dGeomTriMeshDataDestroy(m_OdeTriMeshData);
    m_OdeGeom = nullptr;
    m_OdeTriMeshData = nullptr;
    m_pOdeVertices.reset();
    m_pOdeIndices.reset();
    m_nOdePointCount = 0;
    // Comes after the geom, since an ODE space by default destroys the geoms still inside it and
    // the geom would then be destroyed twice.
    if (m_OdeSpace != nullptr) dSpaceDestroy(m_OdeSpace);
    m_OdeSpace = nullptr;
}

void CStaticObject::CreateCollision(float fScale) {
    ReleaseCollision();
    if (m_pMesh == nullptr) return;
    // Works on copies: the mesh's hulls stay in mesh space and can serve its other objects.
    for (const auto& pMeshHull : m_pMesh->m_Brushes) {
        auto pHull = std::make_unique<CBspBrush>();
        (void)pHull->Copy(*pMeshHull);
        pHull->BuildFromMesh(m_Transform.world);
        (void)pHull->Build();  // an open hull stays usable without bevels
        pHull->BuildNodes();
        pHull->SnapNormals();
        m_Hulls.push_back(std::move(pHull));
    }
    std::vector<CVector3> points;
    for (const auto& pHull : m_Hulls)
        for (const auto& pPolygon : pHull->m_Polygons) {
            const std::vector<CBrushPolygonPoint>& p = pPolygon->m_Points;
            // Cuts the polygon into a fan around point 0 with the winding reversed: five points
            // give (2,1,0), (3,2,0) and (4,3,0). Fewer than three points give nothing.
            for (std::size_t k = 0; k + 2 < p.size(); ++k)
                for (const CBrushPolygonPoint* q : {&p[k + 2], &p[k + 1], &p[0]})
                    points.emplace_back(q->x, q->y, q->z);
        }
    // Points come in threes, so the smallest set that passes is 6, two triangles. Otherwise the
    // hulls exist without an ODE geom.
    if (points.size() < kMinimumPoints) return;
    const std::size_t n = points.size();
    // ODE's simple layout takes four reals per vertex, hence the stride of 4.
    m_pOdeVertices = std::make_unique<dReal[]>(4 * n);  // value-initialised: the fourth stays 0
    m_pOdeIndices = std::make_unique<dTriIndex[]>(n);
    for (std::size_t j = 0; j < n; ++j) {
        m_pOdeVertices[4 * j + 0] = static_cast<dReal>(fScale * points[j].x);
        m_pOdeVertices[4 * j + 1] = static_cast<dReal>(fScale * points[j].y);
        m_pOdeVertices[4 * j + 2] = static_cast<dReal>(fScale * points[j].z);
        m_pOdeIndices[j] = static_cast<dTriIndex>(j);
    }
    m_nOdePointCount = static_cast<int>(n);
    m_OdeTriMeshData = dGeomTriMeshDataCreate();
    // ODE keeps pointers to both arrays instead of copying them, so they are members and must
    // outlive the mesh data.
    dGeomTriMeshDataBuildSimple(m_OdeTriMeshData, m_pOdeVertices.get(), m_nOdePointCount, m_pOdeIndices.get(),
                                m_nOdePointCount);
    m_OdeSpace = dSimpleSpaceCreate(nullptr);
    m_OdeGeom = dCreateTriMesh(m_OdeSpace, m_OdeTriMeshData, nullptr, nullptr, nullptr);
}
