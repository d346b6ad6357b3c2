/*
 * Turns a binary plane record into a convex hull with clipped face polygons, and prepares world
 * copies of it. Load reads the planes, gives each a huge square winding, and lets ClipFaces and
 * CalcBounds cut those down to the real faces and box. A placed object runs Copy, BuildFromMesh,
 * Build, BuildNodes and SnapNormals in that order: edges, bevels and polygons are taken from the
 * points and planes as they stand, so the move must come first. Faces point into the brush's own
 * plane list and edges into its face list, so ClearAll drops them together.
 */
#include "Collision/brush/BspBrush.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

namespace {

// Start values of a box computed from points: any real point replaces them.
constexpr float kBoundsStart = 100000.0f;
// Edge points of two faces this close in every coordinate are the same point.
constexpr float kEdgeTolerance = 2.0f;

// Assembles the value byte by byte, so the result does not depend on the host's byte order.
bool ReadWord(FILE* file, std::uint32_t& out) {
    unsigned char b[4];
    if (std::fread(b, 1, sizeof b, file) != sizeof b) return false;
    out = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
          static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
    return true;
}

bool ReadInt(FILE* file, int& out) {
    std::uint32_t w;
    if (!ReadWord(file, w)) return false;
    out = std::bit_cast<std::int32_t>(w);
    return true;
}

bool ReadVector(FILE* file, CVector3& out) {
    std::uint32_t w[3];
    for (std::uint32_t& x : w)
        if (!ReadWord(file, x)) return false;
    out = CVector3(std::bit_cast<float>(w[0]), std::bit_cast<float>(w[1]), std::bit_cast<float>(w[2]));
    return true;
}

// Bytes from the position to the end, or -1 when the stream cannot seek.
long BytesLeft(FILE* file) {
    const long nHere = std::ftell(file);
    if (nHere < 0 || std::fseek(file, 0, SEEK_END) != 0) return -1;
    const long nEnd = std::ftell(file);
    // The position must be put back, because the caller goes on reading plane records from here.
    if (std::fseek(file, nHere, SEEK_SET) != 0 || nEnd < nHere) return -1;
    return nEnd - nHere;
}

CVector3 Transformed(const CMatrix4& m, const CVector3& p) {
    const CVector4 v = m.Transform(p);
    return {v.x, v.y, v.z};
}

// For a unit normal, one component within 0.001 of 1 or -1 means it lies within about 2.5 degrees
// of an axis.
bool IsAxial(const CVector3& n) {
    for (float c : {n.x, n.y, n.z})
        if (std::fabs(std::fabs(c) - 1.0f) < 0.001f) return true;
    return false;
}

bool SamePoint(const CVector3& a, const CVector3& b) {
    return std::fabs(a.x - b.x) <= kEdgeTolerance && std::fabs(a.y - b.y) <= kEdgeTolerance &&
           std::fabs(a.z - b.z) <= kEdgeTolerance;
}

// Comparisons with NaN are false, so a NaN coordinate leaves the box as it was.
void Extend(CVector3& lo, CVector3& hi, const CVector3& p) {
    if (p.x < lo.x) lo.x = p.x;
    if (p.y < lo.y) lo.y = p.y;
    if (p.z < lo.z) lo.z = p.z;
    if (p.x > hi.x) hi.x = p.x;
    if (p.y > hi.y) hi.y = p.y;
    if (p.z > hi.z) hi.z = p.z;
}

}  // namespace

void CBspBrush::ClearAll() {
    m_Planes.Clear();
    m_Faces.Clear();
    m_Polygons.clear();
    m_Edges.clear();
    m_vMin = CVector3();
    m_vMax = CVector3();
    m_bClipWarned = false;
}

