#include "Collision/obb/SegmentQuery.h"

#include <cmath>
#include <cstring>

#include "Collision/obb/ObbMatrix.h"
#include "Collision/obb/SpillStack.h"

namespace {

// One pending box of the descent with its accumulated model-space placement.
struct QueryFrame {
    const ObbBox* pBox;
    double R[3][3];
    double T[3];
};

// Trees of ordinary meshes are a few dozen levels deep; this many frames live on the thread's
// stack, and only a degenerate, very deep tree moves the descent to the heap.
constexpr std::size_t kInlineFrames = 64;

// Relative slack of the box test (see SegmentMeetsBox).
constexpr float kBoxSlack = 1e-5f;

inline CVector3 ToVector(const CVector4& v) {
    return {v.x, v.y, v.z};
}

}  // namespace

bool SegmentMeetsBox(const double R[3][3], const double T[3], const double e[3], const CVector3& start,
                     const CVector3& direction) {
    const CVector3 a[3] = {
        {static_cast<float>(R[0][0]), static_cast<float>(R[1][0]), static_cast<float>(R[2][0])},
        {static_cast<float>(R[0][1]), static_cast<float>(R[1][1]), static_cast<float>(R[2][1])},
        {static_cast<float>(R[0][2]), static_cast<float>(R[1][2]), static_cast<float>(R[2][2])}};
    const float ex[3] = {static_cast<float>(e[0]), static_cast<float>(e[1]), static_cast<float>(e[2])};
    const CVector3 centre(static_cast<float>(T[0]), static_cast<float>(T[1]), static_cast<float>(T[2]));
    const CVector3 h = direction.Scale(0.5f);
    const CVector3 m = start.Add(h).Subtract(centre);
    // The axes reach this test rounded to floats, so a product that is exactly 0 in theory (a
    // segment meeting a flat box head-on, as a straight-down trace meets a floor triangle) comes
    // out as a tiny non-zero value against a bound of exactly 0. A slack relative to the sizes
    // involved absorbs that; it only lets a few more boxes through to the exact leaf test.
    const float fSlackM = kBoxSlack * (std::fabs(m.x) + std::fabs(m.y) + std::fabs(m.z));
    float hd[3];
    for (int i = 0; i < 3; ++i) {
        hd[i] = std::fabs(h.Dot(a[i]));
        if (std::fabs(m.Dot(a[i])) > hd[i] + ex[i] + fSlackM) return false;
    }
    const CVector3 c = h.Cross(m);
    const float fSlackC = kBoxSlack * (std::fabs(c.x) + std::fabs(c.y) + std::fabs(c.z));
    if (std::fabs(c.Dot(a[0])) > ex[1] * hd[2] + ex[2] * hd[1] + fSlackC) return false;
    if (std::fabs(c.Dot(a[1])) > ex[0] * hd[2] + ex[2] * hd[0] + fSlackC) return false;
    if (std::fabs(c.Dot(a[2])) > ex[0] * hd[1] + ex[1] * hd[0] + fSlackC) return false;
    return true;
}

bool SegmentCrossesTriangle(const ObbTriangle& tri, const CVector3& start, const CVector3& end,
                            CVector3& point) {
    const float d0 = tri.m_Plane.DistanceToPoint(start);
    const float d1 = tri.m_Plane.DistanceToPoint(end);
    // Strictly across: an end on the plane is no crossing, which also keeps a hit at the current
    // end of a shortened segment from being found twice.
    if (!((d0 > 0.0f && d1 < 0.0f) || (d0 < 0.0f && d1 > 0.0f))) return false;
    const float t = d0 / (d0 - d1);
    const CVector3 p = start.Add(end.Subtract(start).Scale(t));
    for (const CPlane& edge : tri.m_EdgePlanes)
        if (!(edge.DistanceToPoint(p) >= 0.0f)) return false;
    point = p;
    return true;
}

bool SegmentQuery(const CMatrix4& world, const CObbTreeModel& model, const CVector3& start,
                  const CVector3& end, CVector3& hit, int& nTriangleId) {
    if (!model.IsProcessed() || model.GetBoxes() == nullptr) return false;
    nTriangleId = -1;
    const CMatrix4 toModel = world.InverseAffine();
    const CVector3 s = ToVector(toModel.Transform(start));
    CVector3 e = ToVector(toModel.Transform(end));
    CVector3 modelHit;

    const ObbBox* pRoot = model.GetBoxes();
    CSpillStack<QueryFrame, kInlineFrames> stack;
    QueryFrame frame;
    frame.pBox = pRoot;
    std::memcpy(frame.R, pRoot->m_Rotation, sizeof frame.R);
    std::memcpy(frame.T, pRoot->m_Position, sizeof frame.T);
    stack.Push(frame);
    while (stack.Pop(frame)) {
        const ObbBox& box = *frame.pBox;
        if (!SegmentMeetsBox(frame.R, frame.T, box.m_Extents, s, e.Subtract(s))) continue;
        if (!box.IsLeaf()) {
            // The second child is searched first: the first goes underneath it on the stack.
            for (const ObbBox* pChild : {box.m_pFirst, box.m_pSecond}) {
                QueryFrame child;
                child.pBox = pChild;
                MxM(child.R, frame.R, pChild->m_Rotation);
                MxVpV(child.T, frame.R, pChild->m_Position, frame.T);
                stack.Push(child);
            }
            continue;
        }
        CVector3 p;
        if (box.m_pTriangle != nullptr && SegmentCrossesTriangle(*box.m_pTriangle, s, e, p)) {
            modelHit = p;
            e = p;  // later triangles must be nearer
            nTriangleId = box.m_pTriangle->m_nId;
        }
    }
    if (nTriangleId == -1) return false;
    hit = ToVector(world.Transform(modelHit));
    return true;
}
