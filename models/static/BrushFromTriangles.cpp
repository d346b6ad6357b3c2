/*
 * Turns a closed, convex triangle mesh into a collision brush with one plane for each group of
 * flat neighbouring faces. Points are converted first, then each face gets a normal and its edges
 * are paired with the reversed edges of its neighbours. The finished edge list serves twice: to
 * refuse valleys and to group faces that lie in one plane. The brush is created only after the
 * last check has passed, so a refusal leaves nothing to free.
 */
#include "models/static/BrushFromTriangles.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "Collision/brush/BspBrush.h"
#include "engine/math/Plane.h"

namespace {

// Below this angle between face normals two faces lie in one plane.
constexpr float kCoplanarDegrees = 0.1f;
constexpr float kDegreesPerRadian = 57.295788f;
// A face whose cross product is shorter has no area and no plane.
constexpr float kMinimumCross = 1e-6f;

// An edge directed as its first face runs it. The second face must run it from nEnd to nStart;
// nSecondFace is -1 until that face turns up.
struct HullEdge {
    int nStart, nEnd;
    int nFirstFace;
    int nSecondFace = -1;
};

// Swaps the second and third coordinates, so (1, 2, 3) becomes (1, 3, 2). This mirrors the mesh
// and reverses how each face winds, so normals must come from the converted points.
CVector3 WorldAxes(const MeshVertex& v) {
    return CVector3(v.position[0], v.position[2], v.position[1]);
}

bool IsFinite(const CVector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

CBspBrush* BuildBrushFromTriangles(int nVertexCount, int nFaceCount, const MeshVertex* pVertices,
                                   const MeshFace* pFaces) {
    if (nVertexCount <= 0 || nFaceCount <= 0 || pVertices == nullptr || pFaces == nullptr) return nullptr;
    std::vector<CVector3> points(static_cast<std::size_t>(nVertexCount));
    for (int i = 0; i < nVertexCount; ++i) {
        points[static_cast<std::size_t>(i)] = WorldAxes(pVertices[i]);
        if (!IsFinite(points[static_cast<std::size_t>(i)])) return nullptr;
    }
    const std::size_t nFaces = static_cast<std::size_t>(nFaceCount);
    std::vector<CVector3> normals(nFaces);
    std::vector<HullEdge> edges;
    // A closed triangle mesh has three edges for every two faces: a box of 12 triangles has 18.
    edges.reserve(nFaces * 3 / 2 + 3);
    for (std::size_t f = 0; f < nFaces; ++f) {
        const int corners[3] = {pFaces[f].a, pFaces[f].b, pFaces[f].c};
        for (int c : corners)
            if (c >= nVertexCount) return nullptr;
        const CVector3& p0 = points[static_cast<std::size_t>(corners[0])];
        const CVector3& p1 = points[static_cast<std::size_t>(corners[1])];
        const CVector3& p2 = points[static_cast<std::size_t>(corners[2])];
        if (p0.Subtract(p1).Cross(p2.Subtract(p1)).LengthSq() < kMinimumCross * kMinimumCross) return nullptr;
        CPlane plane;
        plane.FromTriangle(p0, p1, p2, 0);
        normals[f] = CVector3(plane.a, plane.b, plane.c);
        for (int k = 0; k < 3; ++k) {
            const int nStart = corners[k], nEnd = corners[(k + 1) % 3];
            HullEdge* pOpposite = nullptr;
            int nOpposites = 0;
            // The whole list is searched for each corner, so time grows with the square of the
            // face count. Faces that run an edge the same way never pair; they leave separate
            // entries, which end in null here or in the check for open edges.
            for (HullEdge& edge : edges)
                if (edge.nStart == nEnd && edge.nEnd == nStart) {
                    if (nOpposites++ == 0) pOpposite = &edge;
                }
            if (nOpposites > 1 || (pOpposite != nullptr && pOpposite->nSecondFace >= 0)) return nullptr;
            if (pOpposite != nullptr)
                pOpposite->nSecondFace = static_cast<int>(f);
            else
                edges.push_back({nStart, nEnd, static_cast<int>(f)});
        }
    }
    for (const HullEdge& edge : edges)
        if (edge.nSecondFace < 0) return nullptr;

    // Flat regions: faces joined by an edge with (almost) parallel normals share a group.
    std::vector<int> groups(nFaces, -1);
    int nGroups = 0;
    for (const HullEdge& edge : edges) {
        const CVector3& A = normals[static_cast<std::size_t>(edge.nFirstFace)];
        const CVector3& B = normals[static_cast<std::size_t>(edge.nSecondFace)];
        const float fDegrees = std::acos(std::min(A.Dot(B), 1.0f)) * kDegreesPerRadian;
        if (fDegrees >= kCoplanarDegrees) {
            // d points against the first face's direction. With normals (0, 0, 1) and (1, 0, 0)
            // the cross product is (0, 1, 0), so d = (0, 1, 0) gives 1, a ridge, and d = (0, -1,
            // 0) gives -1, a valley.
            CVector3 d = points[static_cast<std::size_t>(edge.nStart)].Subtract(
                points[static_cast<std::size_t>(edge.nEnd)]);
            d = d.Normalize();
            if (A.Cross(B).Dot(d) < 0.0f) return nullptr;  // a valley: the mesh is concave
            continue;
        }
        int& g1 = groups[static_cast<std::size_t>(edge.nFirstFace)];
        int& g2 = groups[static_cast<std::size_t>(edge.nSecondFace)];
        if (g1 < 0 && g2 < 0) {
            g1 = g2 = nGroups++;
        } else if (g1 < 0) {
            g1 = g2;
        } else if (g2 < 0) {
            g2 = g1;
        }
    }
    // A face without a flat neighbour becomes its own group, so a tetrahedron ends with four.
    for (int& g : groups)
        if (g < 0) g = nGroups++;

    auto pBrush = std::make_unique<CBspBrush>();
    for (int g = 0; g < nGroups; ++g) {
        // The group's lowest-numbered face supplies the plane for all of it.
        const auto it = std::find(groups.begin(), groups.end(), g);
        if (it == groups.end()) continue;
        const MeshFace& face = pFaces[it - groups.begin()];
        auto pPlane = std::make_unique<CBrushPlane>();
        pPlane->SetFromTriangle(points[face.a], points[face.b], points[face.c]);
        auto pFace = std::make_unique<CBrushFace>();
        pFace->m_pPlane = pPlane.get();
        pFace->m_pWinding = std::make_unique<CWinding>();
        pFace->m_pWinding->BaseWindingForPlane(*pPlane);
        (void)AddUniqueToList(pBrush->m_Faces, pFace);
        (void)AddUniqueToList(pBrush->m_Planes, pPlane);
    }
    pBrush->ClipFaces();
    pBrush->CalcBounds();
    return pBrush.release();
}