bool CBspBrush::Load(FILE* file, bool bBuildFaces) {
    // A refused record leaves an empty brush, never the planes of an earlier load: the mesh
    // reader keeps going with the next brush and must not collide with stale hulls.
    auto refuse = [this] {
        ClearAll();
        m_nKind = kKindHull;
        return false;
    };
    int nKind = 0;
    CVector3 vMin, vMax;
    int nPlanes = 0;
    if (!ReadInt(file, nKind) || !ReadVector(file, vMin) || !ReadVector(file, vMax) ||
        !ReadInt(file, nPlanes))
        return refuse();
    // On a stream that cannot seek the size test below is skipped, and a negative count would pass
    // through the loop as a valid brush without planes.
    if (nPlanes < 0) return refuse();
    const long nLeft = BytesLeft(file);
    // Dividing the bytes left, instead of multiplying the count, cannot overflow: 100 bytes left
    // allow 3 planes of 32 bytes, whatever count the record claims.
    if (nLeft >= 0 &&
        static_cast<unsigned long>(nPlanes) > static_cast<unsigned long>(nLeft) / CBrushPlane::kRecordBytes)
        return refuse();
    // Read whole before the brush is rebuilt. A stream that cannot seek grows the list only as
    // far as its bytes go.
    std::vector<std::unique_ptr<CBrushPlane>> planes;
    for (int i = 0; i < nPlanes; ++i) {
        auto pPlane = std::make_unique<CBrushPlane>();
        if (!pPlane->Read(file)) return refuse();
        planes.push_back(std::move(pPlane));
    }

    ClearAll();
    m_nKind = nKind;
    m_vMin = vMin;
    m_vMax = vMax;
    // The list compares addresses, not values, so two equal planes both stay and face k keeps
    // lying on plane k.
    for (std::unique_ptr<CBrushPlane>& pPlane : planes) (void)AddUniqueToList(m_Planes, pPlane);
    if (!bBuildFaces) {
        // The blank face has neither plane nor winding; ClipFaces, CalcBounds and Build pass over
        // it, and BuildNodes gives it a polygon without points.
        auto pBlank = std::make_unique<CBrushFace>();
        (void)AddUniqueToList(m_Faces, pBlank);
        return true;
    }
    for (const auto& pPlane : m_Planes) {
        auto pFace = std::make_unique<CBrushFace>();
        pFace->m_pPlane = pPlane.get();
        pFace->m_pWinding = std::make_unique<CWinding>();
        pFace->m_pWinding->BaseWindingForPlane(*pPlane);
        (void)AddUniqueToList(m_Faces, pFace);
    }
    // Has to run before CalcBounds, which would otherwise measure the uncut base squares.
    ClipFaces();
    CalcBounds();
    return true;
}

void CBspBrush::ClipFaces() {
    for (const auto& pClipper : m_Faces) {
        CBrushPlane* pPlane = pClipper->m_pPlane;
        if (pPlane == nullptr) continue;
        // ClipWinding keeps the positive side, which for an outward normal is the outside of the
        // brush. Flipped, the plane keeps the inside instead; the second flip restores it exactly,
        // since negating a float loses nothing.
        pPlane->Flip();
        for (const auto& pFace : m_Faces)
            if (pFace.get() != pClipper.get() && pFace->m_pWinding)
                (void)ClipWinding(*pFace->m_pWinding, *pPlane, true, &m_bClipWarned);
        pPlane->Flip();
    }
}

void CBspBrush::CalcBounds() {
    CVector3 lo(kBoundsStart, kBoundsStart, kBoundsStart);
    CVector3 hi(-kBoundsStart, -kBoundsStart, -kBoundsStart);
    for (const auto& pFace : m_Faces)
        if (pFace->m_pWinding)
            for (const CVector3& p : pFace->m_pWinding->m_Points) Extend(lo, hi, p);
    // With no winding points the start values remain and the box is inverted, min 99999 and max
    // -99999. A hull from 0 to 1 on an axis gets -1 to 2.
    m_vMin = lo.Subtract(CVector3(1, 1, 1));
    m_vMax = hi.Add(CVector3(1, 1, 1));
}

bool CBspBrush::Copy(const CBspBrush& source) {
    ClearAll();
    m_nKind = source.m_nKind;
    m_vMin = source.m_vMin;
    m_vMax = source.m_vMax;
    for (const auto& pPlane : source.m_Planes) {
        auto pCopy = std::make_unique<CBrushPlane>(*pPlane);
        (void)AddUniqueToList(m_Planes, pCopy);
    }
    for (const auto& pFace : source.m_Faces) {
        auto pCopy = std::make_unique<CBrushFace>();
        for (int i = 0; i < 2; ++i) {
            pCopy->m_nCode[i] = pFace->m_nCode[i];
            for (int k = 0; k < 4; ++k) pCopy->m_fTexAxis[i][k] = pFace->m_fTexAxis[i][k];
        }
        // Face pointers of the source lead into its own plane list, so they are carried over by
        // position. A blank face has a null plane, which is not in the list, and IndexOf returns
        // -1 for it.
        const int nPlane = source.m_Planes.IndexOf(pFace->m_pPlane);
        pCopy->m_pPlane = nPlane >= 0 ? m_Planes.At(nPlane) : nullptr;
        if (pFace->m_pWinding) pCopy->m_pWinding = std::make_unique<CWinding>(*pFace->m_pWinding);
        (void)AddUniqueToList(m_Faces, pCopy);
    }
    return true;
}

void CBspBrush::BuildFromMesh(CMatrix4 world) {
    for (const auto& pFace : m_Faces)
        if (pFace->m_pWinding)
            for (CVector3& p : pFace->m_pWinding->m_Points) p = Transformed(world, p);
    // The distance comes last because it is derived from the moved normal and point: normal (1, 0,
    // 0) with point (5, 0, 0), moved by 50 along x, gives distance 55.
    for (const auto& pPlane : m_Planes) {
        pPlane->m_vNormal = world.TransformNormal(pPlane->m_vNormal).Normalize();
        pPlane->m_vPoint = Transformed(world, pPlane->m_vPoint);
        pPlane->m_fDistance = pPlane->m_vNormal.Dot(pPlane->m_vPoint);
    }
    // Two transformed corners only bound a hull turned by a multiple of 90 degrees; placed objects
    // turn by any angle, so the box comes from the moved polygons whenever there are some.
    bool bHasPoints = false;
    for (const auto& pFace : m_Faces)
        if (pFace->m_pWinding && !pFace->m_pWinding->m_Points.empty()) bHasPoints = true;
    if (bHasPoints) {
        CalcBounds();
        return;
    }
    // A half turn about y takes min (-1, 0, -2) and max (3, 4, 5) to (1, 0, 2) and (-3, 4, -5);
    // swapping x and z gives min (-3, 0, -5) and max (1, 4, 2).
    m_vMin = Transformed(world, m_vMin);
    m_vMax = Transformed(world, m_vMax);
    if (m_vMin.x > m_vMax.x) std::swap(m_vMin.x, m_vMax.x);
    if (m_vMin.y > m_vMax.y) std::swap(m_vMin.y, m_vMax.y);
    if (m_vMin.z > m_vMax.z) std::swap(m_vMin.z, m_vMax.z);
}

bool CBspBrush::Build() {
    // Only the edge list starts afresh; planes added by an earlier call stay in the plane list.
    m_Edges.clear();
    for (const auto& pFace : m_Faces) {
        if (!pFace->m_pWinding || pFace->m_pPlane == nullptr) continue;
        const std::vector<CVector3>& pts = pFace->m_pWinding->m_Points;
        const std::size_t n = pts.size();
        for (std::size_t i = 0; i < n; ++i) {
            const CVector3& a = pts[i];
            // The last point joins back to the first. An empty winding never enters the loop, so n
            // is not zero here.
            const CVector3& b = pts[(i + 1) % n];
            CBrushEdge* pShared = nullptr;
            for (const auto& pEdge : m_Edges) {
                // Neighbouring faces wind the same way seen from outside, so they walk their
                // common edge in opposite directions. The tolerance absorbs corners that were
                // clipped separately and differ slightly.
                if (SamePoint(pEdge->m_vA, b) && SamePoint(pEdge->m_vB, a)) {
                    pShared = pEdge.get();
                    break;
                }
            }
            // The second walk completes the existing edge instead of adding one: a box has 6 faces
            // of 4 sides, 24 walks, but 12 edges.
            if (pShared != nullptr) {
                pShared->m_pSecondFace = pFace.get();
                continue;
            }
            auto pEdge = std::make_unique<CBrushEdge>();
            pEdge->m_vA = a;
            pEdge->m_vB = b;
            pEdge->m_pFirstFace = pFace.get();
            m_Edges.push_back(std::move(pEdge));
        }
    }
    if (m_Edges.empty()) return false;
    // Every edge is checked before the first bevel is added, so an open brush never ends up with
    // part of its bevels.
    for (const auto& pEdge : m_Edges)
        if (pEdge->m_pFirstFace == nullptr || pEdge->m_pSecondFace == nullptr) return false;
    for (const auto& pEdge : m_Edges) {
        // Both planes exist, because faces without one were skipped when the edges were collected.
        // Adding bevels to the list moves its owning pointers but not the planes, so these
        // references hold.
        const CVector3& n1 = pEdge->m_pFirstFace->m_pPlane->m_vNormal;
        const CVector3& n2 = pEdge->m_pSecondFace->m_pPlane->m_vNormal;
        const float c = n1.Dot(n2);
        // Faces meeting at more than about 90 degrees between their normals; two axial faces at a
        // right angle need none.
        if (!(c <= 0.01f && ((!IsAxial(n1) && !IsAxial(n2)) || std::fabs(c) >= 0.01f))) continue;
        auto pBevel = std::make_unique<CBrushPlane>();
        // Normals (1, 0, 0) and (-0.6, 0.8, 0) have c = -0.6 and give the bevel normal (0.447,
        // 0.894, 0). The hull lies behind both faces, so it also lies behind a plane through their
        // edge with the summed normal.
        pBevel->m_vNormal = n1.Add(n2).Scale(0.5f).Normalize();
        pBevel->m_vPoint = pEdge->m_vA;
        pBevel->m_fDistance = pBevel->m_vNormal.Dot(pBevel->m_vPoint);
        pEdge->m_vBevelNormal = pBevel->m_vNormal;
        pEdge->m_bBevelled = true;
        (void)AddUniqueToList(m_Planes, pBevel);
    }
    return true;
}

void CBspBrush::BuildNodes() {
    m_Polygons.clear();
    for (const auto& pFace : m_Faces) {
        auto pPolygon = std::make_unique<CBrushFacePolygon>();
        for (int i = 0; i < 2; ++i) {
            pPolygon->m_nCode[i] = pFace->m_nCode[i];
            for (int k = 0; k < 4; ++k) pPolygon->m_fTexAxis[i][k] = pFace->m_fTexAxis[i][k];
        }
        // A face without a plane leaves the polygon's plane at its defaults, a zero normal and
        // kAxisNone.
        if (pFace->m_pPlane != nullptr) pPolygon->m_Plane = *pFace->m_pPlane;
        CVector3 lo(kBoundsStart, kBoundsStart, kBoundsStart);
        CVector3 hi(-kBoundsStart, -kBoundsStart, -kBoundsStart);
        if (pFace->m_pWinding) {
            const float(&ax)[2][4] = pFace->m_fTexAxis;
            for (const CVector3& p : pFace->m_pWinding->m_Points) {
                // With the axis (0.5, 0, 0) and offset 2, a point at x = 4 gets u = 4. The points
                // are used as they stand, so after BuildFromMesh these are world positions.
                const float u = p.x * ax[0][0] + p.y * ax[0][1] + p.z * ax[0][2] + ax[0][3];
                const float v = p.x * ax[1][0] + p.y * ax[1][1] + p.z * ax[1][2] + ax[1][3];
                pPolygon->m_Points.push_back({p.x, p.y, p.z, -1.0f, u, v});
                Extend(lo, hi, p);
            }
        }
        // A face clipped away keeps the inverted start box, which overlaps nothing.
        pPolygon->m_Box = CBoundBox(lo.Subtract(CVector3(3, 3, 3)), hi.Add(CVector3(3, 3, 3)));
        m_Polygons.push_back(std::move(pPolygon));
    }
}

// Distances stay as they are, and so do the plane copies that BuildNodes has already put into the
// polygons.
void CBspBrush::SnapNormals() {
    for (const auto& pPlane : m_Planes) {
        CVector3& n = pPlane->m_vNormal;
        if (std::fabs(n.x) < 0.00001f) n.x = 0.0f;
        if (std::fabs(n.y) < 0.00001f) n.y = 0.0f;
        if (std::fabs(n.z) < 0.00001f) n.z = 0.0f;
    }
}
